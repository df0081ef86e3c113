# A Debian 13 root booted with systemd as PID 1 under systemd-nspawn, and
# what a test needs of a login session on seat0 as a desktop has one:
# sourced by the session tests. Needs root. The root's network is private
# (only what the tests make inside it).
#
# On this machine, making and booting the root:
#   make_session_root STATE MIRROR  debootstrap into STATE/root (kept for the
#                                   next run), with the packages a desktop
#                                   session needs and Debian's test runner
#   install_dependencies_of DEB     what the tool's package needs, with apt,
#                                   the package itself left out
#   boot_root                       boots it; sets ROOT_PID (its PID 1)
#   in_root COMMAND...              as root in the booted root, outside any session
#   poweroff_root                   ends it, and everything the boot made
# Inside a booted machine (SESSION_INSIDE=yes before this file is sourced:
# in_root runs the command here, root_path is the path itself), the
# sessions:
#   login_as USER                   USER's autologin on the console: a
#                                   session on seat0, local and active
#   in_session USER TEXT [SECONDS]  runs TEXT (sh) in USER's session, bounded
#                                   (default 60 s); its output on standard output
#   logout_of USER                  ends that session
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
# DHCP server for the adapter the tests make; and Debian's test runner,
# which installs the tool's package in the booted root and runs its
# session test there (debian/tests/control names the same packages, which
# the root's network, reaching no archive, could not fetch).
SESSION_INCLUDE=systemd,systemd-sysv,dbus,dbus-user-session,libpam-systemd,polkitd,network-manager,iproute2,sudo,procps,dnsmasq-base,locales
SESSION_PACKAGES="xvfb xauth at-spi2-core python3-pyatspi gir1.2-atspi-2.0 fonts-ipafont-gothic xdotool mate-polkit autopkgtest apt-utils dpkg-dev"
# A root made to another recipe is made anew.
SESSION_RECIPE="2 $SESSION_INCLUDE $SESSION_PACKAGES"

session_die() {
    echo "session: $*" >&2
    exit 1
}

# Runs COMMAND chrooted in SESSION_ROOT with the host's network, for making
# the root before it boots (in_own_root, tools/debian_roots.sh, which the
# caller sources).
in_chroot() {
    cp /etc/resolv.conf "$SESSION_ROOT/etc/resolv.conf"
    in_own_root "$SESSION_ROOT" "$@"
}

make_session_root() {
    SESSION_STATE=$1
    SESSION_ROOT=$1/root
    [ "$(cat "$SESSION_STATE/ready" 2>/dev/null)" = "$SESSION_RECIPE" ] && return 0
    rm -rf "$SESSION_ROOT" "$SESSION_STATE/ready"
    mkdir -p "$SESSION_ROOT"
    echo "session: making a Debian 13 root to boot in $SESSION_ROOT from $2"
    bootstrap_root "$SESSION_STATE/debootstrap.log" --variant=minbase --include="$SESSION_INCLUDE" trixie \
        "$SESSION_ROOT" "$2" || session_die "debootstrap failed"
    # shellcheck disable=SC2086
    in_chroot sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends "$@"' sh $SESSION_PACKAGES \
        >"$SESSION_STATE/apt.log" 2>&1 ||
        { tail -n 20 "$SESSION_STATE/apt.log" >&2; session_die "the session's packages did not install"; }
    in_chroot localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || session_die "cannot make the Japanese locale"
    echo "$SESSION_MACHINE" >"$SESSION_ROOT/etc/hostname"
    # sudo and polkit's helper look the host name up.
    printf '127.0.0.1 localhost %s\n' "$SESSION_MACHINE" >"$SESSION_ROOT/etc/hosts"
    # A persistent journal, as a desktop install has: only then does each
    # user get a journal of their own (journalctl --user).
    mkdir -p "$SESSION_ROOT/var/log/journal"
    echo "$SESSION_RECIPE" >"$SESSION_STATE/ready"
}

# What the tool's package needs, installed with apt before the boot (the
# booted root's network reaches no archive); the package itself goes again,
# for Debian's runner to install as it installs a package under test.
install_dependencies_of() {
    cp "$1" "$SESSION_ROOT/tmp/tolvara.deb" || return
    in_chroot sh -c 'apt-get install -y -q --no-install-recommends /tmp/tolvara.deb && apt-get purge -y -q tolvara' \
        >"$SESSION_STATE/package.log" 2>&1 ||
        { tail -n 20 "$SESSION_STATE/package.log" >&2; return 1; }
    rm -f "$SESSION_ROOT/tmp/tolvara.deb"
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
    console_screen >&2 || :
    [ -n "$ROOT_PID" ] && in_root systemctl --failed --no-pager >&2
    session_die "the root did not boot to running within 30 s"
}

if [ "${SESSION_INSIDE:-}" = yes ]; then
    in_root() {
        "$@"
    }

    root_path() {
        printf '%s\n' "$1"
    }

    # What the console shows: its getty's last lines.
    console_screen() {
        journalctl -u "$SESSION_GETTY" -n 20 --no-pager
    }
else
    in_root() {
        nsenter -t "$ROOT_PID" -a "$@"
    }

    console_screen() {
        tmux -L "$SESSION_TMUX" capture-pane -p -t console
    }
fi

# The console's getty is nspawn's console in a container and the first
# virtual terminal on a machine; SESSION_GETTY names it.
login_as() {
    if [ -e "$(root_path /run/systemd/container)" ]; then
        SESSION_GETTY=console-getty.service
        _login_as_line="-/sbin/agetty --autologin $1 --noclear --keep-baud console 115200,38400,9600 \$TERM"
    else
        SESSION_GETTY=getty@tty1.service
        _login_as_line="-/sbin/agetty --autologin $1 --noclear %I \$TERM"
    fi
    mkdir -p "$(root_path "/etc/systemd/system/$SESSION_GETTY.d")"
    printf '%s\n' '[Service]' 'Environment=XDG_SEAT=seat0' 'ExecStart=' "ExecStart=$_login_as_line" \
        >"$(root_path "/etc/systemd/system/$SESSION_GETTY.d/autologin.conf")"
    in_root systemctl daemon-reload
    in_root systemctl restart "$SESSION_GETTY"
    for _login_as_try in $(seq 1 150); do
        [ -f "$(root_path "/run/tolvara-session/$1/ready")" ] && return 0
        sleep 0.1
    done
    console_screen >&2 || :
    session_die "$1's console login did not start its runner within 15 s"
}

# Ends USER's console login (and with it the session's scope).
logout_of() {
    rm -f "$(root_path "/etc/systemd/system/$SESSION_GETTY.d/autologin.conf")"
    in_root systemctl daemon-reload
    in_root systemctl stop "$SESSION_GETTY"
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
