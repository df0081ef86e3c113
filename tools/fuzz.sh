#!/bin/sh
# Builds the libFuzzer targets with clang and gives each a short bounded run
# from the committed seed corpus (SECONDS per target, default 30). The
# targets run at the same time, each in one process of its own.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$source_dir/build-fuzz
seconds=${1:-30}
targets="exchange_file dotted_quad integer_conversion"
CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DTOLVARA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The fuzz targets alone: the rest of the tree is built by the suite.
cmake --build "$build_dir" -j "$(nproc)" --target exchange_file_fuzz dotted_quad_fuzz integer_conversion_fuzz
work=$(mktemp -d /tmp/tolvara-fuzz.XXXXXX)
pids=
end_fuzzers() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    wait
    rm -rf "$work"
}
trap end_fuzzers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for target in $targets; do
    mkdir -p "$work/$target"
    echo "fuzzing $target for ${seconds}s"
    (cd "$work/$target" && exec "$build_dir/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
        -print_final_stats=0 "$work/$target" "$source_dir/tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1) &
    pids="$pids $!"
    echo "$!" >"$work/$target.pid"
done
status=0
for target in $targets; do
    if ! wait "$(cat "$work/$target.pid")"; then
        status=1
        tail -n 40 "$work/$target.log"
        echo "fuzz target $target failed; the crashing input is printed above (crash-* in $work/$target)"
    fi
done
pids=
exit "$status"
