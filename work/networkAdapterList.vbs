# shellcheck shell=sh
# Writes data/networkAdapterList.dat: one line per adapter a person can set an
# address on, ordered by interface name. A line is "NAME - TYPE" and nothing
# that changes while the adapter stays (its state, addresses, the network it
# is joined to), so that the list text stays the same from run to run.
SCRIPT_NAME=networkAdapterList.vbs
# shellcheck source=script_common.sh
. ./script_common.sh
# shellcheck source=exchange_values.sh
. ./exchange_values.sh
# shellcheck source=nm_facts.sh
. ./nm_facts.sh

# The states of devices NetworkManager leaves alone, and of one it has not
# yet taken in (it has just appeared), as the reader words them.
STATE_UNMANAGED=unmanaged
STATE_UNKNOWN=unknown

# Which devices are listed, in one place: those NetworkManager manages
# itself (listed_state), of a kind that takes an IPv4 profile
# (listed_kind). Devices that other software creates and drives (veth pairs
# and bridges of containers, tun/tap and WireGuard devices of VPNs, Wi-Fi
# P2P, loopback) are left unmanaged by NetworkManager or driven externally,
# and their kinds are not listed either. Everything else that leaves a
# device out stands on this: the reader's --managed leaves out what
# listed_state refuses anyway, to ask NetworkManager less; devices_from_nm
# stops at the first state that no listed device can follow; the kernel's
# list, which knows no states, leaves out the helper kinds of link
# (helper_link_kind).
listed_device() {
    listed_kind "$1" && listed_state "$2"
}

listed_kind() {
    case $1 in
        ethernet | wifi | bond | bridge | vlan | team | infiniband) return 0 ;;
    esac
    return 1
}

# A device NetworkManager leaves alone (unmanaged), follows without driving
# it (connected externally), or has not yet taken in (unknown: it has just
# appeared) is not listed, whatever its kind.
listed_state() {
    case $1 in
        "$STATE_UNMANAGED" | "$STATE_UNKNOWN" | *external*) return 1 ;;
    esac
    return 0
}

# The states the reader lists last (it lists devices by state, the most
# advanced first): after the first of them no listed device comes.
last_states() {
    case $1 in
        "$STATE_UNMANAGED" | "$STATE_UNKNOWN") return 0 ;;
    esac
    return 1
}

# The characters an interface name may hold (valid_device_name), in byte order.
NAME_CHARACTERS='-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz'

# Succeeds when name A comes after name B byte by byte (for names of the
# characters above; any other character comes after them all, and such a
# name is not listed anyway). POSIX test has no string order.
name_after() {
    _name_after_a=$1
    _name_after_b=$2
    while [ -n "$_name_after_a" ] && [ -n "$_name_after_b" ]; do
        _name_after_x=${_name_after_a%"${_name_after_a#?}"}
        _name_after_y=${_name_after_b%"${_name_after_b#?}"}
        if [ "$_name_after_x" != "$_name_after_y" ]; then
            _name_after_x=${NAME_CHARACTERS%%"$_name_after_x"*}
            _name_after_y=${NAME_CHARACTERS%%"$_name_after_y"*}
            [ "${#_name_after_x}" -gt "${#_name_after_y}" ]
            return
        fi
        _name_after_a=${_name_after_a#?}
        _name_after_b=${_name_after_b#?}
    done
    [ -n "$_name_after_a" ]
}

# Sets listing to itself with "name<TAB>type" added, in the order of the
# names (byte by byte): a handful of devices, sorted without starting a
# process.
add_to_listing() {
    _add_to_listing_before=''
    _add_to_listing_rest=$listing
    while [ -n "$_add_to_listing_rest" ]; do
        _add_to_listing_line=${_add_to_listing_rest%%"$NL"*}
        name_after "${_add_to_listing_line%%"$TAB"*}" "$1" && break
        _add_to_listing_before=$_add_to_listing_before$_add_to_listing_line$NL
        _add_to_listing_rest=${_add_to_listing_rest#*"$NL"}
    done
    listing=$_add_to_listing_before$1$TAB$2$NL$_add_to_listing_rest
}

# Sets listing to the listed devices from one read of NetworkManager, a
# line "NAME:TYPE:STATE" per device as nmcli -t -f DEVICE,TYPE,STATE device
# prints them; fails only when NetworkManager gives no answer (with the
# read's status), so that its answer, whatever its last line, is the whole
# list.
# On a machine with containers most devices are unmanaged veths: the reader
# leaves them out (--managed), asking NetworkManager no more than each one's
# state. The devices come by state, the most advanced first, so "unknown"
# (0; just appeared, and never listed) comes last and reading stops there,
# as it would at an unmanaged one.
devices_from_nm() {
    listing=''
    read_nm_into "$READ_BOUND" "$DATA/.devices" devices --managed || return
    while IFS=: read -r _devices_from_nm_name _devices_from_nm_type _devices_from_nm_state; do
        last_states "$_devices_from_nm_state" && break
        listed_device "$_devices_from_nm_type" "$_devices_from_nm_state" &&
            add_to_listing "$_devices_from_nm_name" "$_devices_from_nm_type"
    done <"$DATA/.devices"
    return 0
}

# Kinds of kernel link that are never an adapter a person sets an address
# on: traffic-shaping and test helpers, VPN and overlay tunnels, and VRF
# masters. Only the kernel fallback needs them; NetworkManager leaves these
# unmanaged or reports them as kinds that listed_kind refuses.
helper_link_kind() {
    case $1 in
        ifb | dummy | nlmon | vcan | vxcan | tun | wireguard | vrf | xfrm | \
            ipip | sit | gre | gretap | ip6gre | ip6gretap | ip6tnl | vti | vti6 | erspan | ip6erspan | \
            vxlan | geneve | bareudp) return 0 ;;
    esac
    return 1
}

# Sets kind to the device type NetworkManager would report for a kernel
# device, from its link type and the kind ip -d names (empty for a plain
# device): bridges, bonds, teams and VLANs by that kind, Wi-Fi from sysfs,
# anything else with a link-layer address as ethernet.
kernel_kind() {
    kind=ethernet
    case $2 in
        loopback) kind=loopback ;;
        *)
            case $1 in
                bridge | bond | team | vlan) kind=$1 ;;
                *) [ -d "/sys/class/net/$3/wireless" ] || [ -d "/sys/class/net/$3/phy80211" ] && kind=wifi ;;
            esac
            ;;
    esac
}

# Sets listing as devices_from_nm does, from the kernel, when NetworkManager
# does not answer: one ip -d call, a line per link whose fields are split
# by backslashes, the first holding "N: NAME[@PEER]: <FLAGS> ... [master M] ...", the second the link
# type ("link/ether ..."), the third, if the link has one, its kind. The
# kernel cannot tell which devices NetworkManager would leave alone: the
# kinds decide, and the ports of a bridge or bond (a container's host-side
# veth among them) are left to their master, which is what carries the
# address. Sets kind too, through kernel_kind.
devices_from_kernel() {
    listing=''
    bounded_read_into "$DATA/.devices" ip -d -o link show || return 0
    while IFS= read -r _devices_from_kernel_line; do
        _devices_from_kernel_first=${_devices_from_kernel_line%%\\*}
        case " $_devices_from_kernel_first " in
            *" master "*) continue ;;
        esac
        _devices_from_kernel_name=${_devices_from_kernel_first#*: }
        _devices_from_kernel_name=${_devices_from_kernel_name%%: *}
        _devices_from_kernel_name=${_devices_from_kernel_name%%@*}
        _devices_from_kernel_rest=${_devices_from_kernel_line#"$_devices_from_kernel_first"}
        _devices_from_kernel_rest=${_devices_from_kernel_rest#\\}
        _devices_from_kernel_link=${_devices_from_kernel_rest%%\\*}
        _devices_from_kernel_link=${_devices_from_kernel_link#"${_devices_from_kernel_link%%[! ]*}"}
        _devices_from_kernel_link=${_devices_from_kernel_link%% *}
        _devices_from_kernel_kind=''
        case $_devices_from_kernel_rest in
            *\\*)
                _devices_from_kernel_kind=${_devices_from_kernel_rest#*\\}
                _devices_from_kernel_kind=${_devices_from_kernel_kind#"${_devices_from_kernel_kind%%[! ]*}"}
                _devices_from_kernel_kind=${_devices_from_kernel_kind%%[ \\]*}
                ;;
        esac
        helper_link_kind "$_devices_from_kernel_kind" && continue
        kernel_kind "$_devices_from_kernel_kind" "${_devices_from_kernel_link#link/}" "$_devices_from_kernel_name"
        listed_kind "$kind" && add_to_listing "$_devices_from_kernel_name" "$kind"
    done <"$DATA/.devices"
}

devices_from_nm
list_status=$?
if [ "$list_status" -ne 0 ]; then
    read_command_error
    say_why "notice: the list comes from the kernel: NetworkManager gave no answer (status $list_status${command_error:+: $command_error})"
    devices_from_kernel
fi
lines=''
while [ -n "$listing" ]; do
    entry=${listing%%"$NL"*}
    listing=${listing#*"$NL"}
    valid_device_name "${entry%%"$TAB"*}" || continue
    type_label "${entry#*"$TAB"}"
    lines="$lines${entry%%"$TAB"*} - $type_text$CR$NL"
done
empty_file "$DATA/$ADAPTER_LIST_FILE"
printf '%s' "$lines" >>"$DATA/$ADAPTER_LIST_FILE"
