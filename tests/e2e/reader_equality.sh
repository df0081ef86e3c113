#!/bin/sh
# The reader (work/nm_read) against nmcli on the sandbox network's real
# NetworkManager: for every device, in every state the journeys bring the
# adapters to (automatic, static, no profile, a bridge, disconnected,
# unmanaged, connected externally), both are asked for the same facts and
# their lines compared field by field; so are the reader's lines of the
# profile of each device with what nmcli says of that profile, and the
# permissions. Runs as root inside the sandbox's host namespace; the
# reads are made as the sandbox's refused user, an ordinary desktop user:
#   sandbox/sandbox.sh run tests/e2e/reader_equality.sh BUILD_DIR
set -u

build=$(cd "${1:?usage: reader_equality.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
as_user=$here/../../sandbox/as_desktop_user.sh
root=$(mktemp -d /tmp/tolvara-equality.XXXXXX)
remove_root() { rm -rf "$root"; }
checks_cleanup=remove_root
chmod 755 "$root"
cp "$build/work/nm_read" "$root/nm_read"
. "$here/../lib/check.sh"

FACTS=GENERAL.TYPE,GENERAL.VENDOR,GENERAL.PRODUCT,GENERAL.HWADDR,GENERAL.STATE,GENERAL.CONNECTION,GENERAL.CON-UUID,IP4.ADDRESS,IP4.GATEWAY,IP4.DNS,DHCP4

# Runs a command as the desktop user, its output in FILE.
as_desktop_user() {
    _as_desktop_user_file=$1
    shift
    "$as_user" refused "$@" >"$_as_desktop_user_file" 2>&1
}

# Succeeds when both commands print the same lines (each sorted first when
# SORT is "sorted"), asking again a few times, as NetworkManager may move
# between the two reads; prints the difference field by field otherwise.
same_lines() {
    _same_lines_sort=$1
    _same_lines_nmcli=$2
    _same_lines_reader=$3
    for _ in 1 2 3 4 5; do
        # Word splitting of the two command lines is meant.
        # shellcheck disable=SC2086
        as_desktop_user "$root/nmcli.out" $_same_lines_nmcli
        # shellcheck disable=SC2086
        as_desktop_user "$root/reader.out" "$root/nm_read" $_same_lines_reader
        case $_same_lines_reader in
            # The profile's lines are the reader's own (profile_lines_same).
            device*) sed -i '/^PROFILE\./d' "$root/reader.out" ;;
        esac
        if [ "$_same_lines_sort" = sorted ]; then
            sort -o "$root/nmcli.out" "$root/nmcli.out"
            sort -o "$root/reader.out" "$root/reader.out"
        fi
        cmp -s "$root/nmcli.out" "$root/reader.out" && return 0
        sleep 0.3
    done
    diff "$root/nmcli.out" "$root/reader.out" | sed 's/^/     /'
    return 1
}

# NetworkManager's number for a device state as the list words it.
state_number() {
    case $1 in
        "connection failed") echo 120 ;;
        deactivating) echo 110 ;;
        connected*) echo 100 ;;
        *"secondary connections)") echo 90 ;;
        *"checking IP connectivity)") echo 80 ;;
        *"getting IP configuration)") echo 70 ;;
        *"need authentication)") echo 60 ;;
        *"configuring)") echo 50 ;;
        *"prepare)") echo 40 ;;
        disconnected) echo 30 ;;
        unavailable) echo 20 ;;
        unmanaged) echo 10 ;;
        *) echo 0 ;;
    esac
}

# Succeeds when the reader lists the devices by state, the most advanced
# first, so that the unmanaged ones come last.
listed_by_state() {
    "$root/nm_read" devices >"$root/by-state.out" || return 1
    _listed_by_state_last=1000
    while IFS=: read -r _ _ _listed_by_state_text; do
        _listed_by_state_number=$(state_number "$_listed_by_state_text")
        [ "$_listed_by_state_number" -le "$_listed_by_state_last" ] || return 1
        _listed_by_state_last=$_listed_by_state_number
    done <"$root/by-state.out"
}

# Succeeds when the reader's list of managed devices is nmcli's list
# without its unmanaged devices.
managed_list_same() {
    nmcli -t -f DEVICE,TYPE,STATE device | grep -v ':unmanaged$' | sort >"$root/nmcli-managed.out"
    "$root/nm_read" devices --managed | sort >"$root/reader-managed.out"
    cmp -s "$root/nmcli-managed.out" "$root/reader-managed.out" && return 0
    diff "$root/nmcli-managed.out" "$root/reader-managed.out" | sed 's/^/     /'
    return 1
}

compare_list() {
    check "$1: the device list" same_lines sorted "nmcli -t -f DEVICE,TYPE,STATE device" devices
    check "$1: the list by state" listed_by_state
    check "$1: the managed devices" managed_list_same
}

compare_devices() {
    for _compare_devices_name in $(nmcli -g DEVICE device); do
        check "$1: $_compare_devices_name" same_lines as-is "nmcli -t -f $FACTS device show $_compare_devices_name" \
            "device $_compare_devices_name"
    done
}

# The UUID of the profile of DEVICE as nmcli tells it: the one it runs, or
# where it runs none, the one used last of those it could run.
profile_of_device() {
    _profile_of_device_uuid=$(nmcli -g GENERAL.CON-UUID device show "$1")
    if [ -z "$_profile_of_device_uuid" ]; then
        _profile_of_device_latest=-1
        for _profile_of_device_candidate in $(nmcli -g CONNECTIONS.AVAILABLE-CONNECTIONS device show "$1" |
            tr '|' '\n' | sed -n 's/^ *\([0-9a-f-]\{36\}\) *$/\1/p'); do
            _profile_of_device_used=$(nmcli -g connection.timestamp connection show "$_profile_of_device_candidate")
            if [ "${_profile_of_device_used:-0}" -gt "$_profile_of_device_latest" ]; then
                _profile_of_device_latest=${_profile_of_device_used:-0}
                _profile_of_device_uuid=$_profile_of_device_candidate
            fi
        done
    fi
    echo "$_profile_of_device_uuid"
}

# Succeeds when the reader's PROFILE lines for DEVICE are what nmcli says
# of the profile of the device (profile_of_device).
profile_lines_same() {
    _profile_lines_same_uuid=$(profile_of_device "$1")
    : >"$root/nmcli-profile.out"
    if [ -n "$_profile_lines_same_uuid" ]; then
        {
            printf 'PROFILE.UUID:%s\n' "$_profile_lines_same_uuid"
            printf 'PROFILE.IPV4.METHOD:%s\n' "$(nmcli -g ipv4.method connection show "$_profile_lines_same_uuid")"
            _profile_lines_same_n=0
            for _profile_lines_same_address in $(nmcli -g ipv4.addresses connection show "$_profile_lines_same_uuid" | tr -d ,); do
                _profile_lines_same_n=$((_profile_lines_same_n + 1))
                printf 'PROFILE.IPV4.ADDRESS[%d]:%s\n' "$_profile_lines_same_n" "$_profile_lines_same_address"
            done
            printf 'PROFILE.IPV4.GATEWAY:%s\n' "$(nmcli -g ipv4.gateway connection show "$_profile_lines_same_uuid")"
            _profile_lines_same_n=0
            for _profile_lines_same_server in $(nmcli -g ipv4.dns connection show "$_profile_lines_same_uuid" |
                tr , ' ' | sed 's/\\//g'); do
                _profile_lines_same_n=$((_profile_lines_same_n + 1))
                printf 'PROFILE.IPV4.DNS[%d]:%s\n' "$_profile_lines_same_n" "$_profile_lines_same_server"
            done
            printf 'PROFILE.IPV4.IGNORE-AUTO-DNS:%s\n' \
                "$(nmcli -g ipv4.ignore-auto-dns connection show "$_profile_lines_same_uuid")"
            printf 'PROFILE.IPV4.NEVER-DEFAULT:%s\n' \
                "$(nmcli -g ipv4.never-default connection show "$_profile_lines_same_uuid")"
        } >"$root/nmcli-profile.out"
    fi
    "$root/nm_read" device "$1" | grep '^PROFILE\.' >"$root/reader-profile.out"
    cmp -s "$root/nmcli-profile.out" "$root/reader-profile.out" && return 0
    diff "$root/nmcli-profile.out" "$root/reader-profile.out" | sed 's/^/     /'
    return 1
}

compare_device_profiles() {
    for _compare_device_profiles_name in lan0 lan1 lan2 lanbr0; do
        check "$1: the profile of $_compare_device_profiles_name" profile_lines_same "$_compare_device_profiles_name"
    done
}

compare_all() {
    compare_list "$1"
    compare_devices "$1"
    compare_device_profiles "$1"
}

# Devices other software makes beside the adapters: a container's veth pair
# (unmanaged), an engine's bridge with an address and no port (connected
# externally), a VPN's tun device (unmanaged).
ip link add tolv0 type veth peer name tolv1
ip link add tolbr0 type bridge
ip link set tolbr0 up
ip addr add 10.77.0.1/24 dev tolbr0
ip tuntap add tolvtun0 mode tun
# A Wi-Fi profile (no device runs it) with a name and an SSID that need escaping.
nmcli connection add type wifi ifname tolwifi0 con-name 'office:guest' ssid 'café:net\1' >/dev/null
sleep 1

compare_all "as the sandbox starts"
check "the permissions" same_lines sorted "nmcli -t -f PERMISSION,VALUE general permissions" permissions

# lan0 from automatic to static, lan1 to automatic with no DHCP server
# answering (it stays connecting), lan2 given a profile of its own.
nmcli connection modify sandbox-lan0 ipv4.method manual ipv4.addresses 192.0.2.41/24 ipv4.gateway 192.0.2.1
nmcli device reapply lan0 >/dev/null
nmcli connection modify sandbox-lan1 ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns ""
nmcli device reapply lan1 >/dev/null
nmcli connection add type ethernet ifname lan2 con-name lan2 ipv4.method auto >/dev/null
nmcli --wait 10 connection up lan2 >/dev/null 2>&1
compare_all "after changes"

# lan2 disconnected, and its profile gone.
nmcli device disconnect lan2 >/dev/null
nmcli connection delete lan2 >/dev/null
compare_all "after a disconnect"

# What profiles take from a lease, DNS servers with names (on
# NetworkManager 1.52 a URI too, which the device lists in its place), and
# lan2 disconnected with two profiles it could run: the one used last is
# its profile.
own_dns=192.0.2.54#dns.example
case $(NetworkManager --version) in
    1.4[0-9].*) ;;
    *) own_dns="dns+tls://192.0.2.55#dns.example,$own_dns" ;;
esac
nmcli connection modify sandbox-lan0 ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns "$own_dns" \
    ipv4.ignore-auto-dns yes ipv4.never-default yes
nmcli --wait 15 connection up sandbox-lan0 >/dev/null 2>&1
nmcli connection add type ethernet ifname lan2 con-name tolvara-first ipv4.method manual \
    ipv4.addresses 203.0.113.5/24 autoconnect no >/dev/null
nmcli connection add type ethernet ifname lan2 con-name tolvara-second ipv4.method auto autoconnect no >/dev/null
nmcli --wait 10 connection up tolvara-first >/dev/null 2>&1
sleep 1.1
nmcli --wait 10 connection up tolvara-second >/dev/null 2>&1
nmcli device disconnect lan2 >/dev/null
compare_all "lease settings of its own, two profiles of a disconnected device"
nmcli connection delete tolvara-first tolvara-second >/dev/null

# What the reader says where nmcli fails: the same status.
status_of() {
    "$@" >/dev/null 2>&1
    echo $?
}
check "a device NetworkManager does not know: status 10 from both" test \
    "$(status_of nmcli -t -f GENERAL.TYPE device show nosuch0)/$(status_of "$root/nm_read" device nosuch0)" = 10/10
check "no system bus: status 8, NetworkManager is not running" test \
    "$(DBUS_SYSTEM_BUS_ADDRESS=unix:path=$root/no-bus status_of "$root/nm_read" devices)" = 8

nmcli connection delete 'office:guest' >/dev/null
ip link del tolv0
ip link del tolbr0
ip link del tolvtun0
finish_checks "reader equality"
