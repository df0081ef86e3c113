# shellcheck shell=sh
# Writes the chosen adapter's configuration: ipAddress.dat (the address, and
# on a second line the profile it was read from, so that an address the
# tool puts back goes back into that profile), subnetMask.dat, gateway.dat,
# primaryDNS.dat, dhcpEnabled.dat, leaseComplete.dat and a readable
# description in networkAdapterConfiguration.dat. One read of
# NetworkManager in the usual case; the kernel answers when NetworkManager
# does not.
SCRIPT_NAME=networkAdapterConfiguration.vbs
# shellcheck source=script_common.sh
. ./script_common.sh
# shellcheck source=exchange_values.sh
. ./exchange_values.sh
# shellcheck source=nm_facts.sh
. ./nm_facts.sh

# Writes the six value files from ADDRESS/PREFIX (or nothing), GATEWAY, the
# blank-separated DNS servers, the DHCP word, the lease word and the UUID of
# the profile the address is read from (or nothing). No address is 0.0.0.0
# with an empty mask. Sets mask too, through prefix_to_mask.
write_configuration() {
    if [ -z "$1" ]; then
        write_lines "$IP_ADDRESS_FILE" 0.0.0.0
        write_lines "$SUBNET_MASK_FILE"
    elif [ -n "$6" ]; then
        write_lines "$IP_ADDRESS_FILE" "${1%/*}" "$6"
    else
        write_lines "$IP_ADDRESS_FILE" "${1%/*}"
    fi
    if [ -n "$1" ]; then
        prefix_to_mask "${1#*/}"
        write_lines "$SUBNET_MASK_FILE" "$mask"
    fi
    write_lines "$GATEWAY_FILE" "$2"
    write_lines "$PRIMARY_DNS_FILE" "${3%% *}"
    write_lines "$DHCP_ENABLED_FILE" "$4"
    write_lines "$LEASE_COMPLETE_FILE" "$5"
}

# Writes empty values and a description saying why.
write_unknown() {
    write_configuration "" "" "" "$DHCP_OFF" "" ""
    write_lines "$CONFIGURATION_FILE" "$1"
}

# Sets kernel_address (address/prefix) and kernel_dynamic (yes/no) for a
# device: its first address, and whether the kernel says that one is
# dynamic (a lease's).
read_kernel_facts() {
    kernel_address='' kernel_dynamic=no
    bounded_read_into "$DATA/.kernel" ip -o -4 addr show dev "$1" || :
    while IFS= read -r _read_kernel_facts_line && [ -z "$kernel_address" ]; do
        # The line's words, split where ip puts blanks (no glob: set -f).
        # shellcheck disable=SC2086
        set -- $_read_kernel_facts_line
        while [ "$#" -gt 0 ]; do
            case $1 in
                inet) kernel_address=${2:-} ;;
                dynamic) kernel_dynamic=yes ;;
            esac
            shift
        done
    done <"$DATA/.kernel"
}

# Sets kernel_gateway to the device's default route, if it has one.
read_kernel_gateway() {
    kernel_gateway=''
    bounded_read_into "$DATA/.kernel" ip -4 route show default dev "$1" || :
    _read_kernel_gateway_line=''
    IFS= read -r _read_kernel_gateway_line <"$DATA/.kernel" || :
    # shellcheck disable=SC2086
    set -- $_read_kernel_gateway_line
    [ "${1:-}" = default ] && [ "${2:-}" = via ] && kernel_gateway=${3:-}
}

# Sets resolver to the first name server of /etc/resolv.conf, if it is an
# IPv4 address (and ipv4 and octet on the way).
read_resolver() {
    resolver=''
    [ -r /etc/resolv.conf ] || return 0
    while read -r _read_resolver_key _read_resolver_value _; do
        if [ "$_read_resolver_key" = nameserver ]; then
            ipv4_address "$_read_resolver_value" && resolver=$ipv4
            return 0
        fi
    done </etc/resolv.conf
}

# Writes the configuration files for device DEVICE from the kernel alone
# (no DNS per device and no profile to change), the description ending with
# WHY. Sets kernel_address, kernel_dynamic, kernel_gateway, resolver, mask,
# ipv4 and octet on the way.
configuration_from_kernel() {
    read_kernel_facts "$1"
    read_kernel_gateway "$1"
    read_resolver
    _configuration_from_kernel_dhcp=$DHCP_OFF
    _configuration_from_kernel_source="固定"
    if [ "$kernel_dynamic" = yes ]; then
        _configuration_from_kernel_dhcp=$DHCP_ON
        _configuration_from_kernel_source="自動 (DHCP)"
    fi
    _configuration_from_kernel_hwaddr=''
    [ -r "/sys/class/net/$1/address" ] && read -r _configuration_from_kernel_hwaddr <"/sys/class/net/$1/address"
    write_configuration "$kernel_address" "$kernel_gateway" "$resolver" "$_configuration_from_kernel_dhcp" "" ""
    write_lines "$CONFIGURATION_FILE" \
        "デバイス: $1" \
        "MACアドレス: ${_configuration_from_kernel_hwaddr:-なし}" \
        "IPv4アドレス: ${kernel_address:-なし}" \
        "デフォルトゲートウェイ: ${kernel_gateway:-なし}" \
        "DNSサーバー: ${resolver:-なし}" \
        "アドレスの取得: $_configuration_from_kernel_source" \
        "$2"
}

# Whether the device gets its address automatically: a DHCP lease says so at
# once; a device with a static address is static; only a device with neither
# needs its profile's method.
automatic_addressing() {
    [ "$dev_dhcp" = yes ] && return 0
    [ -n "$dev_address" ] && return 1
    [ "$dev_profile_method" = auto ]
}

# Succeeds when the device runs a DHCP lease with all its profile takes
# from one: the lease's address shown, a gateway unless the profile never
# takes the default route, and DNS servers unless it ignores the lease's
# and has none of its own (those it has show in their place).
lease_complete() {
    [ -n "$dev_lease" ] && device_facts_settled || return 1
    [ "$dev_profile_never_default" = yes ] || [ -n "$dev_gateway" ] || return 1
    [ -n "$dev_dns" ] || { [ "$dev_profile_ignore_auto_dns" = yes ] && [ -z "$dev_profile_dns" ]; }
}

# Writes the configuration files for DEVICE from NetworkManager's facts
# (read_settled_device_facts), the description naming the profile, the
# network joined and a change cut short. Sets shown_address, others_text,
# not_running, still_running, type_text, state_text and mask on the way.
configuration_from_nm() {
    _configuration_from_nm_device=$1
    _configuration_from_nm_dhcp=$DHCP_OFF
    _configuration_from_nm_source="固定"
    if automatic_addressing; then
        _configuration_from_nm_dhcp=$DHCP_ON
        _configuration_from_nm_source="自動 (DHCP)"
    fi
    [ -z "$dev_connection" ] && [ -z "$dev_profile_uuid" ] && _configuration_from_nm_source="プロファイルなし"
    _configuration_from_nm_lease=''
    ! lease_complete || _configuration_from_nm_lease=$LEASE_COMPLETE
    read_shown_address
    write_configuration "$shown_address" "$dev_gateway" "$dev_dns" "$_configuration_from_nm_dhcp" \
        "$_configuration_from_nm_lease" "${dev_profile_uuid:-$dev_uuid}"
    type_label "$dev_type"
    state_label "$dev_state"
    _configuration_from_nm_dns=''
    for _configuration_from_nm_server in $dev_dns; do
        _configuration_from_nm_dns=${_configuration_from_nm_dns:+$_configuration_from_nm_dns, }$_configuration_from_nm_server
    done
    _configuration_from_nm_hardware=$dev_vendor
    [ -n "$dev_product" ] && _configuration_from_nm_hardware=${_configuration_from_nm_hardware:+$_configuration_from_nm_hardware }$dev_product
    set -- \
        "デバイス: $1" \
        "種類: $type_text"
    [ -n "$_configuration_from_nm_hardware" ] && set -- "$@" "製品: $_configuration_from_nm_hardware"
    set -- "$@" "接続: ${dev_connection:-なし}"
    # On Wi-Fi the profile is the network's (docs/how-it-works.md).
    [ "$dev_type" = wifi ] && [ -n "$dev_ssid" ] && set -- "$@" "ネットワーク (SSID): $dev_ssid"
    set -- "$@" \
        "状態: $state_text" \
        "MACアドレス: ${dev_hwaddr:-なし}" \
        "IPv4アドレス: ${shown_address:-なし}"
    other_addresses
    [ -n "$others_text" ] && set -- "$@" "ほかのIPv4アドレス: $others_text"
    set -- "$@" \
        "デフォルトゲートウェイ: ${dev_gateway:-なし}" \
        "DNSサーバー: ${_configuration_from_nm_dns:-なし}" \
        "アドレスの取得: $_configuration_from_nm_source"
    if ! profile_in_effect && [ -n "$not_running" ]; then
        set -- "$@" "注意: このアダプタはプロファイルのアドレス (${not_running}) で動作していません。変更が途中で中断された可能性があります。"
        say_why "notice: $_configuration_from_nm_device does not run its profile's address $not_running (a change cut short?)"
    elif [ -n "$still_running" ]; then
        set -- "$@" "注意: このアダプタのプロファイルは自動取得ですが、アダプタは固定のアドレス (${still_running}) で動作しています。変更が途中で中断された可能性があります。"
        say_why "notice: $_configuration_from_nm_device runs $still_running without a lease while its profile is automatic (a change cut short?)"
    fi
    write_lines "$CONFIGURATION_FILE" "$@"
}

# Sets others_text to the addresses the device runs or its profile holds
# beside shown_address, separated by commas.
other_addresses() {
    others_text=''
    for _other_addresses_entry in $dev_profile_addresses $dev_addresses; do
        [ "$_other_addresses_entry" != "$shown_address" ] || continue
        case ", $others_text, " in
            *", $_other_addresses_entry, "*) continue ;;
        esac
        others_text=${others_text:+$others_text, }$_other_addresses_entry
    done
}

# Succeeds unless the device is connected and does not run what its profile
# holds: a profile that sets its addresses by hand, one of which the device
# does not run, or an automatic profile while the device runs, without a
# lease, an address that is not the profile's own (nor link-local). Either
# is a change cut short between the profile and the device (a session's
# end, a password given after the change's bound), which the device would
# otherwise take up unannounced at its next start. Sets not_running to the
# profile's address the device does not run, or still_running to the
# address it runs instead of a lease.
profile_in_effect() {
    not_running='' still_running=''
    device_state_is "$DEVICE_ACTIVATED" || return 0
    case $dev_profile_method in
        manual)
            for _profile_in_effect_entry in $dev_profile_addresses; do
                case " $dev_addresses " in
                    *" $_profile_in_effect_entry "*) ;;
                    *)
                        not_running=$_profile_in_effect_entry
                        return 1
                        ;;
                esac
            done
            ;;
        auto)
            # Any DHCP option at all is a lease.
            [ -z "$dev_lease" ] && [ "$dev_dhcp" != yes ] || return 0
            for _profile_in_effect_entry in $dev_addresses; do
                case " $dev_profile_addresses " in
                    *" $_profile_in_effect_entry "*) continue ;;
                esac
                case $_profile_in_effect_entry in
                    169.254.*) continue ;;
                esac
                still_running=$_profile_in_effect_entry
                return 1
            done
            ;;
    esac
    return 0
}

if ! selected_device; then
    write_unknown "選択されたネットワークアダプタが見つかりません。"
    fail_unselected
fi
read_settled_device_facts "$device"
status=$?
if [ "$status" -eq 0 ]; then
    configuration_from_nm "$device"
elif [ -e "/sys/class/net/$device" ]; then
    read_command_error
    case $status in
        "$NOT_FOUND")
            why="NetworkManager がこのアダプタを管理していないため、設定を変更できません。"
            notice="NetworkManager does not know $device"
            ;;
        "$TIMED_OUT")
            why="NetworkManager が応答しないため、設定を変更できません。"
            notice="NetworkManager did not answer within $READ_BOUND s"
            ;;
        "$FAILED")
            why="NetworkManager の応答を読み取れなかったため、設定を変更できません。"
            notice="reading $device from NetworkManager failed (${command_error:-no message})"
            ;;
        *)
            why="NetworkManager が動作していないため、設定を変更できません。"
            notice="NetworkManager is not running (status $status${command_error:+: $command_error})"
            ;;
    esac
    configuration_from_kernel "$device" "$why"
    # An answer that could not be read is a failure of the read, the others
    # are NetworkManager's state.
    case $status in
        "$FAILED") say_why "the kernel's view of $device is shown: $notice" ;;
        *) say_why "notice: the kernel's view of $device is shown: $notice" ;;
    esac
else
    write_unknown "ネットワークアダプタ $device が見つかりません。"
    if [ "$status" -eq "$FAILED" ]; then
        read_command_error
        fail "reading $device from NetworkManager failed (${command_error:-no message}), and the kernel does not know it"
    fi
    fail "$device is gone: neither NetworkManager nor the kernel knows it"
fi
