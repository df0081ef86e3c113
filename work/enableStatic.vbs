# shellcheck shell=sh
# Sets the address in data/staticIPAddress.dat as the chosen adapter's static
# IPv4 address in place of the one the view shows, keeping its prefix and
# the rest of the profile, its method among it (from a lease: the lease's
# gateway, and its DNS servers after the profile's own), and writes "成功"
# to data/enableStatic.dat only when NetworkManager shows the address on
# the device, as the tool's next read of the configuration will. An
# address that another host on the link holds is refused before anything
# changes. The address the adapter had before a switch to automatic
# addressing is put back with the settings it had then; an address the
# tool puts back goes only into the profile it was read from.
SCRIPT_NAME=enableStatic.vbs
# shellcheck source=script_common.sh
. ./script_common.sh
# shellcheck source=exchange_values.sh
. ./exchange_values.sh
# shellcheck source=nm_facts.sh
. ./nm_facts.sh
# shellcheck source=nm_changes.sh
. ./nm_changes.sh
# shellcheck source=static_settings.sh
. ./static_settings.sh

# Unicast addresses of classes A to C: the first octet at most 223 (224 and
# above are multicast and reserved), and not the loopback network.
LAST_UNICAST_FIRST_OCTET=223
LOOPBACK_FIRST_OCTET=127

# Hundredths of a second a change waits, in all, for NetworkManager to show
# its address; the reads stop after ADDRESS_READS even without a clock.
ADDRESS_WAIT_CS=200
ADDRESS_READS=40

write_result "$STATIC_RESULT_FILE" "$RESULT_FAILURE"

# Sets requested to the address as the tool reads it: the first line, dots
# as separators, the four tokens decimal octets. Anything the tool's own
# reading would treat differently (quotes, commas, other characters) fails.
# Sets line (first_line), ipv4 and octet too.
requested_address() {
    requested=
    first_line "$STATIC_ADDRESS_FILE" || return 1
    case $line in
        *[!0-9.\ ]*) return 1 ;;
    esac
    _requested_address_ifs=$IFS
    IFS='. '
    # shellcheck disable=SC2086
    set -- $line
    IFS=$_requested_address_ifs
    # A fifth token would be ignored by the tool's reading; here it means the
    # file is not what the tool wrote, so nothing is changed.
    [ "$#" -eq 4 ] || return 1
    ipv4_address "$1.$2.$3.$4" || return 1
    _requested_address_first=${ipv4%%.*}
    [ "$_requested_address_first" -ge 1 ] && [ "$_requested_address_first" -le "$LAST_UNICAST_FIRST_OCTET" ] &&
        [ "$_requested_address_first" -ne "$LOOPBACK_FIRST_OCTET" ] || return 1
    requested=$ipv4
}

# Sets restore_uuid to the profile the address was read from when the tool
# puts an address back: it copies data/ipAddress.dat, whose second line
# names the profile (networkAdapterConfiguration.vbs); empty for an address
# the person chose, a line of its own, and where the second line is
# anything but a profile's UUID (the tool's copy is taken as it is).
restored_profile() {
    restore_uuid=''
    _restored_profile_uuid=''
    {
        IFS= read -r _restored_profile_address &&
            { IFS= read -r _restored_profile_uuid || [ -n "$_restored_profile_uuid" ]; }
    } <"$DATA/$STATIC_ADDRESS_FILE" || return 0
    _restored_profile_uuid=${_restored_profile_uuid%"$CR"}
    ! valid_uuid "$_restored_profile_uuid" || restore_uuid=$_restored_profile_uuid
}

# A host part of all zeros or all ones names the network or its broadcast
# address; no host can use it (except on point-to-point prefixes /31, /32).
host_part_usable() {
    [ "$2" -ge 31 ] && return 0
    _host_part_usable_ifs=$IFS
    IFS=.
    # shellcheck disable=SC2086
    set -- $1 "$2"
    IFS=$_host_part_usable_ifs
    _host_part_usable_value=$((($1 << 24) | ($2 << 16) | ($3 << 8) | $4))
    _host_part_usable_mask=$(((1 << (32 - $5)) - 1))
    _host_part_usable_host=$((_host_part_usable_value & _host_part_usable_mask))
    [ "$_host_part_usable_host" -ne 0 ] && [ "$_host_part_usable_host" -ne "$_host_part_usable_mask" ]
}

# Succeeds when the device already runs the profile's addresses, the first
# of them ADDRESS, as its static ones, as after a failed change that never
# reached it: the restore then changes nothing, and asks polkit (and the
# person) for nothing.
already_static() {
    profile_sets_addresses && [ "${dev_profile_addresses%%/*}" = "$1" ] || return 1
    for _already_static_entry in $dev_profile_addresses; do
        case " $dev_addresses " in
            *" $_already_static_entry "*) ;;
            *) return 1 ;;
        esac
    done
}

# Waits, for about two seconds, for NetworkManager to show the address on
# the device. It shows what it reads back from the kernel, and
# NetworkManager 1.52 does so only a while after reapply has returned (it
# first probes the link for another holder of the address, then its view
# follows the kernel's; docs/how-it-works.md): the success word waits for
# the view that the next refresh reads. Each read is bounded by the time
# left; a read that failed ends the wait. Fails with STILL_CHANGING when
# the address did not show, with the read's status when a read failed.
# Sets the dev_* facts, deadline_cs, now_cs and left_bound.
address_shown() {
    read_facts_until "$1" "$ADDRESS_WAIT_CS" "$ADDRESS_READS" address_in_view "$2"
}

# Succeeds when ADDRESS is among the dev_addresses read.
address_in_view() {
    case " $dev_addresses " in
        *" $1/"*) return 0 ;;
    esac
    return 1
}

require_selected_device
if ! requested_address; then
    quote_value "$line"
    fail "data/$STATIC_ADDRESS_FILE holds $quoted, not a unicast IPv4 address as the tool writes it"
fi
restored_profile

# The probe (about 200 ms) runs while NetworkManager is asked for the current
# settings and for what polkit would ask about. It needs no privilege; one
# that cannot be sent (status 2) decides nothing, and NetworkManager's own
# checks still apply. It names the holder's hardware address when it has it.
empty_file "$DATA/.probe"
bounded_read ./address_probe "$requested" "$device" >>"$DATA/.probe" 2>/dev/null &
probe_pid=$!
ask_permissions
read_settled_device_facts "$device"
facts_status=$?
wait "$probe_pid" 2>/dev/null
probe_status=$?
change_bounds
# 1: another host answered for the address.
if [ "$probe_status" -eq 1 ]; then
    holder=''
    IFS= read -r holder <"$DATA/.probe" || :
    fail "$requested is held by another host on $device${holder:+ ($holder)}"
fi
require_managed_device "$device" "$facts_status"

# An address the tool puts back belongs to the profile it was read from: a
# device that has moved to another (another network) keeps what it runs.
if [ -n "$restore_uuid" ] && [ -n "$dev_uuid" ] && [ "$dev_uuid" != "$restore_uuid" ]; then
    quote_value "$dev_connection"
    fail "$requested was to go back into profile $restore_uuid, and $device runs $quoted ($dev_uuid) now: nothing was changed"
fi

# The settings kept at a switch to automatic addressing are the way back
# when they are this address's and this profile's, the one the device runs
# (or, where it runs none, the one they name): they never go into another
# network's profile. Otherwise the change replaces the one address the view
# shows (read_shown_address) in the profile the device runs, and nothing
# else; a profile on a lease becomes manual with the lease's gateway, and
# its own DNS servers followed by the lease's.
saved=no
if saved_static_settings "$device" "$requested"; then
    if [ -n "$restore_uuid" ] && [ "$restore_uuid" != "$saved_uuid" ]; then
        say_why "data/$STATIC_BEFORE_DHCP holds the settings of profile $saved_uuid, not of $restore_uuid the address was read from: not used"
    elif [ -z "$dev_uuid" ] || [ "$dev_uuid" = "$saved_uuid" ]; then
        saved=yes
    else
        say_why "data/$STATIC_BEFORE_DHCP holds the settings of profile $saved_uuid, not of $dev_uuid that $device runs: not used"
    fi
fi
if [ "$saved" = yes ]; then
    uuid=$saved_uuid
    prefix=$saved_prefix
    addresses=$saved_addresses
    gateway=$saved_gateway
    dns=$saved_dns
else
    uuid=$dev_uuid
    read_shown_address
    prefix=${shown_address#*/}
    replaced_address=''
    ! profile_sets_addresses || replaced_address=${shown_address%/*}
    addresses=$requested/$prefix
    gateway=$dev_gateway
    dns=$dev_lease_dns
fi
valid_uuid "$uuid" || fail "$device runs no profile to set the address in"
valid_prefix "$prefix" || fail "$device has no IPv4 address whose prefix the new one could keep"
host_part_usable "$requested" "$prefix" || fail "$requested is the network or broadcast address of its /$prefix"

# After a switch to automatic addressing that was refused or failed before
# it reached the device, the device still runs the settings kept for the way
# back: nothing to change, and nobody to ask.
if [ "$dev_uuid" = "$uuid" ] && already_static "$requested"; then
    write_result "$STATIC_RESULT_FILE" "$RESULT_SUCCESS"
    exit 0
fi

dns_servers=
for server in $dns; do
    dns_servers=${dns_servers:+$dns_servers,}$server
done

hold_change_signals
if [ "$saved" = yes ]; then
    make_change "$ACTIVATION_WAIT" static "$device" "$uuid" "$addresses" "$gateway" "$dns_servers" "$saved_method"
else
    make_change "$ACTIVATION_WAIT" address "$device" "$uuid" "$addresses" "$replaced_address" "$gateway" "$dns_servers"
fi
release_change_signals
address_shown "$device" "$requested"
shown_status=$?
case $shown_status in
    0) ;;
    "$STILL_CHANGING") fail "NetworkManager did not show $requested on $device within 2 s (state ${dev_state:-unknown}, addresses ${dev_addresses:-none})" ;;
    *) command_failed "reading $device while $requested was to show" "$shown_status" "$READ_BOUND" ;;
esac

remove_file "$DATA/$STATIC_BEFORE_DHCP"
write_result "$STATIC_RESULT_FILE" "$RESULT_SUCCESS"
