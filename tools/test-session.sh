#!/bin/sh
# The session tests: a Debian 13 root booted with systemd as PID 1, the
# tool's package for 13 installed with apt, and journeys run in real login
# sessions on seat0 under Debian's own polkit policy (docs/testing.md):
#
#   sh tools/test-session.sh [JOURNEY...]     (default: every journey)
#   sh tools/test-session.sh --prepare        only make the root, with no
#                                             package of the tool in it
#
# As root, on a Debian 12 or 13 machine, after tools/test-debian13.sh has
# left the package in build-debian13/ (or with TOLVARA_SESSION_PACKAGE set
# to a .deb built on 13). The root is kept in $TOLVARA_SESSION_ROOT
# (default /var/tmp/tolvara-session) for the next run; its network is
# private: nothing of the machine's own changes.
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

. "$source_dir/tools/debian_mirror.sh"
. "$source_dir/tests/session/booted_root.sh"
. "$source_dir/tests/session/journeys.sh"

SESSION_STATE=$state
mkdir -p "$state"
# What an earlier run left, before anything of this one starts.
sweep_boot
make_session_root "$state" "$(debian_mirror)"
if [ -n "$prepare" ]; then
    echo "test-session.sh: the session root is ready in $SESSION_ROOT"
    exit 0
fi
install_package "$package" || session_die "the package $package did not install"
# Each run starts as a fresh install would: no profile an earlier run saved,
# nothing of the tool's in the users' homes.
rm -rf "$SESSION_ROOT"/etc/NetworkManager/system-connections/* "$SESSION_ROOT"/home/*/.local/share/tolvara
mkdir -p "$SESSION_ROOT$DRIVERS"
cp "$source_dir"/tests/session/*.py "$SESSION_ROOT$DRIVERS/"

trap poweroff_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
started=$(date +%s)
boot_root
echo "session: booted to running in $(($(date +%s) - started)) s (systemd as PID 1: $(in_root ps -o comm= -p 1))"
make_link

journeys=${*:-$NETDEV_JOURNEYS $ASKED_JOURNEYS $SUDO_JOURNEYS}
failed=
run_journeys_of() {
    _run_user=$1
    _run_locale=$2
    shift 2
    _run_logged_in=
    for current_journey in "$@"; do
        case " $journeys " in *" $current_journey "*) ;; *) continue ;; esac
        if [ -z "$_run_logged_in" ]; then
            login_as "$_run_user"
            in_session "$_run_user" 'loginctl show-session "$XDG_SESSION_ID" -p Seat -p Active -p Remote | tr "\n" " "' ||
                session_die "$_run_user's login has no session logind knows"
            echo "($_run_user's session)"
            start_desktop "$_run_user" "$_run_locale"
            if [ "$_run_user" = bob ]; then
                # (The root's bob, by number: the machine has no such user.)
                install -m 600 -o "$(in_root id -u bob)" -g "$(in_root id -g bob)" "$state/admin-password" \
                    "$(root_path /run/tolvara-session/bob/admin-password)"
                # shellcheck disable=SC2016
                in_session bob 'DISPLAY=:7 LANG=C.UTF-8 setsid /usr/libexec/polkit-mate-authentication-agent-1 \
                    >agent-window.log 2>&1 & echo $! >agent-window.pid'
            fi
            launch_from_menu "$_run_user" || { failed="$failed $current_journey"; return 0; }
            _run_logged_in=yes
        fi
        _run_started=$(date +%s)
        if "journey_$current_journey"; then
            echo "session.$current_journey: passed ($(($(date +%s) - _run_started)) s)"
        else
            echo "session.$current_journey: FAILED"
            failed="$failed $current_journey"
        fi
    done
    [ -z "$_run_logged_in" ] && return 0
    close_tool "$_run_user"
    rm -f "$(root_path /run/tolvara-session/bob/admin-password)"
    logout_of "$_run_user"
}
run_journeys_of alice ja_JP.UTF-8 $NETDEV_JOURNEYS
run_journeys_of bob C.UTF-8 $ASKED_JOURNEYS
run_journeys_of admin C.UTF-8 $SUDO_JOURNEYS

if [ -n "$failed" ]; then
    echo "test-session.sh: failed:$failed" >&2
    exit 1
fi
echo "test-session.sh: every journey passed"
