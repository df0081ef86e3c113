#!/bin/sh
# Configures and builds into BUILD_DIR (default: build/ beside the sources).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build}
# dash, Debian's sh, ends the script on a shift with nothing to shift.
if [ "$#" -gt 0 ]; then
    shift
fi
# Through a compiler cache where there is one: a build of another copy of
# these sources below them (the mutation run's, tools/mutants.py) then finds
# what this one compiled, its paths below the sources hashed as relative
# ones and the build folder left out of the hash.
launcher=
if command -v ccache >/dev/null 2>&1; then
    launcher=ccache
    CCACHE_BASEDIR=$source_dir
    CCACHE_NOHASHDIR=1
    export CCACHE_BASEDIR CCACHE_NOHASHDIR
fi
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher -DCMAKE_C_COMPILER_LAUNCHER=$launcher} "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
