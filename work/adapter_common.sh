# Shared by the four adapter scripts, which source it from work/. Every value
# read from an exchange file is validated here before any command sees it.
# Functions hand results back in variables rather than through $(...): each
# command substitution costs a fork, and a refresh should cost little more
# than its one nmcli call.

set -u
set -f

DATA=data
# nmcli's output is parsed: keep it in English, but UTF-8 for profile names.
export LC_ALL=C.UTF-8

RESULT_SUCCESS=成功
RESULT_FAILURE=失敗
DHCP_ON=有効
DHCP_OFF=無効
# Written as the bytes themselves (a carriage return, a UTF-8 byte-order mark)
# so that setting them costs no fork.
CR=''
UTF8_MARK='﻿'
NL='
'

# Sets type_text to a Japanese name for a NetworkManager device type.
type_label() {
    case $1 in
        ethernet) type_text="イーサネット" ;;
        wifi) type_text="無線LAN" ;;
        bridge) type_text="ブリッジ" ;;
        bond) type_text="ボンディング" ;;
        vlan) type_text="VLAN" ;;
        tun) type_text="TUN/TAP" ;;
        wireguard) type_text="WireGuard" ;;
        infiniband) type_text="InfiniBand" ;;
        "") type_text="不明" ;;
        *) type_text=$1 ;;
    esac
}

# Writes each argument as one line (CR LF) of data/FILE; no argument, an empty file.
write_lines() {
    file=$1
    shift
    if [ "$#" -eq 0 ]; then
        : >"$DATA/$file"
    else
        printf '%s\r\n' "$@" >"$DATA/$file"
    fi
}

write_result() {
    write_lines "$1" "$2"
}

# Sets line to the first line of data/FILE without a UTF-8 mark or CR; fails
# when the file cannot be read or has no line.
first_line() {
    line=
    [ -f "$DATA/$1" ] && [ -r "$DATA/$1" ] || return 1
    IFS= read -r line <"$DATA/$1" || [ -n "$line" ] || return 1
    line=${line#"$UTF8_MARK"}
    line=${line%"$CR"}
}

# Succeeds when the text is a plausible interface name: what the kernel
# allows, narrowed to characters that need no quoting and cannot be an option.
valid_device_name() {
    case $1 in
        "" | -* | . | .. | *[!A-Za-z0-9_.-]*) return 1 ;;
    esac
    [ "${#1}" -le 15 ]
}

# Sets device to the adapter chosen in selectedNetworkAdapterIndex.dat: the
# first word of that line of networkAdapterList.dat. Fails on anything else.
selected_device() {
    device=
    first_line selectedNetworkAdapterIndex.dat || return 1
    index=$line
    case $index in
        "" | *[!0-9]* | 0*) return 1 ;;
    esac
    [ "${#index}" -le 5 ] || return 1
    [ -f "$DATA/networkAdapterList.dat" ] || return 1
    n=0
    entry=
    while IFS= read -r entry || [ -n "$entry" ]; do
        n=$((n + 1))
        [ "$n" -eq "$index" ] && break
    done <"$DATA/networkAdapterList.dat"
    [ "$n" -eq "$index" ] || return 1
    entry=${entry%"$CR"}
    entry=${entry#"$UTF8_MARK"}
    valid_device_name "${entry%% *}" || return 1
    device=${entry%% *}
}

# Sets octet to the decimal value of a token, or fails unless it is one to
# three decimal digits from 0 to 255. Leading zeros are read as decimal.
octet_value() {
    case $1 in
        "" | *[!0-9]*) return 1 ;;
    esac
    [ "${#1}" -le 3 ] || return 1
    octet=${1#"${1%%[!0]*}"}
    octet=${octet:-0}
    [ "$octet" -le 255 ]
}

# Sets mask to the dotted form of a prefix length: 24 -> 255.255.255.0.
prefix_to_mask() {
    p=$1
    mask=
    for _ in 1 2 3 4; do
        if [ "$p" -ge 8 ]; then
            o=255
            p=$((p - 8))
        else
            o=$(((256 - (1 << (8 - p))) & 255))
            p=0
        fi
        mask=${mask:+$mask.}$o
    done
}

# Reads one device's facts from NetworkManager into dev_* variables with a
# single nmcli call. The multi-line terse output is not escaped: split each
# line at its first ':'. Fails with nmcli's status when it gives no answer
# (8: NetworkManager is not running, 10: no such device).
read_device_facts() {
    dev_type= dev_hwaddr= dev_state= dev_connection= dev_uuid= dev_address= dev_gateway= dev_dns= dev_dhcp=
    facts=$(nmcli -t -f GENERAL.TYPE,GENERAL.HWADDR,GENERAL.STATE,GENERAL.CONNECTION,GENERAL.CON-UUID,IP4.ADDRESS,IP4.GATEWAY,IP4.DNS,DHCP4 \
        device show "$1" 2>/dev/null) || return
    old_ifs=$IFS
    IFS=$NL
    for fact in $facts; do
        value=${fact#*:}
        case ${fact%%:*} in
            GENERAL.TYPE) dev_type=$value ;;
            GENERAL.HWADDR) dev_hwaddr=$value ;;
            GENERAL.STATE) dev_state=$value ;;
            GENERAL.CONNECTION) dev_connection=$value ;;
            GENERAL.CON-UUID) dev_uuid=$value ;;
            IP4.ADDRESS*) [ -n "$dev_address" ] || dev_address=$value ;;
            IP4.GATEWAY) dev_gateway=$value ;;
            IP4.DNS*) dev_dns=${dev_dns:+$dev_dns }$value ;;
            DHCP4.OPTION*) dev_dhcp=yes ;;
        esac
    done
    IFS=$old_ifs
    [ "$dev_hwaddr" = "--" ] && dev_hwaddr=
    [ "$dev_connection" = "--" ] && dev_connection=
    [ "$dev_uuid" = "--" ] && dev_uuid=
    [ "$dev_gateway" = "--" ] && dev_gateway=
    return 0
}

valid_uuid() {
    case $1 in
        "" | *[!0-9a-fA-F-]*) return 1 ;;
    esac
    [ "${#1}" -eq 36 ]
}

# Makes the profile's changes take effect on the device. Reapply keeps the
# link up; a device that runs another profile, or none, is given this one
# (waiting at most $3 seconds; 0 returns once NetworkManager took the request).
apply_profile() {
    nmcli device reapply "$1" >/dev/null 2>&1 && return 0
    nmcli --wait "${3:-15}" connection up "$2" ifname "$1" >/dev/null 2>&1
}
