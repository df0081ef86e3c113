# Writes the chosen adapter's configuration: ipAddress.dat, subnetMask.dat,
# gateway.dat, primaryDNS.dat, dhcpEnabled.dat and a readable description in
# networkAdapterConfiguration.dat. One nmcli call in the usual case; the
# kernel answers when NetworkManager does not run.
. ./adapter_common.sh

# Sets state_text to a Japanese name for a device state ("100 (connected)").
state_label() {
    case ${1%% *} in
        10) state_text="管理対象外" ;;
        20) state_text="利用不可" ;;
        30) state_text="切断" ;;
        40 | 50 | 60 | 70 | 80 | 90) state_text="接続中" ;;
        100) state_text="接続済み" ;;
        110) state_text="切断中" ;;
        120) state_text="失敗" ;;
        *) state_text="不明" ;;
    esac
}

write_configuration() {
    address=${1%/*}
    prefix=${1#*/}
    mask=
    if [ -z "$1" ]; then
        address=0.0.0.0
    else
        prefix_to_mask "$prefix"
    fi
    write_lines ipAddress.dat "$address"
    if [ -n "$mask" ]; then write_lines subnetMask.dat "$mask"; else write_lines subnetMask.dat; fi
    write_lines gateway.dat "$2"
    write_lines primaryDNS.dat "${3%% *}"
    write_lines dhcpEnabled.dat "$4"
}

# Writes empty values and a description saying why.
write_unknown() {
    write_configuration "" "" "" "$DHCP_OFF"
    write_lines networkAdapterConfiguration.dat "$1"
}

# From the kernel alone: no DNS per device and no profile to change.
configuration_from_kernel() {
    device=$1
    why=$2
    address=
    dynamic=no
    # shellcheck disable=SC2046
    set -- $(ip -o -4 addr show dev "$device" 2>/dev/null)
    while [ "$#" -gt 0 ]; do
        case $1 in
            inet) [ -z "$address" ] && address=${2:-} ;;
            dynamic) dynamic=yes ;;
        esac
        shift
    done
    gateway=
    set -- $(ip -4 route show default dev "$device" 2>/dev/null)
    [ "${1:-}" = default ] && [ "${2:-}" = via ] && gateway=${3:-}
    dns=
    if [ -r /etc/resolv.conf ]; then
        while read -r key value _; do
            [ "$key" = nameserver ] && { dns=$value; break; }
        done </etc/resolv.conf
    fi
    case $dns in *[!0-9.]*) dns= ;; esac
    dhcp=$DHCP_OFF
    source_label="固定"
    if [ "$dynamic" = yes ]; then
        dhcp=$DHCP_ON
        source_label="自動 (DHCP)"
    fi
    hwaddr=
    [ -r "/sys/class/net/$device/address" ] && read -r hwaddr <"/sys/class/net/$device/address"
    write_configuration "$address" "$gateway" "$dns" "$dhcp"
    write_lines networkAdapterConfiguration.dat \
        "デバイス: $device" \
        "MACアドレス: ${hwaddr:-なし}" \
        "IPv4アドレス: ${address:-なし}" \
        "デフォルトゲートウェイ: ${gateway:-なし}" \
        "DNSサーバー: ${dns:-なし}" \
        "アドレスの取得: $source_label" \
        "$why"
}

# Whether the device gets its address automatically: a DHCP lease says so at
# once; a device with a static address is static; only a device with neither
# needs its profile's method.
automatic_addressing() {
    [ "$dev_dhcp" = yes ] && return 0
    [ -n "$dev_address" ] && return 1
    valid_uuid "$dev_uuid" || return 1
    method=$(nmcli -g ipv4.method connection show "$dev_uuid" 2>/dev/null) || return 1
    [ "$method" = auto ]
}

configuration_from_nm() {
    device=$1
    dhcp=$DHCP_OFF
    source_label="固定"
    if automatic_addressing; then
        dhcp=$DHCP_ON
        source_label="自動 (DHCP)"
    fi
    [ -z "$dev_connection" ] && source_label="プロファイルなし"
    write_configuration "$dev_address" "$dev_gateway" "$dev_dns" "$dhcp"
    type_label "$dev_type"
    state_label "$dev_state"
    dns_list=
    for server in $dev_dns; do
        dns_list=${dns_list:+$dns_list, }$server
    done
    write_lines networkAdapterConfiguration.dat \
        "デバイス: $device" \
        "種類: $type_text" \
        "接続: ${dev_connection:-なし}" \
        "状態: $state_text" \
        "MACアドレス: ${dev_hwaddr:-なし}" \
        "IPv4アドレス: ${dev_address:-なし}" \
        "デフォルトゲートウェイ: ${dev_gateway:-なし}" \
        "DNSサーバー: ${dns_list:-なし}" \
        "アドレスの取得: $source_label"
}

selected_device || {
    write_unknown "選択されたネットワークアダプタが見つかりません。"
    exit 1
}
read_device_facts "$device"
status=$?
if [ "$status" -eq 0 ]; then
    configuration_from_nm "$device"
elif [ -e "/sys/class/net/$device" ]; then
    if [ "$status" -eq 10 ]; then
        configuration_from_kernel "$device" "NetworkManager がこのアダプタを管理していないため、設定を変更できません。"
    else
        configuration_from_kernel "$device" "NetworkManager が動作していないため、設定を変更できません。"
    fi
else
    write_unknown "ネットワークアダプタ $device が見つかりません。"
    exit 1
fi
