# The checks of the values the scripts take from the exchange files and
# from the reader, made before any command sees them: the chosen adapter
# and its interface name, IPv4 addresses, prefixes and masks, a profile's
# UUID and a device's state. (The address to set, in staticIPAddress.dat,
# is read by enableStatic.vbs, requested_address, with these checks.)
# Sourced after script_common.sh.

# Its variables are set and read across the files a script sources.
# shellcheck disable=SC2034,SC2154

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
# Sets line too, through first_line.
selected_device() {
    device=''
    first_line "$SELECTED_INDEX_FILE" || return 1
    _selected_device_index=$line
    case $_selected_device_index in
        "" | *[!0-9]* | 0*) return 1 ;;
    esac
    [ "${#_selected_device_index}" -le 5 ] || return 1
    [ -f "$DATA/$ADAPTER_LIST_FILE" ] || return 1
    _selected_device_n=0
    _selected_device_entry=''
    while IFS= read -r _selected_device_entry || [ -n "$_selected_device_entry" ]; do
        _selected_device_n=$((_selected_device_n + 1))
        [ "$_selected_device_n" -eq "$_selected_device_index" ] && break
    done <"$DATA/$ADAPTER_LIST_FILE"
    [ "$_selected_device_n" -eq "$_selected_device_index" ] || return 1
    _selected_device_entry=${_selected_device_entry%"$CR"}
    _selected_device_entry=${_selected_device_entry#"$UTF8_MARK"}
    valid_device_name "${_selected_device_entry%% *}" || return 1
    device=${_selected_device_entry%% *}
}

# Ends the script with the reason selected_device failed: the index line it
# read (in line) names no device of the list. Sets quoted on its way.
fail_unselected() {
    quote_value "$line"
    fail "data/$SELECTED_INDEX_FILE holds $quoted, not the index of a device in data/$ADAPTER_LIST_FILE"
}

# Ends the script with the reason unless selected_device found the adapter
# chosen in the exchange files. Sets device and line (selected_device), and
# quoted on its way out.
require_selected_device() {
    selected_device || fail_unselected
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

# Sets ipv4 to the canonical form of a dotted IPv4 address (four decimal
# octets, dots only), or fails. Sets octet too, through octet_value.
ipv4_address() {
    ipv4=''
    case $1 in
        *[!0-9.]* | *..* | .* | *.) return 1 ;;
    esac
    _ipv4_address_rest=$1
    for _ in 1 2 3 4; do
        [ -n "$_ipv4_address_rest" ] || return 1
        _ipv4_address_token=${_ipv4_address_rest%%.*}
        case $_ipv4_address_rest in
            *.*) _ipv4_address_rest=${_ipv4_address_rest#*.} ;;
            *) _ipv4_address_rest= ;;
        esac
        octet_value "$_ipv4_address_token" || return 1
        ipv4=${ipv4:+$ipv4.}$octet
    done
    [ -z "$_ipv4_address_rest" ]
}

# Sets dns_server to a DNS server as a profile names it, in each of the
# forms NetworkManager takes (the writer's rule, work/programs/dns_server.h):
# a dotted IPv4 address, optionally followed by # and the server's name for
# DNS over TLS (letters, digits, dots and hyphens), or a URI,
# dns+udp://ADDRESS[:PORT] or dns+tls://ADDRESS[:PORT][#NAME]; the address
# in canonical form. Fails on anything else. Sets ipv4 and octet too.
dns_server() {
    dns_server=''
    _dns_server_rest=$1
    _dns_server_scheme=''
    case $_dns_server_rest in
        dns+udp://* | dns+tls://*)
            _dns_server_scheme=${_dns_server_rest%%://*}://
            _dns_server_rest=${_dns_server_rest#*://}
            ;;
    esac
    _dns_server_name=''
    case $_dns_server_rest in
        *"#"*)
            [ "$_dns_server_scheme" != dns+udp:// ] || return 1
            _dns_server_name=${_dns_server_rest#*"#"}
            case $_dns_server_name in
                "" | *[!A-Za-z0-9.-]*) return 1 ;;
            esac
            [ "${#_dns_server_name}" -le 253 ] || return 1
            _dns_server_rest=${_dns_server_rest%%"#"*}
            _dns_server_name=#$_dns_server_name
            ;;
    esac
    _dns_server_port=''
    case $_dns_server_rest in
        *:*)
            [ -n "$_dns_server_scheme" ] || return 1
            _dns_server_port=${_dns_server_rest#*:}
            case $_dns_server_port in
                "" | 0* | *[!0-9]*) return 1 ;;
            esac
            [ "${#_dns_server_port}" -le 5 ] && [ "$_dns_server_port" -le 65535 ] || return 1
            _dns_server_rest=${_dns_server_rest%%:*}
            _dns_server_port=:$_dns_server_port
            ;;
    esac
    ipv4_address "$_dns_server_rest" || return 1
    dns_server=$_dns_server_scheme$ipv4$_dns_server_port$_dns_server_name
}

# Succeeds when the text is an address's label as the kernel names one
# (eth0:office), at most 15 characters that need no quoting anywhere they
# are written (the writer's rule, work/programs/change_words.cpp).
valid_label() {
    case $1 in
        "" | *[!A-Za-z0-9_.:-]*) return 1 ;;
    esac
    [ "${#1}" -le 15 ]
}

# Succeeds when the text is an IPv4 prefix length, 1 to 32.
valid_prefix() {
    case $1 in
        "" | *[!0-9]*) return 1 ;;
    esac
    [ "$1" -ge 1 ] && [ "$1" -le 32 ]
}

# Sets mask to the dotted form of a prefix length: 24 -> 255.255.255.0.
prefix_to_mask() {
    _prefix_to_mask_left=$1
    mask=''
    for _prefix_to_mask_octet in 1 2 3 4; do
        if [ "$_prefix_to_mask_left" -ge 8 ]; then
            _prefix_to_mask_octet=255
            _prefix_to_mask_left=$((_prefix_to_mask_left - 8))
        else
            _prefix_to_mask_octet=$(((256 - (1 << (8 - _prefix_to_mask_left))) & 255))
            _prefix_to_mask_left=0
        fi
        mask=${mask:+$mask.}$_prefix_to_mask_octet
    done
}

# Succeeds when the text is ADDRESS/PREFIX, an IPv4 address as the reader
# prints it with a prefix length of 1 to 32. Sets ipv4 and octet too.
valid_address_with_prefix() {
    case $1 in
        */*) ;;
        *) return 1 ;;
    esac
    ipv4_address "${1%/*}" && valid_prefix "${1#*/}"
}

# Succeeds when the text is a NetworkManager device state as the reader
# prints it: "100 (connected)".
valid_state() {
    case ${1%% (*} in
        "" | *[!0-9]*) return 1 ;;
    esac
    case $1 in
        *" ("*")") return 0 ;;
    esac
    return 1
}

# Succeeds when the text is a profile UUID as nmcli prints it.
valid_uuid() {
    case $1 in
        "" | *[!0-9a-fA-F-]*) return 1 ;;
    esac
    [ "${#1}" -eq 36 ]
}
