# shellcheck shell=sh
# Switches the chosen adapter's profile to automatic addressing (manual
# addresses and gateway cleared, and its DNS servers where the lease will
# give some; what it takes from a lease stays as it says) and applies it;
# writes "成功" to data/enableDHCP.dat when NetworkManager accepted it. The
# lease itself arrives later: the tool polls the configuration for it. The
# static settings are kept in data/staticBeforeDHCP.dat first, so that
# enableStatic.vbs can put them back when no lease comes. An adapter that
# runs no profile has the one NetworkManager would bring up on it switched;
# a wired adapter without any is given one of its own name.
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
# (its addresses with their labels, its gateway or none, its DNS servers as
# written, its method); on one that is automatic already (a second switch,
# the restore after a failed static change) the file kept at the first
# switch is the way back, and stays.
if profile_sets_addresses && [ -n "$dev_profile_addresses" ] && valid_uuid "$dev_profile_uuid"; then
    keep_static_settings "$device" "$dev_profile_uuid" "$dev_profile_labeled" "$dev_profile_gateway" \
        "$dev_profile_dns" "$dev_profile_method" ||
        fail "cannot write data/$STATIC_BEFORE_DHCP, which puts the static settings back without a lease"
fi

if already_automatic; then
    write_result "$DHCP_RESULT_FILE" "$RESULT_SUCCESS"
    exit 0
fi

# Activation without waiting: the lease may take its time. A device that
# runs no profile has the one NetworkManager would bring up on it switched
# (the reader's PROFILE lines are that one's then).
hold_change_signals
if [ -z "$dev_uuid" ] && [ -z "$dev_profile_uuid" ] && [ "$dev_type" = ethernet ]; then
    # Added automatic from the start, with nothing manual to clear.
    make_change 0 add-automatic "$device"
else
    valid_uuid "$dev_profile_uuid" ||
        fail "$device has no profile, and only a wired device is given one of its own"
    make_change 0 automatic "$device" "$dev_profile_uuid"
fi
release_change_signals

write_result "$DHCP_RESULT_FILE" "$RESULT_SUCCESS"
