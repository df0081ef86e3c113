#!/bin/sh
# Builds the tool and its benchmarks, builds the sandbox network, and prints
# the benchmark table. Needs root.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" run
"$source_dir/tools/build.sh" "$source_dir/build"
start=$(mktemp -d /tmp/tolvara-bench.XXXXXX)
trap 'rm -rf "$start"' EXIT
cd "$start"
"$source_dir/sandbox/sandbox.sh" run "$source_dir/build/bench/tolvara_bench" "$source_dir/build"
