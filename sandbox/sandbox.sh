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
# system bus, and a "dhcp" namespace for the other ends:
#   lan0 <-> srv0  192.0.2.1/24 on srv0, dnsmasq hands out 192.0.2.100-199
#                  with router 192.0.2.1 and DNS server 192.0.2.53
#   lan1 <-> srv1  198.51.100.1/24 on srv1, no DHCP server
#   lan2 <-> srv2  203.0.113.1/24 on srv2, dnsmasq hands out 203.0.113.100-199
#                  with router and DNS server 203.0.113.1
# lan0 starts with automatic addressing, lan1 with 198.51.100.10/24, lan2
# with no profile at all.
set -u

SANDBOX_LAN0_SUBNET=192.0.2
SANDBOX_LAN1_SUBNET=198.51.100
SANDBOX_LAN2_SUBNET=203.0.113

die() {
    echo "sandbox: $*" >&2
    exit 1
}

# Polls COMMAND until it succeeds, at most SECONDS seconds (tenths of a second apart).
wait_for() {
    tries=$(($1 * 10))
    shift
    while [ "$tries" -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        tries=$((tries - 1))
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
auth-polkit=false

[keyfile]
path=$1/conns
unmanaged-devices=none

[logging]
level=WARN
CONF
}

nm_in_host() {
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SANDBOX_DIR/bus.sock" ip netns exec "$HOST_NS" "$@"
}

device_managed() {
    state=$(nm_in_host nmcli -g GENERAL.STATE device show "$1" 2>/dev/null) || return 1
    case $state in
        *unmanaged* | *unavailable* | "") return 1 ;;
    esac
    return 0
}

make_links() {
    ip netns add "$HOST_NS" || die "cannot create namespace $HOST_NS"
    echo "HOST_NS=$HOST_NS" >>"$SANDBOX_DIR/env"
    ip netns add "$DHCP_NS" || die "cannot create namespace $DHCP_NS"
    echo "DHCP_NS=$DHCP_NS" >>"$SANDBOX_DIR/env"
    for n in 0 1 2; do
        # Temporary names in the root namespace, unique to the run; the
        # links live only inside the two namespaces.
        ip link add "tvh$n$RUN_ID" type veth peer name "tvd$n$RUN_ID" || die "cannot create veth pair"
        ip link set "tvh$n$RUN_ID" netns "$HOST_NS" name "lan$n" || die "cannot move veth into $HOST_NS"
        ip link set "tvd$n$RUN_ID" netns "$DHCP_NS" name "srv$n" || die "cannot move veth into $DHCP_NS"
    done
    ip -n "$HOST_NS" link set lo up
    ip -n "$DHCP_NS" link set lo up
    ip -n "$DHCP_NS" addr add "$SANDBOX_LAN0_SUBNET.1/24" dev srv0
    ip -n "$DHCP_NS" addr add "$SANDBOX_LAN1_SUBNET.1/24" dev srv1
    ip -n "$DHCP_NS" addr add "$SANDBOX_LAN2_SUBNET.1/24" dev srv2
    for n in 0 1 2; do
        ip -n "$DHCP_NS" link set "srv$n" up
    done
}

start_bus() {
    write_bus_config "$SANDBOX_DIR"
    pid=$(dbus-daemon --config-file="$SANDBOX_DIR/bus.conf" --fork --print-pid) || die "cannot start dbus-daemon"
    echo "DBUS_PID=$pid" >>"$SANDBOX_DIR/env"
    echo "DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SANDBOX_DIR/bus.sock" >>"$SANDBOX_DIR/env"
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
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SANDBOX_DIR/bus.sock" \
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
    wait_for 20 device_managed lan0 || die "NetworkManager does not manage lan0"
    wait_for 20 device_managed lan1 || die "NetworkManager does not manage lan1"
    wait_for 20 device_managed lan2 || die "NetworkManager does not manage lan2"
}

add_profiles() {
    nm_in_host nmcli connection add type ethernet ifname lan0 con-name sandbox-lan0 \
        ipv4.method auto ipv6.method disabled >/dev/null || die "cannot add profile for lan0"
    nm_in_host nmcli connection add type ethernet ifname lan1 con-name sandbox-lan1 \
        ipv4.method manual ipv4.addresses "$SANDBOX_LAN1_SUBNET.10/24" \
        ipv4.gateway "$SANDBOX_LAN1_SUBNET.1" ipv4.dns "$SANDBOX_LAN1_SUBNET.1" \
        ipv6.method disabled >/dev/null || die "cannot add profile for lan1"
    nm_in_host nmcli --wait 30 connection up sandbox-lan1 >/dev/null || die "cannot activate lan1"
    nm_in_host nmcli --wait 30 connection up sandbox-lan0 >/dev/null || die "lan0 got no lease"
}

sandbox_up() {
    SANDBOX_DIR=$1
    mkdir -p "$SANDBOX_DIR" || die "cannot create $SANDBOX_DIR"
    SANDBOX_DIR=$(cd "$SANDBOX_DIR" && pwd)
    RUN_ID=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    HOST_NS=tolvara-host-$RUN_ID
    DHCP_NS=tolvara-dhcp-$RUN_ID
    : >"$SANDBOX_DIR/env"
    echo "SANDBOX_DIR=$SANDBOX_DIR" >>"$SANDBOX_DIR/env"
    make_links
    start_bus
    start_dhcp_server
    start_network_manager
    add_profiles
}

# Ends a process we started, by its pid: politely, then for good.
stop_pid() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    tries=30
    while [ "$tries" -gt 0 ] && kill -0 "$1" 2>/dev/null; do
        sleep 0.1
        tries=$((tries - 1))
    done
    kill -9 "$1" 2>/dev/null
    return 0
}

sandbox_down() {
    env_file=$1/env
    [ -f "$env_file" ] || return 0
    NM_PID= DNSMASQ_PID= DBUS_PID= HOST_NS= DHCP_NS= SANDBOX_DIR=
    while IFS='=' read -r key value; do
        case $key in
            NM_PID) NM_PID=$value ;;
            DNSMASQ_PID) DNSMASQ_PID=$value ;;
            DBUS_PID) DBUS_PID=$value ;;
            HOST_NS) HOST_NS=$value ;;
            DHCP_NS) DHCP_NS=$value ;;
            SANDBOX_DIR) SANDBOX_DIR=$value ;;
        esac
    done <"$env_file"
    stop_pid "$NM_PID"
    stop_pid "$DNSMASQ_PID"
    stop_pid "$DBUS_PID"
    [ -n "$HOST_NS" ] && ip netns delete "$HOST_NS" 2>/dev/null
    [ -n "$DHCP_NS" ] && ip netns delete "$DHCP_NS" 2>/dev/null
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
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus.sock" SANDBOX_DIR="$dir" \
        ip netns exec "$(sed -n 's/^HOST_NS=//p' "$dir/env")" "$@" || status=$?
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
