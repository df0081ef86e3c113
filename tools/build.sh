#!/bin/sh
# Configures and builds into BUILD_DIR (default: build/ beside the sources).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build}
# dash, Debian's sh, ends the script on a shift with nothing to shift.
if [ "$#" -gt 0 ]; then
    shift
fi
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
