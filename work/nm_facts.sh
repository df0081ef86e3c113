# Reading NetworkManager's facts through the reader (work/programs/nm_read):
# one device's facts into dev_* variables, the address the view shows, and
# the reads again while NetworkManager's view of a change settles; the
# Japanese words for a device's kind. Sourced after script_common.sh and
# exchange_values.sh.

# Its variables are set and read across the files a script sources.
# shellcheck disable=SC2034,SC2154

# Pause between two reads of a view that is still changing: short beside a
# read itself and the time the view takes to settle (docs/how-it-works.md).
SETTLE_PAUSE=0.02
# Hundredths of a second a view may take to settle, in all; the reads
# stop after SETTLE_READS even without a clock.
SETTLE_WAIT_CS=100
SETTLE_READS=20

# Reads NetworkManager's facts into FILE with ./nm_read (work/programs/),
# which asks its D-Bus interface for them and prints them as nmcli's terse
# output would; bounded by SECONDS, which is its own D-Bus timeout too.
# Fails with nmcli's status for the same failure (NOT_RUNNING, NOT_FOUND,
# exit_statuses.sh) or TIMED_OUT; its reason goes to COMMAND_ERRORS.
read_nm_into() {
    _read_nm_into_bound=$1
    _read_nm_into_file=$2
    shift 2
    bounded_read_into_within "$_read_nm_into_bound" "$_read_nm_into_file" ./nm_read --timeout "$_read_nm_into_bound" "$@"
}

# Sets type_text to a Japanese name for a NetworkManager device type.
type_label() {
    case $1 in
        ethernet) type_text="イーサネット" ;;
        wifi) type_text="無線LAN" ;;
        bridge) type_text="ブリッジ" ;;
        bond) type_text="ボンディング" ;;
        team) type_text="チーミング" ;;
        vlan) type_text="VLAN" ;;
        infiniband) type_text="InfiniBand" ;;
        "") type_text="不明" ;;
        *) type_text=$1 ;;
    esac
}

# The device states the scripts act on (NMDeviceState), as the number a
# state the reader prints starts with ("100 (connected)").
DEVICE_UNMANAGED=10
DEVICE_ACTIVATED=100

# Succeeds when dev_state (read_device_facts) is STATE, one of the above.
device_state_is() {
    [ "${dev_state%% *}" = "$1" ]
}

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

# Reads one device's facts from NetworkManager into dev_* variables with a
# single read (read_nm_into): dev_address is the first address/prefix the
# device runs, dev_addresses all of them separated by blanks, dev_dns its
# DNS servers (each as dns_server takes it), dev_dhcp "yes" when there is a
# lease, dev_lease the address it gave and dev_lease_dns its DNS servers;
# the profile of the device (the one it runs, or where it runs none the one
# NetworkManager would bring up on it) is dev_profile_uuid, its IPv4
# settings dev_profile_method, dev_profile_addresses (blank-separated),
# dev_profile_labeled (the same, each with @ and its label where it has
# one), dev_profile_gateway and dev_profile_dns (blank-separated, each as
# dns_server takes it), and what it takes from a lease
# dev_profile_ignore_auto_dns and dev_profile_never_default (yes or no);
# dev_ssid is a Wi-Fi profile's network. Each field comes only from the
# line that carries it (the reader prints every value on one line, whatever
# a name holds), and a value that is not what its field holds (an address,
# a prefix, a UUID, a state, a label) is dropped, not kept. Fails with the
# read's status when NetworkManager gives no answer (NOT_RUNNING, NOT_FOUND:
# no such device, TIMED_OUT: no answer in time, FAILED: an answer that could
# not be read). A second argument bounds the read in seconds instead of
# READ_BOUND. Sets ipv4, octet and dns_server too.
read_device_facts() {
    dev_type='' dev_hwaddr='' dev_state='' dev_connection='' dev_uuid='' dev_address='' dev_addresses='' dev_gateway='' dev_dns=''
    dev_dhcp='' dev_lease='' dev_lease_dns='' dev_vendor='' dev_product='' dev_profile_method='' dev_profile_addresses=''
    dev_profile_labeled='' dev_ssid='' dev_profile_gateway='' dev_profile_dns='' dev_profile_uuid=''
    dev_profile_ignore_auto_dns='' dev_profile_never_default=''
    read_nm_into "${2:-$READ_BOUND}" "$DATA/.facts" device "$1" || return
    # The index of the profile's address last taken, which its label follows.
    _read_device_facts_taken=''
    while IFS= read -r _read_device_facts_line; do
        _read_device_facts_value=${_read_device_facts_line#*:}
        _read_device_facts_key=${_read_device_facts_line%%:*}
        case $_read_device_facts_key in
            GENERAL.TYPE)
                case $_read_device_facts_value in
                    "" | *[!a-z0-9-]*) ;;
                    *) dev_type=$_read_device_facts_value ;;
                esac
                ;;
            GENERAL.VENDOR) dev_vendor=$_read_device_facts_value ;;
            GENERAL.PRODUCT) dev_product=$_read_device_facts_value ;;
            GENERAL.HWADDR)
                case $_read_device_facts_value in
                    "" | *[!0-9A-Fa-f:]*) ;;
                    *) dev_hwaddr=$_read_device_facts_value ;;
                esac
                ;;
            GENERAL.STATE) valid_state "$_read_device_facts_value" && dev_state=$_read_device_facts_value ;;
            GENERAL.CONNECTION) dev_connection=$_read_device_facts_value ;;
            GENERAL.CON-UUID) valid_uuid "$_read_device_facts_value" && dev_uuid=$_read_device_facts_value ;;
            IP4.ADDRESS\[*\])
                valid_address_with_prefix "$_read_device_facts_value" || continue
                [ -n "$dev_address" ] || dev_address=$_read_device_facts_value
                dev_addresses=${dev_addresses:+$dev_addresses }$_read_device_facts_value
                ;;
            IP4.GATEWAY) ipv4_address "$_read_device_facts_value" && dev_gateway=$ipv4 ;;
            IP4.DNS\[*\])
                dns_server "$_read_device_facts_value" && dev_dns=${dev_dns:+$dev_dns }$dns_server
                ;;
            PROFILE.UUID) valid_uuid "$_read_device_facts_value" && dev_profile_uuid=$_read_device_facts_value ;;
            PROFILE.IPV4.METHOD)
                case $_read_device_facts_value in
                    auto | manual | link-local | shared | disabled) dev_profile_method=$_read_device_facts_value ;;
                esac
                ;;
            PROFILE.WIFI.SSID) dev_ssid=$_read_device_facts_value ;;
            PROFILE.IPV4.GATEWAY) ipv4_address "$_read_device_facts_value" && dev_profile_gateway=$ipv4 ;;
            PROFILE.IPV4.DNS\[*\])
                dns_server "$_read_device_facts_value" &&
                    dev_profile_dns=${dev_profile_dns:+$dev_profile_dns }$dns_server
                ;;
            PROFILE.IPV4.ADDRESS\[*\])
                _read_device_facts_taken=''
                valid_address_with_prefix "$_read_device_facts_value" || continue
                dev_profile_addresses=${dev_profile_addresses:+$dev_profile_addresses }$_read_device_facts_value
                dev_profile_labeled=${dev_profile_labeled:+$dev_profile_labeled }$_read_device_facts_value
                _read_device_facts_taken=${_read_device_facts_key#PROFILE.IPV4.ADDRESS}
                ;;
            PROFILE.IPV4.LABEL\[*\])
                # Only right after the address it belongs to.
                [ -n "$_read_device_facts_taken" ] &&
                    [ "${_read_device_facts_key#PROFILE.IPV4.LABEL}" = "$_read_device_facts_taken" ] &&
                    valid_label "$_read_device_facts_value" &&
                    dev_profile_labeled=$dev_profile_labeled@$_read_device_facts_value
                _read_device_facts_taken=''
                ;;
            PROFILE.IPV4.IGNORE-AUTO-DNS | PROFILE.IPV4.NEVER-DEFAULT)
                case $_read_device_facts_value in
                    yes | no) ;;
                    *) continue ;;
                esac
                case $_read_device_facts_key in
                    *IGNORE-AUTO-DNS) dev_profile_ignore_auto_dns=$_read_device_facts_value ;;
                    *) dev_profile_never_default=$_read_device_facts_value ;;
                esac
                ;;
            DHCP4.OPTION\[*\])
                # The lease's other options (a score of lines, read a byte
                # at a time) say nothing used here, and DHCP4 is the last
                # section the reader prints, its options by name: reading
                # stops at the lease's address.
                dev_dhcp=yes
                case $_read_device_facts_value in
                    "domain_name_servers = "*)
                        for _read_device_facts_server in ${_read_device_facts_value#"domain_name_servers = "}; do
                            ipv4_address "$_read_device_facts_server" &&
                                dev_lease_dns=${dev_lease_dns:+$dev_lease_dns }$ipv4
                        done
                        ;;
                    "ip_address = "*)
                        ipv4_address "${_read_device_facts_value#"ip_address = "}" && dev_lease=$ipv4
                        break
                        ;;
                esac
                ;;
        esac
    done <"$DATA/.facts"
    return 0
}

# Succeeds when the profile read by read_device_facts sets its addresses by
# hand: manual, or shared (a connection shared from its own address).
profile_sets_addresses() {
    case $dev_profile_method in
        manual | shared) return 0 ;;
    esac
    return 1
}

# Sets shown_address to the address/prefix the view shows for the device
# read by read_device_facts, the one a static change replaces: the first of
# its profile's addresses when the profile sets them by hand, else the
# lease's (with the prefix the device runs it with), else the first the
# device runs. NetworkManager lists a device's addresses in an order of its
# own, so the profile's order is the one that stays.
read_shown_address() {
    shown_address=$dev_address
    if profile_sets_addresses && [ -n "$dev_profile_addresses" ]; then
        shown_address=${dev_profile_addresses%% *}
        return 0
    fi
    [ -n "$dev_lease" ] || return 0
    for _read_shown_address_entry in $dev_addresses; do
        if [ "${_read_shown_address_entry%/*}" = "$dev_lease" ]; then
            shown_address=$_read_shown_address_entry
            return 0
        fi
    done
}

# Succeeds when the dev_* facts are of one moment. NetworkManager 1.52 shows
# a new address some time after the kernel has it, while the lease, the
# gateway and the DNS servers of the same change may already be there
# (docs/how-it-works.md): a
# lease whose address is not among the addresses, or a gateway or DNS server
# without any address, is a view in the middle of a change.
device_facts_settled() {
    if [ -n "$dev_lease" ]; then
        case " $dev_addresses " in
            *" $dev_lease/"*) return 0 ;;
        esac
        return 1
    fi
    [ -n "$dev_address" ] || [ -z "$dev_gateway$dev_dns" ]
}

# Reads DEVICE's facts (read_device_facts) again and again, SETTLE_PAUSE
# apart, until the command CONDITION [ARG...] succeeds on them: for at most
# WAIT_CS hundredths of a second and READS reads, each bounded by the time
# left. Returns 0 once CONDITION holds, STILL_CHANGING when the time or the
# reads ran out first, and the read's status when a read failed: a failed
# read ends the wait (one that timed out: NetworkManager is not answering,
# and reading on cannot help). Sets the dev_* facts (and ipv4 and octet, as
# read_device_facts does), deadline_cs, now_cs and left_bound.
read_facts_until() {
    _read_facts_until_device=$1
    _read_facts_until_left=$3
    start_deadline "$2"
    shift 3
    while [ "$_read_facts_until_left" -gt 0 ] && time_left; do
        read_device_facts "$_read_facts_until_device" "$left_bound" || return
        "$@" && return 0
        _read_facts_until_left=$((_read_facts_until_left - 1))
        sleep "$SETTLE_PAUSE"
    done
    return "$STILL_CHANGING"
}

# read_device_facts again until its facts are settled, for about a second
# (on Debian 12's NetworkManager the first answer always is); after that
# the last answer stands. A read that the second's last moments cut short
# (on a loaded machine) says nothing of NetworkManager and leaves no
# answer: it is read once more, whole. Same status as read_device_facts.
# Sets the dev_* facts, ipv4 and octet, and deadline_cs, now_cs and
# left_bound.
read_settled_device_facts() {
    read_device_facts "$1" || return
    device_facts_settled && return 0
    sleep "$SETTLE_PAUSE"
    read_facts_until "$1" "$SETTLE_WAIT_CS" $((SETTLE_READS - 1)) device_facts_settled
    _read_settled_device_facts_status=$?
    if [ "$_read_settled_device_facts_status" -eq "$TIMED_OUT" ] && [ "$left_bound" != "$READ_BOUND" ]; then
        read_device_facts "$1"
        return
    fi
    [ "$_read_settled_device_facts_status" -eq "$STILL_CHANGING" ] || return "$_read_settled_device_facts_status"
}

# Ends the script with the reason when the device's facts could not be
# read (STATUS from read_settled_device_facts) or NetworkManager does not
# manage the device, so that no change can be made to it. Sets
# command_error on its way.
require_managed_device() {
    [ "$2" -eq 0 ] || command_failed "reading $1 from NetworkManager" "$2" "$READ_BOUND"
    if device_state_is "$DEVICE_UNMANAGED"; then
        fail "$1 is not managed by NetworkManager (state $dev_state)"
    fi
}
