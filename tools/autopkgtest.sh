#!/bin/sh
# Runs the package's autopkgtests (debian/tests/control) with Debian's own
# runner against a package built from these sources, on this machine (the
# null runner: as root, here, with no virtual machine of its own), then
# purges the package again. As root, where nothing else installed tolvara:
#
#   sh tools/autopkgtest.sh DEB [OUT_DIR]     (default build-autopkgtest/)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:?usage: autopkgtest.sh DEB [OUT_DIR]}
out=${2:-$source_dir/build-autopkgtest}
if [ "$(id -u)" != 0 ]; then
    echo "autopkgtest.sh: run as root (the runner installs the package)" >&2
    exit 1
fi
if dpkg-query -W -f='${Status}' tolvara 2>/dev/null | grep -q installed; then
    echo "autopkgtest.sh: tolvara is installed on this machine already; not touched" >&2
    exit 1
fi
command -v autopkgtest >/dev/null 2>&1 || {
    echo "autopkgtest.sh: autopkgtest is missing (sh tools/install-deps.sh test installs it)" >&2
    exit 1
}
. "$source_dir/tools/source_files.sh"
# The runner copies the source tree it is given: the sources alone, not the
# build folders beside them.
tree=$(mktemp -d /tmp/tolvara-autopkgtest.XXXXXX)
copy_sources "$source_dir" "$tree"
purge() {
    rm -rf "$tree"
    ! dpkg-query -W tolvara >/dev/null 2>&1 ||
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tolvara >/dev/null 2>&1 || true
}
trap purge EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
rm -rf "$out"
status=0
# The null runner gives no machine of its own: here that is the Debian 13
# root or this machine, whose network the end-to-end group leaves alone (it
# builds its own in namespaces), so isolation-machine is the restriction it
# may ignore; it runs as root, which needs-root asks for. The session test
# needs a booted machine, which neither is: tools/test-session.sh runs it
# with the same runner in a root it boots.
autopkgtest --output-dir "$out" --no-built-binaries --ignore-restrictions isolation-machine --skip-test session \
    "$(cd "$(dirname "$deb")" && pwd)/${deb##*/}" "$tree" -- null || status=$?
echo "autopkgtest.sh: the runner ended with status $status (the summary is $out/summary)"
exit "$status"
