#!/bin/sh
# Builds the Debian package from debian/, as root on a Debian 13 or 12
# machine: installs what building it needs (apt-get build-dep of the
# sources, without the test suite's), copies the sources to OUT_DIR/tolvara
# and runs dpkg-buildpackage there, as the user who called sudo when there
# is one. Leaves OUT_DIR/tolvara_VERSION_ARCH.deb (default OUT_DIR:
# build-package/ beside the sources), for `apt install`:
#
#   sh tools/package.sh [OUT_DIR]
#
# The package's own tests (dh_auto_test) are left out here; the suite runs
# them (sh tools/test.sh), and tools/debian-build.sh builds with them.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$source_dir/build-package}
if [ "$(id -u)" != 0 ]; then
    echo "package.sh: run as root (it installs what building needs with apt-get)" >&2
    exit 1
fi
. "$source_dir/tools/source_files.sh"

"$source_dir/tools/install-deps.sh" package
DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q -P nocheck "$source_dir" >/dev/null || {
    echo "package.sh: apt-get build-dep could not install what building needs" >&2
    exit 1
}
builder=root
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] && id -u "$SUDO_USER" >/dev/null 2>&1; then
    builder=$SUDO_USER
fi
rm -rf "$out"
mkdir -p "$out/tolvara"
copy_sources "$source_dir" "$out/tolvara"
chown -R "$builder:" "$out"
# su's shell gets the options from the environment, as dpkg-buildpackage
# reads them.
if ! su -s /bin/sh "$builder" -c 'cd "$1" && DEB_BUILD_OPTIONS="nocheck parallel=$2" \
    dpkg-buildpackage -us -uc -b -Pnocheck' sh "$out/tolvara" "$(nproc)" >"$out/build.log" 2>&1; then
    tail -n 30 "$out/build.log" >&2
    echo "package.sh: dpkg-buildpackage failed ($out/build.log)" >&2
    exit 1
fi
ls "$out"/tolvara_*.deb
