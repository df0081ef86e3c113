# A Debian 13 root booted with systemd as PID 1 under systemd-nspawn, with a
# login session on seat0 as a desktop has one: sourced by the session tests.
# Needs root. Its network is private (only what the tests make inside it).
#
#   make_session_root STATE MIRROR  debootstrap into STATE/root (kept for the
#                                   next run), the packages a desktop session
#                                   needs, the users
#   install_package DEB             the tool's package, with apt
#   boot_root                       boots it; sets ROOT_PID (its PID 1)
#   in_root COMMAND...              as root in the booted root, outside any session
#   login_as USER                   USER's autologin on the console: a
#                                   session on seat0, local and active
#   in_session USER TEXT [SECONDS]  runs TEXT (sh) in USER's session, bounded
#                                   (default 60 s); its output on standard output
#   poweroff_root                   ends it, and everything the boot made
#
# What a run leaves (a root that did not power off, its console's tmux
# server, its cgroups) is swept by the next boot: only what this file
# started, found by the pid it wrote and the names it gives. The functions
# are written for callers that run under set -e: a step that may fail
# without harm says so.

SESSION_MACHINE=tolvara-session
SESSION_TMUX=tolvara-session
SESSION_CGROUP=tolvara-session
# The packages of a desktop session beside the base system: systemd as
# init, logind through PAM, the session's bus, polkit and NetworkManager,
# then an X server, an accessibility bus for driving windows as a screen
# reader does, a polkit agent that asks for a password in a window, and a
# DHCP server for the adapter the tests make.
SESSION_INCLUDE=systemd,systemd-sysv,dbus,dbus-user-session,libpam-systemd,polkitd,network-manager,iproute2,sudo,procps,dnsmasq-base,locales
SESSION_PACKAGES="xvfb xauth at-spi2-core python3-pyatspi gir1.2-atspi-2.0 fonts-ipafont-gothic xdotool mate-polkit"

session_die() {
    echo "session: $*" >&2
    exit 1
}

# Runs COMMAND chrooted in SESSION_ROOT with the host's network, for making
# the root before it boots: in a process namespace of its own, with its own
# /proc, since a maintainer script stops a daemon by its program's path
# (polkitd's, with start-stop-daemon --exec), and through the machine's
# /proc that path names the machine's own daemons too, a sandbox's polkitd
# among them, while a suite runs beside.
in_chroot() {
    cp /etc/resolv.conf "$SESSION_ROOT/etc/resolv.conf"
    unshare --pid --fork --kill-child --mount-proc="$SESSION_ROOT/proc" \
        chroot "$SESSION_ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}

make_session_root() {
    SESSION_STATE=$1
    SESSION_ROOT=$1/root
    [ -f "$SESSION_STATE/ready" ] && return 0
    rm -rf "$SESSION_ROOT"
    mkdir -p "$SESSION_ROOT"
    echo "session: making a Debian 13 root to boot in $SESSION_ROOT from $2"
    # (Its own process namespace, as in_chroot's: the packages it includes
    # are configured in the root.)
    unshare --pid --fork --kill-child --mount-proc \
        debootstrap --variant=minbase --include="$SESSION_INCLUDE" trixie "$SESSION_ROOT" "$2" \
        >"$SESSION_STATE/debootstrap.log" 2>&1 ||
        { tail -n 20 "$SESSION_STATE/debootstrap.log" >&2; session_die "debootstrap failed"; }
    # shellcheck disable=SC2086
    in_chroot sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends "$@"' sh $SESSION_PACKAGES \
        >"$SESSION_STATE/apt.log" 2>&1 ||
        { tail -n 20 "$SESSION_STATE/apt.log" >&2; session_die "the session's packages did not install"; }
    in_chroot localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || session_die "cannot make the Japanese locale"
    make_users
    echo "$SESSION_MACHINE" >"$SESSION_ROOT/etc/hostname"
    # sudo and polkit's helper look the host name up.
    printf '127.0.0.1 localhost %s\n' "$SESSION_MACHINE" >"$SESSION_ROOT/etc/hosts"
    # A persistent journal, as a desktop install has: only then does each
    # user get a journal of their own (journalctl --user).
    mkdir -p "$SESSION_ROOT/var/log/journal"
    install_runner
    touch "$SESSION_STATE/ready"
}

# Users as Debian's installer and an administrator make them: the first
# user in netdev, another in no such group, an administrator in sudo. The
# administrator's password is made here, kept beside the root for the
# tests (readable by root only), and typed into the agent's window as a
# person who knows it would.
make_users() {
    in_chroot sh -c 'useradd -m -s /bin/sh -G netdev alice && useradd -m -s /bin/sh bob &&
        useradd -m -s /bin/sh -G sudo admin' || session_die "cannot make the users"
    (umask 077 && { od -An -N12 -tx1 /dev/urandom | tr -d ' \n' && echo; } >"$SESSION_STATE/admin-password") ||
        session_die "cannot make the administrator's password"
    # shellcheck disable=SC2016
    in_chroot sh -c 'read -r password && printf "admin:%s\n" "$password" | chpasswd' <"$SESSION_STATE/admin-password" ||
        session_die "cannot set the administrator's password"
}

# The console's login shell, in the seat0 session, becomes a runner of the
# command files a test drops into /run/tolvara-session/USER/: what it runs
# stays in that session, as what a person starts there does.
install_runner() {
    mkdir -p "$SESSION_ROOT/etc/tmpfiles.d"
    printf '%s\n' 'd /run/tolvara-session 0755 root root -' 'd /run/tolvara-session/alice 0700 alice alice -' \
        'd /run/tolvara-session/bob 0700 bob bob -' 'd /run/tolvara-session/admin 0700 admin admin -' \
        >"$SESSION_ROOT/etc/tmpfiles.d/tolvara-session.conf"
    cat >"$SESSION_ROOT/usr/local/bin/tolvara-session-runner" <<'RUNNER'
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
    chmod 755 "$SESSION_ROOT/usr/local/bin/tolvara-session-runner"
    for _install_runner_user in alice bob admin; do
        printf 'if [ "${XDG_SEAT:-}" = seat0 ]; then exec /usr/local/bin/tolvara-session-runner; fi\n' \
            >>"$SESSION_ROOT/home/$_install_runner_user/.profile"
    done
    mkdir -p "$SESSION_ROOT/etc/systemd/system/console-getty.service.d"
}

# The tool's package, installed with apt before the boot (the booted root's
# network reaches no archive), as README says to install it.
install_package() {
    cp "$1" "$SESSION_ROOT/tmp/tolvara.deb" || return
    in_chroot apt-get install -y -q --no-install-recommends --reinstall /tmp/tolvara.deb \
        >"$SESSION_STATE/package.log" 2>&1 ||
        { tail -n 20 "$SESSION_STATE/package.log" >&2; return 1; }
}

# Ends what an earlier boot left: its nspawn (by the pid it wrote, if that
# process is still an nspawn of this machine), its console's tmux server,
# then its cgroups once empty.
sweep_boot() {
    if [ -f "$SESSION_STATE/nspawn.pid" ]; then
        read -r _sweep_boot_pid <"$SESSION_STATE/nspawn.pid"
        if tr '\0' ' ' <"/proc/$_sweep_boot_pid/cmdline" 2>/dev/null | grep -q -- "-M $SESSION_MACHINE "; then
            kill "$_sweep_boot_pid" 2>/dev/null || :
            for _sweep_boot_try in $(seq 1 50); do
                [ -d "/proc/$_sweep_boot_pid" ] || break
                sleep 0.1
            done
            kill -KILL "$_sweep_boot_pid" 2>/dev/null || :
        fi
        rm -f "$SESSION_STATE/nspawn.pid"
    fi
    tmux -L "$SESSION_TMUX" kill-server 2>/dev/null || true
    # nspawn leaves its payload/ and supervisor/ (and what the root made in
    # them) inside: the deepest go first, once their processes have ended.
    for _sweep_boot_try in $(seq 1 20); do
        for _sweep_boot_hierarchy in unified systemd; do
            [ -d "/sys/fs/cgroup/$_sweep_boot_hierarchy/$SESSION_CGROUP" ] || continue
            find "/sys/fs/cgroup/$_sweep_boot_hierarchy/$SESSION_CGROUP" -depth -type d \
                -exec rmdir {} \; 2>/dev/null || :
        done
        [ -d "/sys/fs/cgroup/unified/$SESSION_CGROUP" ] || [ -d "/sys/fs/cgroup/systemd/$SESSION_CGROUP" ] ||
            return 0
        sleep 0.1
    done
    echo "session: the cgroups of an earlier boot (/sys/fs/cgroup/*/$SESSION_CGROUP) are still in use" >&2
    return 0
}

# These machines have no systemd and no machined: nspawn runs unregistered,
# in a cgroup of its own in both hierarchies of the hybrid layout, on a
# console of its own (a private tmux server), so that the console's login
# gets a seat.
boot_root() {
    sweep_boot
    for _boot_root_hierarchy in unified systemd; do
        [ -d "/sys/fs/cgroup/$_boot_root_hierarchy" ] || continue
        mkdir -p "/sys/fs/cgroup/$_boot_root_hierarchy/$SESSION_CGROUP" ||
            session_die "cannot make the cgroup nspawn needs in /sys/fs/cgroup/$_boot_root_hierarchy"
    done
    tmux -L "$SESSION_TMUX" new-session -d -s console -x 200 -y 50 sh -c '
        for hierarchy in unified systemd; do
            [ -d "/sys/fs/cgroup/$hierarchy/$2" ] && echo $$ >"/sys/fs/cgroup/$hierarchy/$2/cgroup.procs"
        done
        echo $$ >"$4/nspawn.pid"
        exec env SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn -D "$1" -b -M "$3" --register=no --keep-unit \
            --private-network --console=interactive' sh "$SESSION_ROOT" "$SESSION_CGROUP" "$SESSION_MACHINE" \
        "$SESSION_STATE" || session_die "cannot start the console"
    ROOT_PID=
    for _boot_root_try in $(seq 1 150); do
        if [ -z "$ROOT_PID" ] && [ -f "$SESSION_STATE/nspawn.pid" ]; then
            read -r _boot_root_nspawn <"$SESSION_STATE/nspawn.pid"
            ROOT_PID=$(pgrep -P "$_boot_root_nspawn" | head -n 1)
        fi
        if [ -n "$ROOT_PID" ] && [ "$(in_root systemctl is-system-running 2>/dev/null)" = running ]; then
            return 0
        fi
        sleep 0.2
    done
    tmux -L "$SESSION_TMUX" capture-pane -p -t console >&2
    [ -n "$ROOT_PID" ] && in_root systemctl --failed --no-pager >&2
    session_die "the root did not boot to running within 30 s"
}

in_root() {
    nsenter -t "$ROOT_PID" -a "$@"
}

# The root's own view of a path.
root_path() {
    printf '/proc/%s/root%s\n' "$ROOT_PID" "$1"
}

login_as() {
    cat >"$(root_path /etc/systemd/system/console-getty.service.d/autologin.conf)" <<CONF
[Service]
Environment=XDG_SEAT=seat0
ExecStart=
ExecStart=-/sbin/agetty --autologin $1 --noclear --keep-baud console 115200,38400,9600 \$TERM
CONF
    in_root systemctl daemon-reload
    in_root systemctl restart console-getty.service
    for _login_as_try in $(seq 1 150); do
        [ -f "$(root_path "/run/tolvara-session/$1/ready")" ] && return 0
        sleep 0.1
    done
    tmux -L "$SESSION_TMUX" capture-pane -p -t console >&2
    session_die "$1's console login did not start its runner within 15 s"
}

# Ends USER's console login (and with it the session's scope).
logout_of() {
    rm -f "$(root_path /etc/systemd/system/console-getty.service.d/autologin.conf)"
    in_root systemctl daemon-reload
    in_root systemctl stop console-getty.service
    in_root loginctl terminate-user "$1" 2>/dev/null || :
    rm -f "$(root_path "/run/tolvara-session/$1/ready")"
}

# Each command file has a name of its own (in_session is often called in a
# subshell, which keeps no count).
in_session() {
    _in_session_new=$(mktemp "$(root_path "/run/tolvara-session/$1")/XXXXXXXX.new") || return
    _in_session_base=${_in_session_new%.new}
    chmod 644 "$_in_session_new"
    printf '%s\n' "$2" >"$_in_session_new"
    mv -f "$_in_session_new" "$_in_session_base.cmd"
    for _in_session_try in $(seq 1 "$((${3:-60} * 10))"); do
        if [ -f "$_in_session_base.status" ]; then
            cat "$_in_session_base.out"
            read -r _in_session_status <"$_in_session_base.status"
            return "$_in_session_status"
        fi
        sleep 0.1
    done
    echo "session: $1's command ${_in_session_base##*/} did not end within ${3:-60} s: $2" >&2
    cat "$_in_session_base.out" >&2 2>/dev/null
    return 124
}

poweroff_root() {
    if [ -n "${ROOT_PID:-}" ] && [ -d "/proc/$ROOT_PID" ]; then
        in_root systemctl poweroff 2>/dev/null || :
        for _poweroff_root_try in $(seq 1 100); do
            [ -d "/proc/$ROOT_PID" ] || break
            sleep 0.1
        done
    fi
    ROOT_PID=
    sweep_boot
}
