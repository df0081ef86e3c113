# Sets the address in data/staticIPAddress.dat as the chosen adapter's static
# IPv4 address, keeping its prefix, gateway and DNS servers, and writes
# "成功" to data/enableStatic.dat only when the kernel shows the address on
# the device. An address that another host on the link answers for is
# refused before anything changes.
. ./adapter_common.sh

write_result enableStatic.dat "$RESULT_FAILURE"

# The address as the tool reads it: the first line, dots as separators, the
# four tokens decimal octets. Anything the tool's own reading would
# treat differently (quotes, commas, other characters) is refused.
requested_address() {
    address=
    first_line staticIPAddress.dat || return 1
    text=$line
    case $text in
        *[!0-9.\ ]*) return 1 ;;
    esac
    old_ifs=$IFS
    IFS='. '
    set -- $text
    IFS=$old_ifs
    # A fifth token would be ignored by the tool's reading; here it means the
    # file is not what the tool wrote, so nothing is changed.
    [ "$#" -eq 4 ] || return 1
    octet_value "$1" && a=$octet || return 1
    octet_value "$2" && b=$octet || return 1
    octet_value "$3" && c=$octet || return 1
    octet_value "$4" && d=$octet || return 1
    [ "$a" -ge 1 ] && [ "$a" -le 223 ] && [ "$a" -ne 127 ] || return 1
    address=$a.$b.$c.$d
}

# A host part of all zeros or all ones names the network or its broadcast
# address; no host can use it (except on point-to-point prefixes /31, /32).
host_part_usable() {
    [ "$2" -ge 31 ] && return 0
    old_ifs=$IFS
    IFS=.
    set -- $1 "$2"
    IFS=$old_ifs
    value=$((($1 << 24) | ($2 << 16) | ($3 << 8) | $4))
    host_mask=$(((1 << (32 - $5)) - 1))
    host=$((value & host_mask))
    [ "$host" -ne 0 ] && [ "$host" -ne "$host_mask" ]
}

# Waits up to a second for the address to show on the device.
kernel_shows() {
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        case " $(ip -o -4 addr show dev "$1" 2>/dev/null) " in
            *" inet $2/"*) return 0 ;;
        esac
        sleep 0.1
    done
    return 1
}

selected_device || exit 1
requested_address || exit 1

# The probe runs while NetworkManager is asked for the current settings.
probe_pid=
if command -v arping >/dev/null 2>&1; then
    arping -q -0 -c 2 -C 1 -W 0.1 -w 0.2 -i "$device" "$address" >/dev/null 2>&1 &
    probe_pid=$!
fi
read_device_facts "$device"
facts_status=$?
if [ -n "$probe_pid" ] && wait "$probe_pid"; then
    # Someone answered: the address is taken.
    exit 1
fi
[ "$facts_status" -eq 0 ] || exit 1
valid_uuid "$dev_uuid" || exit 1

prefix=${dev_address#*/}
case $prefix in
    "" | *[!0-9]*) exit 1 ;;
esac
[ "$prefix" -ge 1 ] && [ "$prefix" -le 32 ] || exit 1
host_part_usable "$address" "$prefix" || exit 1

dns_servers=
for server in $dev_dns; do
    dns_servers=${dns_servers:+$dns_servers,}$server
done

nmcli connection modify "$dev_uuid" ipv4.method manual ipv4.addresses "$address/$prefix" \
    ipv4.gateway "$dev_gateway" ipv4.dns "$dns_servers" >/dev/null 2>&1 || exit 1
apply_profile "$device" "$dev_uuid" || exit 1
kernel_shows "$device" "$address" || exit 1

write_result enableStatic.dat "$RESULT_SUCCESS"
