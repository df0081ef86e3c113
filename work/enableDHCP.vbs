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

write_result "$DHCP_RESULT_FILE" "$RESULT_FAILURE"

# Succeeds when the device runs its profile on a lease already, as after a
# static change that failed before it reached the device: the restore then
# changes nothing, and asks polkit (and the person) for nothing.
already_automatic() {
    [ "$dev_profile_method" = auto ] && [ -z "$dev_profile_addresses" ] && [ -n "$dev_lease" ] &&
        valid_uuid "$dev_uuid" && device_state_is "$DEVICE_ACTIVATED"
}

require_selected_device
ask_permissions
read_settled_device_facts "$device"
facts_status=$?
change_bounds
require_managed_device "$device" "$facts_status"
# Only a device that is static now has settings to keep, its profile's own
# (its gateway or none, its DNS servers with their names); on one that is
# automatic already (a second switch, the restore after a failed static
# change) the file kept at the first switch is the way back, and stays.
if [ "$dev_profile_method" = manual ] && [ -n "$dev_profile_addresses" ] && valid_uuid "$dev_uuid"; then
    keep_static_settings "$device" "$dev_uuid" "$dev_profile_addresses" "$dev_profile_gateway" "$dev_profile_dns" ||
        fail "cannot write data/$STATIC_BEFORE_DHCP, which puts the static settings back without a lease"
fi

if already_automatic; then
    write_result "$DHCP_RESULT_FILE" "$RESULT_SUCCESS"
    exit 0
fi

# Activation without waiting: the lease may take its time.
hold_change_signals
if [ -z "$dev_uuid" ] && [ "$dev_type" = ethernet ]; then
    # Added automatic from the start, with nothing manual to clear.
    make_change 0 add-automatic "$device"
else
    valid_uuid "$dev_uuid" || fail "$device runs no profile, and only a wired device is given one of its own"
    make_change 0 automatic "$device" "$dev_uuid"
fi
release_change_signals

write_result "$DHCP_RESULT_FILE" "$RESULT_SUCCESS"
