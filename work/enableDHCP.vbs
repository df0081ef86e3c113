# shellcheck shell=sh
# Switches the chosen adapter's profile to automatic addressing (manual
# addresses, gateway and DNS servers cleared) and applies it; writes "成功" to
# data/enableDHCP.dat when NetworkManager accepted it. The lease itself
# arrives later: the tool polls the configuration for it. The static settings
# are kept in data/staticBeforeDHCP.dat first, so that enableStatic.vbs can
# put them back when no lease comes. A wired adapter without a profile is
# given one of its own name.
SCRIPT_NAME=enableDHCP.vbs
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

# NetworkManager's state of a device that runs its profile ("100 (connected)").
DEVICE_ACTIVATED=100

write_result enableDHCP.dat "$RESULT_FAILURE"

# Succeeds when the device runs its profile on a lease already, as after a
# static change that failed before it reached the device: the restore then
# changes nothing, and asks polkit (and the person) for nothing.
already_automatic() {
    [ "$dev_profile_method" = auto ] && [ -z "$dev_profile_addresses" ] && [ -n "$dev_lease" ] &&
        valid_uuid "$dev_uuid" || return 1
    case $dev_state in
        "$DEVICE_ACTIVATED "*) return 0 ;;
    esac
    return 1
}

require_selected_device
ask_permissions
read_settled_device_facts "$device"
facts_status=$?
change_bounds
require_managed_device "$device" "$facts_status"
# Only a device that is static now has settings to keep; on one that is
# automatic already (a second switch, the restore after a failed static
# change) the file kept at the first switch is the way back, and stays.
if [ "$dev_profile_method" = manual ] && [ -n "$dev_profile_addresses" ] && valid_uuid "$dev_uuid"; then
    keep_static_settings "$device" "$dev_uuid" "$dev_profile_addresses" "$dev_gateway" "$dev_dns" ||
        fail "cannot write data/$STATIC_BEFORE_DHCP, which puts the static settings back without a lease"
fi

if already_automatic; then
    write_result enableDHCP.dat "$RESULT_SUCCESS"
    exit 0
fi

uuid=$dev_uuid
added_profile=no
if [ -z "$uuid" ] && [ "$dev_type" = ethernet ]; then
    # nmcli says: Connection 'NAME' (UUID) successfully added.
    empty_file "$DATA/.added"
    profile_change nmcli connection add type ethernet ifname "$device" con-name "$device" \
        autoconnect yes ipv4.method auto >>"$DATA/.added" ||
        command_failed "connection add for $device" "$?" "$modify_bound"
    added=''
    IFS= read -r added <"$DATA/.added" || :
    uuid=${added##*(}
    uuid=${uuid%%)*}
    quote_value "$added"
    valid_uuid "$uuid" || fail "connection add for $device named no profile: $quoted"
    added_profile=yes
fi
valid_uuid "$uuid" || fail "$device runs no profile, and only a wired device is given one of its own"

hold_change_signals
# A profile just added is automatic already, with nothing manual to clear.
# Changing it again would only have polkit ask the person once more: it
# keeps an answer for the process that asked, and each nmcli is another.
if [ "$added_profile" = no ]; then
    profile_change nmcli connection modify "$uuid" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns "" \
        >/dev/null || command_failed "connection modify of $uuid" "$?" "$modify_bound"
fi
# Activation without waiting: the lease may take its time.
apply_profile "$device" "$uuid" 0
release_change_signals

write_result enableDHCP.dat "$RESULT_SUCCESS"
