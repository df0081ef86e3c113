#!/bin/sh
# Installs what building needs, builds, and makes the Debian package in the
# build folder (build/tolvara_VERSION_ARCH.deb), as root. In a Debian 13
# root: sh tools/test-debian13.sh tools/package.sh (the package is then
# copied to build-debian13/).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" package
sh "$source_dir/tools/build.sh" "$source_dir/build" -DTOLVARA_BUILD_TESTS=OFF
cd "$source_dir/build"
cpack -G DEB >cpack.log 2>&1 || {
    tail -n 20 cpack.log >&2
    echo "package.sh: cpack could not make the package (build/cpack.log)" >&2
    exit 1
}
ls "$source_dir"/build/tolvara_*.deb
