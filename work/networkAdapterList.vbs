# Writes data/networkAdapterList.dat: one line per adapter a person can set an
# address on, ordered by interface name. A line is "NAME - TYPE" and nothing
# that changes while the adapter stays (its state, addresses, the network it
# is joined to), so that the list text stays the same from run to run.
. ./adapter_common.sh

# Which devices are listed, in one place: those NetworkManager manages
# itself, of a kind that takes an IPv4 profile. Devices that other software
# creates and drives (veth pairs and bridges of containers, tun/tap and
# WireGuard devices of VPNs, Wi-Fi P2P, loopback) are left unmanaged by
# NetworkManager or driven externally, and their kinds are not listed either.
listed_kind() {
    case $1 in
        ethernet | wifi | bond | bridge | vlan | team | infiniband) return 0 ;;
    esac
    return 1
}

listed_state() {
    case $1 in
        10\ * | *external*) return 1 ;;
    esac
    return 0
}

# Adds "name<TAB>type" to listing, which is kept in the order of the names
# (byte by byte): a handful of devices, sorted without starting a process.
add_to_listing() {
    _add_to_listing_before=
    _add_to_listing_rest=$listing
    while [ -n "$_add_to_listing_rest" ]; do
        _add_to_listing_line=${_add_to_listing_rest%%"$NL"*}
        [ "${_add_to_listing_line%%"$TAB"*}" \> "$1" ] && break
        _add_to_listing_before=$_add_to_listing_before$_add_to_listing_line$NL
        _add_to_listing_rest=${_add_to_listing_rest#*"$NL"}
    done
    listing=$_add_to_listing_before$1$TAB$2$NL$_add_to_listing_rest
}

# Sets listing to the listed devices from one nmcli call; fails when
# NetworkManager gives no answer. The answer goes through a scratch file,
# which costs no fork, unlike a command substitution.
devices_from_nm() {
    listing=
    bounded_read nmcli -t -f GENERAL.DEVICE,GENERAL.TYPE,GENERAL.STATE device show >"$DATA/.devices" 2>/dev/null ||
        return 1
    _devices_from_nm_name= _devices_from_nm_type=
    while IFS= read -r _devices_from_nm_line; do
        _devices_from_nm_value=${_devices_from_nm_line#*:}
        case ${_devices_from_nm_line%%:*} in
            GENERAL.DEVICE) _devices_from_nm_name=$_devices_from_nm_value ;;
            GENERAL.TYPE) _devices_from_nm_type=$_devices_from_nm_value ;;
            GENERAL.STATE)
                if listed_kind "$_devices_from_nm_type" && listed_state "$_devices_from_nm_value"; then
                    add_to_listing "$_devices_from_nm_name" "$_devices_from_nm_type"
                fi
                ;;
        esac
    done <"$DATA/.devices"
}

# Sets kind to the device type NetworkManager would report for a kernel
# device, from sysfs: the kernel names bridges, bonds, VLANs and Wi-Fi;
# anything else with a link-layer address counts as ethernet.
kernel_kind() {
    kind=ethernet
    _kernel_kind_path=/sys/class/net/$1
    _kernel_kind_type=
    [ -r "$_kernel_kind_path/type" ] && read -r _kernel_kind_type <"$_kernel_kind_path/type"
    _kernel_kind_devtype=
    if [ -r "$_kernel_kind_path/uevent" ]; then
        while IFS='=' read -r _kernel_kind_key _kernel_kind_value; do
            [ "$_kernel_kind_key" = DEVTYPE ] && _kernel_kind_devtype=$_kernel_kind_value
        done <"$_kernel_kind_path/uevent"
    fi
    if [ "$_kernel_kind_type" = "$ARPHRD_LOOPBACK" ]; then
        kind=loopback
    elif [ -e "$_kernel_kind_path/tun_flags" ]; then
        kind=tun
    elif [ -d "$_kernel_kind_path/wireless" ] || [ -d "$_kernel_kind_path/phy80211" ]; then
        kind=wifi
    elif [ -d "$_kernel_kind_path/bridge" ]; then
        kind=bridge
    elif [ -d "$_kernel_kind_path/bonding" ]; then
        kind=bond
    elif [ -n "$_kernel_kind_devtype" ]; then
        # vlan, wireguard, team, ...: the kernel's word is NetworkManager's.
        kind=$_kernel_kind_devtype
    fi
}

# The same from the kernel, when NetworkManager does not answer. The kernel
# cannot tell which devices NetworkManager would leave alone, so only the
# kinds decide here.
devices_from_kernel() {
    listing=
    set +f
    for _devices_from_kernel_path in /sys/class/net/*; do
        set -f
        [ -e "$_devices_from_kernel_path" ] || continue
        _devices_from_kernel_name=${_devices_from_kernel_path##*/}
        kernel_kind "$_devices_from_kernel_name"
        listed_kind "$kind" && add_to_listing "$_devices_from_kernel_name" "$kind"
    done
    set -f
}

devices_from_nm || devices_from_kernel
lines=
while [ -n "$listing" ]; do
    entry=${listing%%"$NL"*}
    listing=${listing#*"$NL"}
    valid_device_name "${entry%%"$TAB"*}" || continue
    type_label "${entry#*"$TAB"}"
    lines="$lines${entry%%"$TAB"*} - $type_text$CR$NL"
done
printf '%s' "$lines" >"$DATA/networkAdapterList.dat"
