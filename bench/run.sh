#!/bin/sh
# Builds the tool and its benchmarks, builds the sandbox network, and prints
# the benchmark table, measured as the sandbox's desktop user (unprivileged,
# every change authorised through polkit). Needs root.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# The build folder is the suite's too, tests included: their packages as well.
"$source_dir/tools/install-deps.sh" test
"$source_dir/tools/build.sh" "$source_dir/build" -DTOLVARA_BUILD_BENCH=ON
# An installation as a package makes it, for the start through the launcher;
# its tool is the one that says when its window is shown.
installed=$(mktemp -d /tmp/tolvara-bench-prefix.XXXXXX)
trap 'rm -rf "$installed"' EXIT
chmod 755 "$installed"
cmake --install "$source_dir/build" --prefix "$installed" >/dev/null
cp "$source_dir/build/bench/tolvara_shown" "$installed/lib/tolvara/tolvara"
TOLVARA_INSTALLED=$installed
export TOLVARA_INSTALLED
# The whole table with no other devices, then what grows with the devices
# (the reads and start-up) with 100 and 400 unmanaged veths present, as on a
# machine with containers, then what grows with the profiles (the changes)
# with 50 and 200 more saved; each in a sandbox of its own.
# TOLVARA_BENCH_DEVICE_COUNTS and TOLVARA_BENCH_PROFILE_COUNTS choose the counts.
for devices in ${TOLVARA_BENCH_DEVICE_COUNTS:-0 100 400}; do
    if [ "$devices" -gt 0 ]; then
        TOLVARA_BENCH_SCALING_ONLY=1
        export TOLVARA_BENCH_SCALING_ONLY
    fi
    "$source_dir/sandbox/sandbox.sh" run "$source_dir/bench/with_devices.sh" "$devices" \
        "$source_dir/tests/e2e/as_desktop_user_test.sh" "$source_dir/build" allowed "$source_dir/build/bench/tolvara_bench"
done
unset TOLVARA_BENCH_SCALING_ONLY
for profiles in ${TOLVARA_BENCH_PROFILE_COUNTS:-50 200}; do
    "$source_dir/sandbox/sandbox.sh" run "$source_dir/bench/with_profiles.sh" "$profiles" \
        "$source_dir/tests/e2e/as_desktop_user_test.sh" "$source_dir/build" allowed "$source_dir/build/bench/tolvara_bench"
done
