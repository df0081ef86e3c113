#!/bin/sh
# Runs the whole test suite (tools/test.sh) again in a Debian 13 root, as
# root, on a Debian 12 or 13 machine; or another script of the sources
# there, such as the benchmark:
#
#   sh tools/test-debian13.sh [SCRIPT]     (default tools/test.sh)
#   sh tools/test-debian13.sh --prepare    only make the root and install
#                                          what the suite needs in it
#
# The root is made with debootstrap from the Debian archive this machine's
# apt already uses and kept in $TOLVARA_DEBIAN13_ROOT (default
# /var/tmp/tolvara-debian13) for the next run; the sources (tracked and new
# files of this checkout) are copied into it, so what runs there is what is
# here. The root is bind-mounted on itself: ip netns needs a mount point to
# make its mounts private, and the end-to-end tests build their networks in
# namespaces. Test output ends up in build-debian13/ beside the sources.
# With TOLVARA_DEBIAN13_PACKAGE naming a .deb built on 13 (CI gives the one
# tools/debian-build.sh trixie made), the autopkgtests after the suite run
# against that package instead of one built here.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
state=${TOLVARA_DEBIAN13_ROOT:-/var/tmp/tolvara-debian13}
root=$state/root
suite=trixie
script=${1:-tools/test.sh}
prepare=
if [ "$script" = --prepare ]; then
    prepare=yes
    script=tools/install-deps.sh
fi
case $script in
    /* | *..* | "" | -*)
        echo "test-debian13.sh: $script is not a script of the sources (a relative path such as bench/run.sh)" >&2
        exit 2
        ;;
esac

if [ "$(id -u)" != 0 ]; then
    echo "test-debian13.sh: run as root (it makes and enters a Debian root)" >&2
    exit 1
fi

. "$source_dir/tools/debian_roots.sh"
. "$source_dir/tools/source_files.sh"

make_root() {
    [ -f "$state/ready" ] && return 0
    command -v debootstrap >/dev/null 2>&1 || {
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
    }
    rm -rf "$root"
    mkdir -p "$state"
    mirror=$(debian_mirror)
    echo "test-debian13.sh: making a Debian 13 root in $root from $mirror"
    bootstrap_root "$state/debootstrap.log" --variant=minbase "$suite" "$root" "$mirror" || exit 1
    touch "$state/ready"
}

mounted=
unmount_all() {
    [ -n "$mounted" ] || return 0
    # Processes the suite leaves in the root would keep its mounts busy: a
    # lazy unmount lets go of them once they end.
    umount -R -l "$root" 2>/dev/null || true
    mounted=
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

enter_root() {
    mount --bind "$root" "$root"
    mounted=yes
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --make-rslave "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

sources_into_root() {
    rm -rf "$root/src/tolvara"
    mkdir -p "$root/src/tolvara"
    copy_sources "$source_dir" "$root/src/tolvara"
}

make_root
enter_root
sources_into_root
status=0
if [ -n "$prepare" ]; then
    # What a run cut short left half-installed is finished first; the
    # packages go in with their own /proc (in_own_root).
    in_own_root "$root" HOME=/root sh -c 'cd /src/tolvara && dpkg --configure -a && sh tools/install-deps.sh test' || status=$?
    echo "test-debian13.sh: the Debian 13 root is ready for the suite (status $status)"
    exit "$status"
fi
# The suite's end-to-end group runs here once, after it: as the package's
# autopkgtest, against the package installed.
exclude=
[ "$script" != tools/test.sh ] || exclude='^e2e[.]'
# The root's compiler cache is kept for the next run, unless the caller
# chose a cache of its own (CCACHE_DIR, as CI does: a run's time must not
# hang on what ran before it): then the root's is the run's own too, in
# the copy of the sources, which the next run replaces.
cache=/root/.cache/ccache
[ -z "${CCACHE_DIR:-}" ] || cache=/src/tolvara/build-ccache
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" TOLVARA_SUITE_EXCLUDE="$exclude" \
    CCACHE_DIR="$cache" sh -c 'cd /src/tolvara && sh "$1"' sh "$script" || status=$?
# After a suite that passed: the package built for 13 from the same
# sources, as README's "Installing it" builds it, for the session tests
# (tools/test-session.sh), and its autopkgtests run against it by Debian's
# runner (the null one: here in the root, which the suite left without
# the package installed), the end-to-end group among them.
if [ "$status" = 0 ] && [ "$script" = tools/test.sh ]; then
    package_from=here
    if [ -n "${TOLVARA_DEBIAN13_PACKAGE:-}" ]; then
        package_from=given
        mkdir -p "$root/src/tolvara/build-package"
        cp "$TOLVARA_DEBIAN13_PACKAGE" "$root/src/tolvara/build-package/" || status=$?
    fi
    # shellcheck disable=SC2016
    [ "$status" != 0 ] || chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 sh -c 'cd /src/tolvara &&
            { [ "$1" = given ] || sh tools/package.sh /src/tolvara/build-package; } &&
            sh tools/autopkgtest.sh build-package/tolvara_*+deb13_*.deb' sh "$package_from" || status=$?
fi
rm -rf "$source_dir/build-debian13"
mkdir -p "$source_dir/build-debian13"
[ -d "$root/src/tolvara/build/artifacts" ] && cp -a "$root/src/tolvara/build/artifacts" "$source_dir/build-debian13/"
[ -d "$root/src/tolvara/build/Testing" ] && cp -a "$root/src/tolvara/build/Testing" "$source_dir/build-debian13/"
[ -d "$root/src/tolvara/build-autopkgtest" ] && cp -a "$root/src/tolvara/build-autopkgtest" "$source_dir/build-debian13/autopkgtest"
for package in "$root"/src/tolvara/build-package/tolvara_*.deb; do
    [ ! -f "$package" ] || cp "$package" "$source_dir/build-debian13/"
done
echo "test-debian13.sh: $script in the Debian 13 root ended with status $status"
exit "$status"
