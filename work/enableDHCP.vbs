# shellcheck shell=sh
# Switches the chosen adapter's profile to automatic addressing (manual
# addresses, gateway and DNS servers cleared) and applies it; writes "成功" to
# data/enableDHCP.dat when NetworkManager accepted it. The lease itself
# arrives later: the tool polls the configuration for it. The static settings
# are kept in data/staticBeforeDHCP.dat first, so that enableStatic.vbs can
# put them back when no lease comes. A wired adapter without a profile is
# given one of its own name.
# shellcheck source=adapter_common.sh
. ./adapter_common.sh

write_result enableDHCP.dat "$RESULT_FAILURE"

selected_device || exit 1
ask_permissions
read_settled_device_facts "$device"
facts_status=$?
change_bounds
[ "$facts_status" -eq 0 ] || exit 1
rm -f "$DATA/$STATIC_BEFORE_DHCP"
if [ -n "$dev_address" ] && [ "$dev_dhcp" != yes ] && valid_uuid "$dev_uuid"; then
    write_lines "$STATIC_BEFORE_DHCP" "$device" "$dev_uuid" "$dev_address" "$dev_gateway" "$dev_dns" || exit 1
fi

uuid=$dev_uuid
if [ -z "$uuid" ] && [ "$dev_type" = ethernet ]; then
    # nmcli says: Connection 'NAME' (UUID) successfully added.
    empty_file "$DATA/.added"
    profile_change nmcli connection add type ethernet ifname "$device" con-name "$device" \
        autoconnect yes ipv4.method auto >>"$DATA/.added" 2>/dev/null || exit 1
    IFS= read -r added <"$DATA/.added" || [ -n "$added" ] || exit 1
    uuid=${added##*(}
    uuid=${uuid%%)*}
fi
valid_uuid "$uuid" || exit 1

profile_change nmcli connection modify "$uuid" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns "" \
    >/dev/null 2>&1 || exit 1
# Activation without waiting: the lease may take its time.
apply_profile "$device" "$uuid" 0 || exit 1

write_result enableDHCP.dat "$RESULT_SUCCESS"
