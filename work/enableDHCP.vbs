# Switches the chosen adapter's profile to automatic addressing (manual
# addresses, gateway and DNS servers cleared) and applies it; writes "成功" to
# data/enableDHCP.dat when NetworkManager accepted it. The lease itself
# arrives later: the tool polls the configuration for it.
. ./adapter_common.sh

write_result enableDHCP.dat "$RESULT_FAILURE"

selected_device || exit 1
uuid=$(nmcli -g GENERAL.CON-UUID device show "$device" 2>/dev/null) || exit 1
valid_uuid "$uuid" || exit 1

nmcli connection modify "$uuid" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns "" \
    >/dev/null 2>&1 || exit 1
# Activation without waiting: the lease may take its time.
apply_profile "$device" "$uuid" 0 || exit 1

write_result enableDHCP.dat "$RESULT_SUCCESS"
