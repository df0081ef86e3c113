#!/bin/sh
# A throwaway network on this machine, for the end-to-end tests and the
# try-out. Needs root.
#
#   sandbox.sh run COMMAND [ARG...]   build it, run COMMAND inside the host
#                                     namespace, tear it down, exit as COMMAND
#   sandbox.sh up DIR                 build it under DIR (DIR/env describes it)
#   sandbox.sh down DIR               tear down what DIR/env describes
#
# Layout: a "host" namespace where NetworkManager runs on a private D-Bus
# system bus, a "dhcp" namespace for the other ends, and a "peer" namespace
# for a second host on lan1's link:
#   lan0 <-> srv0  192.0.2.1/24 on srv0, dnsmasq hands out 192.0.2.100-199
#                  with router 192.0.2.1 and DNS server 192.0.2.53
#   lan1 <-> srv1  198.51.100.1/24 on the dhcp side, no DHCP server; the
#                  peer host holds 198.51.100.77 on the same link
#   lan2 <-> srv2  203.0.113.1/24 on srv2, dnsmasq hands out 203.0.113.100-199
#                  with router and DNS server 203.0.113.1
# lan0 starts with automatic addressing, lan1 with 198.51.100.10/24, lan2
# with no profile at all. lanbr0 is a bridge of NetworkManager's own, with a
# profile (10.20.0.10/24) and no ports. As on a Debian desktop, veth devices
# that NetworkManager did not create (a container's) stay unmanaged.
#
# Changes are authorised as on a desktop: polkitd answers on the private bus
# with a rules folder of the sandbox's own, and two unprivileged users exist
# for the run: SANDBOX_ALLOWED_USER, whom a rule lets change the network, and
# SANDBOX_REFUSED_USER, left to the distribution's defaults: polkit asks it
# for the password of SANDBOX_ADMIN_USER (SANDBOX_ADMIN_PASSWORD), through
# an agent registered for the asking process where a test starts one, and
# refuses at once where none is. sandbox/as_desktop_user.sh runs a command
# as either. The try-out allows the person who called sudo as well.
set -u

SANDBOX_LAN0_SUBNET=192.0.2
SANDBOX_LAN1_SUBNET=198.51.100
SANDBOX_LAN2_SUBNET=203.0.113
SANDBOX_PEER_ADDRESS=$SANDBOX_LAN1_SUBNET.77

die() {
    echo "sandbox: $*" >&2
    exit 1
}

# Polls COMMAND until it succeeds, at most SECONDS seconds (tenths of a second apart).
wait_for() {
    _wait_for_tries=$(($1 * 10))
    shift
    while [ "$_wait_for_tries" -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        _wait_for_tries=$((_wait_for_tries - 1))
        sleep 0.1
    done
    return 1
}

write_bus_config() {
    cat >"$1/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$1/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
}

write_nm_config() {
    mkdir -p "$1/conf.d" "$1/conns" "$1/varlib"
    chmod 700 "$1/conns"
    cat >"$1/NetworkManager.conf" <<CONF
[main]
plugins=keyfile
dhcp=internal
dns=none
no-auto-default=*

[keyfile]
path=$1/conns
# Debian leaves veths that other software creates to it (a udev rule there;
# there is no udev here); the sandbox's own links are veths too.
unmanaged-devices=driver:veth,except:interface-name:lan0,except:interface-name:lan1,except:interface-name:lan2

[logging]
level=WARN
CONF
}

# The private bus's address, set once the sandbox folder is known.
bus_address() {
    BUS_ADDRESS=unix:path=$SANDBOX_DIR/bus.sock
}

nm_in_host() {
    DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS ip netns exec "$HOST_NS" "$@"
}

device_managed() {
    _device_managed_state=$(nm_in_host nmcli -g GENERAL.STATE device show "$1" 2>/dev/null) || return 1
    case $_device_managed_state in
        *unmanaged* | *unavailable* | "") return 1 ;;
    esac
    return 0
}

make_links() {
    ip netns add "$HOST_NS" || die "cannot create namespace $HOST_NS"
    echo "HOST_NS=$HOST_NS" >>"$SANDBOX_DIR/env"
    ip netns add "$DHCP_NS" || die "cannot create namespace $DHCP_NS"
    echo "DHCP_NS=$DHCP_NS" >>"$SANDBOX_DIR/env"
    set -- "$SANDBOX_LAN0_SUBNET" "$SANDBOX_LAN1_SUBNET" "$SANDBOX_LAN2_SUBNET"
    for n in 0 1 2; do
        # Temporary names in the root namespace, unique to the run; the
        # links live only inside the two namespaces.
        ip link add "tvh$n$RUN_ID" type veth peer name "tvd$n$RUN_ID" || die "cannot create veth pair"
        ip link set "tvh$n$RUN_ID" netns "$HOST_NS" name "lan$n" || die "cannot move veth into $HOST_NS"
        ip link set "tvd$n$RUN_ID" netns "$DHCP_NS" name "srv$n" || die "cannot move veth into $DHCP_NS"
        ip -n "$DHCP_NS" addr add "$1.1/24" dev "srv$n"
        ip -n "$DHCP_NS" link set "srv$n" up
        shift
    done
    ip -n "$HOST_NS" link set lo up
    ip -n "$DHCP_NS" link set lo up
    make_peer_host
}

# A second host on lan1's link: srv1 and the peer's link share a bridge on
# the dhcp side, which takes over srv1's address.
make_peer_host() {
    ip netns add "$PEER_NS" || die "cannot create namespace $PEER_NS"
    echo "PEER_NS=$PEER_NS" >>"$SANDBOX_DIR/env"
    ip link add "tvp$RUN_ID" type veth peer name "tvq$RUN_ID" || die "cannot create veth pair"
    ip link set "tvp$RUN_ID" netns "$PEER_NS" name peer1 || die "cannot move veth into $PEER_NS"
    ip link set "tvq$RUN_ID" netns "$DHCP_NS" name srvp1 || die "cannot move veth into $DHCP_NS"
    ip -n "$DHCP_NS" link add name bridge1 type bridge || die "cannot create the lan1 bridge"
    ip -n "$DHCP_NS" addr del "$SANDBOX_LAN1_SUBNET.1/24" dev srv1
    ip -n "$DHCP_NS" addr add "$SANDBOX_LAN1_SUBNET.1/24" dev bridge1
    for link in srv1 srvp1; do
        ip -n "$DHCP_NS" link set "$link" master bridge1
        ip -n "$DHCP_NS" link set "$link" up
    done
    ip -n "$DHCP_NS" link set bridge1 up
    ip -n "$PEER_NS" link set lo up
    ip -n "$PEER_NS" addr add "$SANDBOX_PEER_ADDRESS/24" dev peer1
    ip -n "$PEER_NS" link set peer1 up
}

start_bus() {
    write_bus_config "$SANDBOX_DIR"
    pid=$(dbus-daemon --config-file="$SANDBOX_DIR/bus.conf" --fork --print-pid) || die "cannot start dbus-daemon"
    echo "DBUS_PID=$pid" >>"$SANDBOX_DIR/env"
    echo "DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS" >>"$SANDBOX_DIR/env"
}

# polkitd on the private bus, in a mount namespace of its own where the
# sandbox's rules folder stands in for /etc/polkit-1/rules.d: nothing on the
# machine changes, and the distribution's own rules still apply.
start_polkit() {
    mkdir -p "$SANDBOX_DIR/polkit-rules"
    {
        echo 'polkit.addRule(function(action, subject) {'
        echo '    if (action.id.indexOf("org.freedesktop.NetworkManager.") == 0 &&'
        echo '        ['
        for user in "$@"; do
            echo "            \"$user\","
        done
        echo '        ].indexOf(subject.user) >= 0) {'
        echo '        return polkit.Result.YES;'
        echo '    }'
        echo '});'
        echo 'polkit.addAdminRule(function(action, subject) {'
        echo "    return [\"unix-user:$ADMIN_USER\"];"
        echo '});'
    } >"$SANDBOX_DIR/polkit-rules/10-tolvara-sandbox.rules"
    DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS unshare -m sh -c '
        mount --bind "$1/polkit-rules" /etc/polkit-1/rules.d &&
        exec /usr/lib/polkit-1/polkitd --no-debug' sh "$SANDBOX_DIR" >"$SANDBOX_DIR/polkit.log" 2>&1 &
    echo "POLKIT_PID=$!" >>"$SANDBOX_DIR/env"
    wait_for 20 polkit_answers || die "polkitd did not start (see $SANDBOX_DIR/polkit.log)"
}

polkit_answers() {
    DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS dbus-send --system --print-reply \
        --dest=org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.PolicyKit1.Authority string:BackendName
}

# An unprivileged user of the run's own, with a home folder in the sandbox.
make_user() {
    mkdir -p "$SANDBOX_DIR/home"
    # Not a system account: a desktop user has an id from 1000 on, and journald
    # keeps such a user's messages in a journal the user may read.
    useradd --user-group --no-create-home --home-dir "$SANDBOX_DIR/home/$1" \
        --shell /usr/sbin/nologin "$1" || die "cannot create user $1"
    SANDBOX_USERS="${SANDBOX_USERS:+$SANDBOX_USERS }$1"
    mkdir -m 700 "$SANDBOX_DIR/home/$1"
    chown "$1:" "$SANDBOX_DIR/home/$1"
}

make_users() {
    ALLOWED_USER=tolvara-allowed-$RUN_ID
    REFUSED_USER=tolvara-refused-$RUN_ID
    ADMIN_USER=tolvara-admin-$RUN_ID
    SANDBOX_USERS=''
    make_user "$ALLOWED_USER"
    make_user "$REFUSED_USER"
    # The administrator polkit asks the refused user to authenticate as: a
    # password of this run's own, for the tests that answer the prompt.
    make_user "$ADMIN_USER"
    ADMIN_PASSWORD=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    printf '%s:%s\n' "$ADMIN_USER" "$ADMIN_PASSWORD" | chpasswd || die "cannot set the password of $ADMIN_USER"
    echo "SANDBOX_USERS='$SANDBOX_USERS'" >>"$SANDBOX_DIR/env"
    echo "SANDBOX_ALLOWED_USER=$ALLOWED_USER" >>"$SANDBOX_DIR/env"
    echo "SANDBOX_REFUSED_USER=$REFUSED_USER" >>"$SANDBOX_DIR/env"
    echo "SANDBOX_ADMIN_USER=$ADMIN_USER" >>"$SANDBOX_DIR/env"
    echo "SANDBOX_ADMIN_PASSWORD=$ADMIN_PASSWORD" >>"$SANDBOX_DIR/env"
}

start_dhcp_server() {
    ip netns exec "$DHCP_NS" dnsmasq --no-daemon --conf-file=/dev/null --port=0 --user=root \
        --interface=srv0 --interface=srv2 --bind-interfaces \
        --dhcp-range="set:lan0,$SANDBOX_LAN0_SUBNET.100,$SANDBOX_LAN0_SUBNET.199,255.255.255.0,1h" \
        --dhcp-option="tag:lan0,option:router,$SANDBOX_LAN0_SUBNET.1" \
        --dhcp-option="tag:lan0,option:dns-server,$SANDBOX_LAN0_SUBNET.53" \
        --dhcp-range="set:lan2,$SANDBOX_LAN2_SUBNET.100,$SANDBOX_LAN2_SUBNET.199,255.255.255.0,1h" \
        --dhcp-option="tag:lan2,option:router,$SANDBOX_LAN2_SUBNET.1" \
        --dhcp-option="tag:lan2,option:dns-server,$SANDBOX_LAN2_SUBNET.1" \
        --dhcp-leasefile="$SANDBOX_DIR/leases" --pid-file= \
        >"$SANDBOX_DIR/dnsmasq.log" 2>&1 &
    echo "DNSMASQ_PID=$!" >>"$SANDBOX_DIR/env"
}

start_network_manager() {
    write_nm_config "$SANDBOX_DIR"
    # Read-only /sys keeps NetworkManager from waiting for udev; private
    # /run and /var/lib folders keep its state and leases inside the run.
    DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS \
        ip netns exec "$HOST_NS" unshare -m sh -c '
            mount -o remount,bind,ro /sys &&
            mkdir -p /run/NetworkManager /var/lib/NetworkManager &&
            mount -t tmpfs tmpfs /run/NetworkManager &&
            mount --bind "$1/varlib" /var/lib/NetworkManager &&
            exec NetworkManager --no-daemon --config="$1/NetworkManager.conf" \
                --config-dir="$1/conf.d" --state-file="$1/state" --pid-file="$1/nm.pid"' \
        sh "$SANDBOX_DIR" >"$SANDBOX_DIR/nm.log" 2>&1 &
    echo "NM_PID=$!" >>"$SANDBOX_DIR/env"
    wait_for 20 nm_in_host nmcli -t general status || die "NetworkManager did not start (see $SANDBOX_DIR/nm.log)"
    for link in lan0 lan1 lan2; do
        wait_for 20 device_managed "$link" || die "NetworkManager does not manage $link"
    done
}

add_profiles() {
    nm_in_host nmcli connection add type ethernet ifname lan0 con-name sandbox-lan0 \
        ipv4.method auto ipv6.method disabled >/dev/null || die "cannot add profile for lan0"
    nm_in_host nmcli connection add type ethernet ifname lan1 con-name sandbox-lan1 \
        ipv4.method manual ipv4.addresses "$SANDBOX_LAN1_SUBNET.10/24" \
        ipv4.gateway "$SANDBOX_LAN1_SUBNET.1" ipv4.dns "$SANDBOX_LAN1_SUBNET.1" \
        ipv6.method disabled >/dev/null || die "cannot add profile for lan1"
    nm_in_host nmcli connection add type bridge ifname lanbr0 con-name sandbox-lanbr0 bridge.stp no \
        ipv4.method manual ipv4.addresses 10.20.0.10/24 ipv4.gateway 10.20.0.1 ipv4.dns 10.20.0.1 \
        ipv6.method disabled >/dev/null || die "cannot add the bridge lanbr0"
    nm_in_host nmcli --wait 30 connection up sandbox-lan1 >/dev/null || die "cannot activate lan1"
    nm_in_host nmcli --wait 30 connection up sandbox-lanbr0 >/dev/null || die "cannot activate lanbr0"
    nm_in_host nmcli --wait 30 connection up sandbox-lan0 >/dev/null || die "lan0 got no lease"
}

sandbox_up() {
    SANDBOX_DIR=$1
    mkdir -p "$SANDBOX_DIR" || die "cannot create $SANDBOX_DIR"
    SANDBOX_DIR=$(cd "$SANDBOX_DIR" && pwd)
    bus_address
    RUN_ID=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    HOST_NS=tolvara-host-$RUN_ID
    DHCP_NS=tolvara-dhcp-$RUN_ID
    PEER_NS=tolvara-peer-$RUN_ID
    : >"$SANDBOX_DIR/env"
    # It holds the administrator's password of this run: root's alone.
    chmod 600 "$SANDBOX_DIR/env"
    # The users reach the bus socket and their homes; nothing here is listed.
    chmod 711 "$SANDBOX_DIR"
    echo "SANDBOX_DIR=$SANDBOX_DIR" >>"$SANDBOX_DIR/env"
    echo "SANDBOX_PEER_ADDRESS=$SANDBOX_PEER_ADDRESS" >>"$SANDBOX_DIR/env"
    make_links
    make_users
    start_bus
    # shellcheck disable=SC2086
    start_polkit "$ALLOWED_USER" ${SANDBOX_ALSO_ALLOW:-}
    start_dhcp_server
    start_network_manager
    add_profiles
}

# Ends a process we started, by its pid: politely, then for good.
stop_pid() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    _stop_pid_tries=30
    while [ "$_stop_pid_tries" -gt 0 ] && kill -0 "$1" 2>/dev/null; do
        sleep 0.1
        _stop_pid_tries=$((_stop_pid_tries - 1))
    done
    kill -9 "$1" 2>/dev/null
    return 0
}

# The one reader of DIR/env: sets, and exports, what it describes. The file
# is the sandbox's own (root's, in a folder nobody else can list).
read_env() {
    NM_PID='' DNSMASQ_PID='' DBUS_PID='' POLKIT_PID='' HOST_NS='' DHCP_NS='' PEER_NS='' SANDBOX_DIR='' SANDBOX_USERS=''
    [ -f "$1/env" ] || return 1
    set -a
    # shellcheck disable=SC1091
    . "$1/env"
    set +a
}

sandbox_down() {
    read_env "$1" || return 0
    # A NetworkManager stopped by a test must be able to take the signal.
    [ -n "$NM_PID" ] && kill -CONT "$NM_PID" 2>/dev/null
    stop_pid "$NM_PID"
    stop_pid "$DNSMASQ_PID"
    stop_pid "$POLKIT_PID"
    stop_pid "$DBUS_PID"
    for user in $SANDBOX_USERS; do
        userdel "$user" 2>/dev/null
    done
    [ -n "$HOST_NS" ] && ip netns delete "$HOST_NS" 2>/dev/null
    [ -n "$DHCP_NS" ] && ip netns delete "$DHCP_NS" 2>/dev/null
    [ -n "$PEER_NS" ] && ip netns delete "$PEER_NS" 2>/dev/null
    [ -n "$SANDBOX_DIR" ] && rm -rf "$SANDBOX_DIR"
    return 0
}

sandbox_run() {
    [ "$(id -u)" = 0 ] || die "must run as root (it creates network namespaces)"
    dir=$(mktemp -d /tmp/tolvara-sandbox.XXXXXX) || die "cannot create a temporary folder"
    trap 'sandbox_down "$dir"' EXIT
    trap 'exit 130' INT TERM HUP
    (sandbox_up "$dir") || exit 1
    status=0
    # The command sees what the env file describes, as variables.
    read_env "$dir"
    ip netns exec "$HOST_NS" "$@" || status=$?
    exit "$status"
}

case ${1:-} in
    run)
        shift
        [ "$#" -ge 1 ] || die "usage: sandbox.sh run COMMAND [ARG...]"
        sandbox_run "$@"
        ;;
    up)
        [ "$#" -eq 2 ] || die "usage: sandbox.sh up DIR"
        sandbox_up "$2"
        ;;
    down)
        [ "$#" -eq 2 ] || die "usage: sandbox.sh down DIR"
        sandbox_down "$2"
        ;;
    *)
        die "usage: sandbox.sh run COMMAND... | up DIR | down DIR"
        ;;
esac
