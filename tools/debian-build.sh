#!/bin/sh
# Builds the Debian package from debian/ as Debian builds it: in a fresh
# root of RELEASE (bookworm or trixie) made with debootstrap, with nothing
# installed but what `apt-get build-dep` of the source folder pulls in, and
# dpkg-buildpackage run by an unprivileged user. The same source is built
# twice, in two folders, one after the other, the second without running
# the package's tests (nocheck); the .deb files of the two must be byte for
# byte the same. lintian then checks the .changes (source
# and binaries). As root:
#
#   sh tools/debian-build.sh RELEASE [OUT_DIR]    (default build-debian-RELEASE/)
#
# OUT_DIR receives the first build's files and lintian's report; the root
# goes at the end, also after a failure or Ctrl-C.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-}
case $release in
    bookworm | trixie) ;;
    *)
        echo "usage: debian-build.sh bookworm|trixie [OUT_DIR]" >&2
        exit 2
        ;;
esac
out=${2:-$source_dir/build-debian-$release}
if [ "$(id -u)" != 0 ]; then
    echo "debian-build.sh: run as root (it makes and enters a Debian root)" >&2
    exit 1
fi
command -v debootstrap >/dev/null 2>&1 || {
    echo "debian-build.sh: debootstrap is missing (sh tools/install-deps.sh test installs it)" >&2
    exit 1
}
. "$source_dir/tools/debian_roots.sh"
. "$source_dir/tools/source_files.sh"

state=$(mktemp -d /var/tmp/tolvara-debian-build.XXXXXX)
root=$state/root
remove_root() {
    # Only what this run mounted, then the root itself.
    umount -R -l "$root/proc" 2>/dev/null || true
    rm -rf "$state"
}
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs COMMAND in the root (in_own_root, tools/debian_roots.sh).
in_root() {
    in_own_root "$root" "$@"
}

started=$(date +%s)
echo "debian-build.sh: a fresh $release root in $root"
bootstrap_root "$state/debootstrap.log" --variant=minbase "$release" "$root" "$(debian_mirror)" || exit 1
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root useradd -m -s /bin/sh builder
# The sources as this checkout has them (tracked and new files), owned by
# the builder, in two folders of different names.
for folder in first second-build; do
    mkdir -p "$root/home/builder/$folder/tolvara"
    copy_sources "$source_dir" "$root/home/builder/$folder/tolvara"
done
in_root chown -R builder:builder /home/builder
in_root sh -c 'apt-get update -q && apt-get build-dep -y -q /home/builder/first/tolvara' >"$state/build-dep.log" 2>&1 || {
    tail -n 20 "$state/build-dep.log" >&2
    echo "debian-build.sh: apt-get build-dep failed" >&2
    exit 1
}
echo "debian-build.sh: root and build dependencies in $(($(date +%s) - started)) s"

jobs=$(nproc)
for folder in first second-build; do
    built=$(date +%s)
    # The first build runs the package's tests; the second, which is there
    # to be compared, is built without them (nocheck), as Debian's policy
    # says a package must be built the same either way.
    options=parallel=$jobs
    [ "$folder" = first ] || options="$options nocheck"
    in_root su -s /bin/sh builder -c "cd /home/builder/$folder/tolvara &&
        DEB_BUILD_OPTIONS='$options' dpkg-buildpackage -us -uc" >"$state/$folder.log" 2>&1 || {
        tail -n 40 "$state/$folder.log" >&2
        echo "debian-build.sh: dpkg-buildpackage failed in $folder (as builder)" >&2
        exit 1
    }
    echo "debian-build.sh: dpkg-buildpackage in $folder took $(($(date +%s) - built)) s"
    # A second later at least, so that a time taken from the clock shows.
    sleep 1
done

status=0
for deb in "$root"/home/builder/first/*.deb; do
    name=${deb##*/}
    if cmp -s "$deb" "$root/home/builder/second-build/$name"; then
        echo "debian-build.sh: $name is the same in both builds"
    else
        echo "debian-build.sh: $name differs between the two builds" >&2
        status=1
    fi
done

in_root apt-get install -y -q --no-install-recommends lintian >"$state/lintian-install.log" 2>&1 || {
    tail -n 20 "$state/lintian-install.log" >&2
    exit 1
}
in_root su -s /bin/sh builder -c 'cd /home/builder/first && lintian --display-info --pedantic --tag-display-limit 0 ./*.changes' \
    >"$state/lintian.log" 2>&1 || true
rm -rf "$out"
mkdir -p "$out"
cp "$root"/home/builder/first/*.deb "$root"/home/builder/first/*.changes "$root"/home/builder/first/*.dsc \
    "$root"/home/builder/first/*.tar.* "$root"/home/builder/first/*.buildinfo "$state/first.log" \
    "$state/lintian.log" "$out/"
echo "debian-build.sh: lintian on the .changes (errors and warnings, then the rest):"
grep '^[EW]:' "$out/lintian.log" || echo "  no error, no warning"
grep -v '^[EW]:' "$out/lintian.log" || true
if grep -q '^[EW]:' "$out/lintian.log"; then
    status=1
fi
echo "debian-build.sh: $release ended with status $status in $(($(date +%s) - started)) s; the files in $out"
exit "$status"
