#!/bin/sh
# The session journeys on the machine this runs on, as root: a booted Debian
# 13 (systemd as PID 1, logind, polkit under Debian's policy) with the
# tool's package installed. The package's session test runs it
# (debian/tests/session); tools/test-session.sh runs that in a root it
# boots.
#
#   sh tests/session/on_this_machine.sh [JOURNEY...]
#
# (default: those TOLVARA_JOURNEYS names, else every journey). For the run it
# adds users as Debian's installer and an administrator make them: alice in
# netdev, bob in no such group, admin in sudo with a password made for the
# run. Each in turn logs in at the console, on seat0, where the login shell
# becomes a runner of the command files a journey drops into
# /run/tolvara-session/USER/, so that what they start stays in that
# session. The adapter is one end of a veth pair, the other end in a
# network namespace of its own with a DHCP server. All of it goes again at
# the end, with the profiles NetworkManager saved meanwhile; what a run cut
# short left is swept first.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
SESSION_INSIDE=yes
. "$here/booted_root.sh"
. "$here/journeys.sh"

USERS="alice bob admin"
RUNNER=/usr/local/bin/tolvara-session-runner
TMPFILES=/etc/tmpfiles.d/tolvara-session.conf
# What this run added, for the sweep: the users, the profiles there were
# before it.
MARK=/var/lib/tolvara-session-test

if [ "$(id -u)" != 0 ] || [ "$(ps -o comm= -p 1)" != systemd ]; then
    echo "on_this_machine.sh: run as root on a machine booted with systemd" >&2
    exit 1
fi

# Ends what the run added: the users' logins and the users, the runner,
# the link, and the profiles that were not there before.
sweep() {
    [ -d "$MARK" ] || return 0
    for _sweep_user in $(cat "$MARK/users" 2>/dev/null); do
        loginctl terminate-user "$_sweep_user" 2>/dev/null || :
        for _sweep_try in $(seq 1 50); do
            loginctl show-user "$_sweep_user" >/dev/null 2>&1 || break
            sleep 0.1
        done
        userdel -r -f "$_sweep_user" 2>/dev/null || :
    done
    for _sweep_getty in console-getty.service getty@tty1.service; do
        if [ -f "/etc/systemd/system/$_sweep_getty.d/autologin.conf" ]; then
            rm -f "/etc/systemd/system/$_sweep_getty.d/autologin.conf"
            systemctl daemon-reload
            systemctl restart "$_sweep_getty" 2>/dev/null || :
        fi
    done
    rm -rf "$RUNNER" "$TMPFILES" /run/tolvara-session "$DRIVERS"
    if [ -f /run/tolvara-link-dnsmasq.pid ]; then
        read -r _sweep_pid </run/tolvara-link-dnsmasq.pid && kill "$_sweep_pid" 2>/dev/null || :
        rm -f /run/tolvara-link-dnsmasq.pid /run/tolvara-link.leases
    fi
    ip link delete "$ADAPTER" 2>/dev/null || :
    ip netns delete link 2>/dev/null || :
    if [ -f "$MARK/profiles" ]; then
        for _sweep_uuid in $(nmcli -g UUID connection show); do
            grep -q -x -F -e "$_sweep_uuid" "$MARK/profiles" || nmcli connection delete "$_sweep_uuid" >/dev/null || :
        done
    fi
    rm -rf "$MARK"
}

# The users, the runner in their console logins, the drivers of windows.
set_up() {
    for _set_up_user in $USERS; do
        if id "$_set_up_user" >/dev/null 2>&1; then
            session_die "a user $_set_up_user exists already; the test adds its own and removes them again"
        fi
    done
    mkdir -p "$MARK"
    nmcli -g UUID connection show >"$MARK/profiles"
    printf '%s\n' "$USERS" >"$MARK/users"
    useradd -m -s /bin/sh -G netdev alice
    useradd -m -s /bin/sh bob
    useradd -m -s /bin/sh -G sudo admin
    (umask 077 && { od -An -N12 -tx1 /dev/urandom | tr -d ' \n' && echo; } >"$state/admin-password")
    # shellcheck disable=SC2016
    sh -c 'read -r password && printf "admin:%s\n" "$password" | chpasswd' <"$state/admin-password"
    printf '%s\n' 'd /run/tolvara-session 0755 root root -' 'd /run/tolvara-session/alice 0700 alice alice -' \
        'd /run/tolvara-session/bob 0700 bob bob -' 'd /run/tolvara-session/admin 0700 admin admin -' >"$TMPFILES"
    systemd-tmpfiles --create "$TMPFILES"
    cat >"$RUNNER" <<'RUNNER'
#!/bin/sh
# Runs each NAME.cmd dropped into this folder, one at a time, and leaves its
# output in NAME.out and its exit status in NAME.status.
dir=/run/tolvara-session/$(id -un)
cd "$dir" || exit 1
touch ready
while :; do
    for cmd in *.cmd; do
        [ -e "$cmd" ] || continue
        name=${cmd%.cmd}
        mv -f "$cmd" "$name.running"
        sh "$name.running" >"$name.out" 2>&1 </dev/null
        echo "$?" >"$name.status.new"
        mv -f "$name.status.new" "$name.status"
    done
    sleep 0.1
done
RUNNER
    chmod 755 "$RUNNER"
    for _set_up_user in $USERS; do
        printf 'if [ "${XDG_SEAT:-}" = seat0 ]; then exec %s; fi\n' "$RUNNER" >>"/home/$_set_up_user/.profile"
    done
    mkdir -p "$DRIVERS"
    cp "$here"/*.py "$DRIVERS/"
}

state=$(mktemp -d /tmp/tolvara-session.XXXXXX)
finish() {
    sweep
    rm -rf "$state"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
sweep
set_up
make_link

journeys=${*:-${TOLVARA_JOURNEYS:-$NETDEV_JOURNEYS $ASKED_JOURNEYS $SUDO_JOURNEYS}}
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
                install -m 600 -o bob -g bob "$state/admin-password" /run/tolvara-session/bob/admin-password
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
    rm -f /run/tolvara-session/bob/admin-password
    logout_of "$_run_user"
}
run_journeys_of alice ja_JP.UTF-8 $NETDEV_JOURNEYS
run_journeys_of bob C.UTF-8 $ASKED_JOURNEYS
run_journeys_of admin C.UTF-8 $SUDO_JOURNEYS

if [ -n "$failed" ]; then
    echo "on_this_machine.sh: failed:$failed" >&2
    exit 1
fi
echo "on_this_machine.sh: every journey passed"
