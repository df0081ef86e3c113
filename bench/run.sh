#!/bin/sh
# Builds the tool and its benchmarks, builds the sandbox network, and prints
# the benchmark table, measured as the sandbox's desktop user (unprivileged,
# every change authorised through polkit). Needs root.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" run
"$source_dir/tools/build.sh" "$source_dir/build" -DTOLVARA_BUILD_BENCH=ON
exec "$source_dir/sandbox/sandbox.sh" run "$source_dir/tests/e2e/as_desktop_user_test.sh" "$source_dir/build" \
    allowed "$source_dir/build/bench/tolvara_bench"
