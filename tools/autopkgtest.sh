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
purge() {
    ! dpkg-query -W tolvara >/dev/null 2>&1 ||
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tolvara >/dev/null 2>&1 || true
}
trap purge EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
rm -rf "$out"
status=0
autopkgtest --output-dir "$out" "$(cd "$(dirname "$deb")" && pwd)/${deb##*/}" "$source_dir" -- null || status=$?
# 8 says that no test but superficial ones passed: with every test there
# a pass (the smoke test is all the package has so far), that is a pass.
if [ "$status" = 8 ] && grep -q ' PASS' "$out/summary" && ! grep -v -q ' PASS' "$out/summary"; then
    status=0
fi
echo "autopkgtest.sh: the runner ended with status $status (the summary is $out/summary)"
exit "$status"
