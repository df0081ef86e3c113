# Writes data/networkAdapterList.dat: one line per network device, loopback
# excepted, ordered by interface name. A line starts with the interface name
# and holds only what stays while the adapter is unchanged (name, type,
# vendor and product), never its state or addresses.
. ./adapter_common.sh

# "name<TAB>type<TAB>vendor<TAB>product" per device, from NetworkManager.
devices_from_nm() {
    nmcli -t -f GENERAL.DEVICE,GENERAL.TYPE,GENERAL.VENDOR,GENERAL.PRODUCT device show 2>/dev/null |
        awk -F: '
            function flush() { if (name != "") print name "\t" type "\t" vendor "\t" product; name = type = vendor = product = "" }
            { key = $1; value = substr($0, length($1) + 2) }
            key == "GENERAL.DEVICE" { flush(); name = value }
            key == "GENERAL.TYPE" { type = value }
            key == "GENERAL.VENDOR" { vendor = value }
            key == "GENERAL.PRODUCT" { product = value }
            END { flush() }'
}

# The same from the kernel, when NetworkManager is not running.
devices_from_kernel() {
    set +f
    paths=$(printf '%s\n' /sys/class/net/*)
    set -f
    for path in $paths; do
        name=${path##*/}
        [ -e "$path" ] || continue
        kind=ethernet
        if [ -d "$path/wireless" ] || [ -d "$path/phy80211" ]; then
            kind=wifi
        elif [ -d "$path/bridge" ]; then
            kind=bridge
        elif [ "$(cat "$path/type" 2>/dev/null)" = 772 ]; then
            kind=loopback
        fi
        printf '%s\t%s\t\t\n' "$name" "$kind"
    done
}

list_devices() {
    listing=$(devices_from_nm)
    if [ -z "$listing" ]; then
        listing=$(devices_from_kernel)
    fi
    printf '%s\n' "$listing" | LC_ALL=C sort -t "$(printf '\t')" -k1,1
}

tab=$(printf '\t')
list_devices | {
    while IFS=$tab read -r name kind vendor product; do
        [ -n "$name" ] || continue
        [ "$kind" = loopback ] && continue
        type_label "$kind"
        line="$name - $type_text"
        hardware=$vendor
        [ -n "$product" ] && hardware=${hardware:+$hardware }$product
        [ -n "$hardware" ] && line="$line - $hardware"
        printf '%s\r\n' "$line"
    done >"$DATA/networkAdapterList.dat"
}
