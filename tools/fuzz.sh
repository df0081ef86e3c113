#!/bin/sh
# Builds the libFuzzer targets with clang and gives each a short bounded run
# from the committed seed corpus (SECONDS per target, default 30).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$source_dir/build-fuzz
seconds=${1:-30}
CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DTOLVARA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
work=$(mktemp -d /tmp/tolvara-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
for target in exchange_file dotted_quad integer_conversion; do
    mkdir -p "$work/$target"
    echo "fuzzing $target for ${seconds}s"
    if ! (cd "$work" && "$build_dir/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
        -print_final_stats=0 "$work/$target" "$source_dir/tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1); then
        status=1
        tail -n 40 "$work/$target.log"
        echo "fuzz target $target failed; the crashing input is printed above (crash-* in $work)"
    fi
done
exit "$status"
