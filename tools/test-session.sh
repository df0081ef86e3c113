#!/bin/sh
# The session tests: a Debian 13 root booted with systemd as PID 1, and in
# it the package's session autopkgtest run by Debian's own runner against
# the tool's package for 13: journeys in real login sessions on seat0
# under Debian's own polkit policy (docs/testing.md):
#
#   sh tools/test-session.sh [JOURNEY...]     (default: every journey)
#   sh tools/test-session.sh --prepare        only make the root, with no
#                                             package of the tool in it
#
# As root, on a Debian 12 or 13 machine, after tools/test-debian13.sh has
# left the package in build-debian13/ (or with TOLVARA_SESSION_PACKAGE set
# to a .deb built on 13). The root is kept in $TOLVARA_SESSION_ROOT
# (default /var/tmp/tolvara-session) for the next run; its network is
# private: nothing of the machine's own changes. The runner's output ends
# up in build-session/autopkgtest/.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
state=${TOLVARA_SESSION_ROOT:-/var/tmp/tolvara-session}

if [ "$(id -u)" != 0 ]; then
    echo "test-session.sh: run as root (it makes and boots a Debian root)" >&2
    exit 1
fi
prepare=
if [ "${1:-}" = --prepare ]; then
    prepare=yes
    shift
fi
package=${TOLVARA_SESSION_PACKAGE:-$(ls "$source_dir"/build-debian13/tolvara_*+deb13_*.deb 2>/dev/null | head -n 1)}
if [ -z "$prepare" ] && { [ -z "$package" ] || [ ! -f "$package" ]; }; then
    echo "test-session.sh: no package built on Debian 13 in build-debian13/; make one with" >&2
    echo "  sh tools/test-debian13.sh tools/package.sh" >&2
    exit 1
fi

missing=
for tool in debootstrap:debootstrap systemd-nspawn:systemd-container tmux:tmux nsenter:util-linux; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || missing="$missing ${tool#*:}"
done
if [ -n "$missing" ]; then
    apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

. "$source_dir/tools/debian_roots.sh"
. "$source_dir/tools/source_files.sh"
. "$source_dir/tests/session/booted_root.sh"

SESSION_STATE=$state
mkdir -p "$state"
# What an earlier run left, before anything of this one starts.
sweep_boot
make_session_root "$state" "$(debian_mirror)"
if [ -n "$prepare" ]; then
    echo "test-session.sh: the session root is ready in $SESSION_ROOT"
    exit 0
fi
install_dependencies_of "$package" || session_die "what the package $package needs did not install"
# Each run starts as a fresh install would: no profile an earlier run
# saved. The runner gets the package and the sources, as Debian's CI would.
rm -rf "$SESSION_ROOT"/etc/NetworkManager/system-connections/*
under_test=/var/lib/tolvara-autopkgtest
rm -rf "$SESSION_ROOT$under_test"
mkdir -p "$SESSION_ROOT$under_test/src"
copy_sources "$source_dir" "$SESSION_ROOT$under_test/src"
cp "$package" "$SESSION_ROOT$under_test/"

trap poweroff_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
started=$(date +%s)
boot_root
echo "session: booted to running in $(($(date +%s) - started)) s (systemd as PID 1: $(in_root ps -o comm= -p 1))"

status=0
in_root /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    autopkgtest --output-dir "$under_test/out" --no-built-binaries --test-name session --ignore-restrictions isolation-machine \
    --timeout-test 900 \
    --env "TOLVARA_JOURNEYS=$*" "$under_test/${package##*/}" "$under_test/src" -- null || status=$?
rm -rf "$source_dir/build-session"
mkdir -p "$source_dir/build-session"
[ ! -d "$SESSION_ROOT$under_test/out" ] || cp -a "$SESSION_ROOT$under_test/out" "$source_dir/build-session/autopkgtest"
if [ "$status" != 0 ]; then
    echo "test-session.sh: the session test failed (the runner's status $status; build-session/autopkgtest/ keeps its output)" >&2
    exit 1
fi
echo "test-session.sh: every journey passed"
