# Shared by the four adapter scripts, which source it from work/. Every value
# read from an exchange file is validated here before any command sees it.
#
# Helpers hand results back in variables rather than through $(...): each
# command substitution costs a fork, and a refresh should cost little more
# than its one read of NetworkManager. A helper sets only the variables its comment names;
# its scratch variables start with _ and its own name, so that a caller's
# variables are never overwritten behind its back.
#
# Every command that asks NetworkManager or the kernel is bounded in time
# (only local file removals and the short pauses are not): a NetworkManager
# that stops answering must not keep a script, and so the tool, waiting for
# ever.

# The scripts that source this use its constants; it uses some itself.
# shellcheck disable=SC2034

set -u
set -f

# The exchange files are named in each script; the tool's copies of the
# names are in bridge/exchange_names.h, of the words below in
# bridge/result_words.h, and bridge/adapter_scripts.cpp lists what each
# script reads and leaves (tests/script_table_test.cpp runs the scripts
# against that list).
DATA=data
# nmcli's output is parsed: keep it in English, but UTF-8 for profile names.
export LC_ALL=C.UTF-8

RESULT_SUCCESS=成功
RESULT_FAILURE=失敗
DHCP_ON=有効
DHCP_OFF=無効
# Written as the bytes themselves (a carriage return, a tab, a UTF-8
# byte-order mark) so that setting them costs no fork.
CR=''
TAB='	'
NL='
'
UTF8_MARK='﻿'

# Seconds a read of NetworkManager or the kernel may take, and a change. A
# change may wait for the person to type a password into the desktop's
# polkit agent: CHANGE_BOUND is for a change that polkit may ask about, and
# only until the first such change has been answered (the answer is kept
# for the others of its kind); every other change gets QUICK_CHANGE_BOUND.
READ_BOUND=10
CHANGE_BOUND=90
QUICK_CHANGE_BOUND=10
# Seconds nmcli waits for an activation that a static change starts; below
# QUICK_CHANGE_BOUND, so that nmcli reports it rather than the bound.
ACTIVATION_WAIT=8

# The kernel's ARP hardware type of the loopback device.
ARPHRD_LOOPBACK=772

# The status of a command that its bound ended: 128 + SIGALRM, from the
# within program that work/programs/ builds beside the scripts.
TIMED_OUT=142

# Runs a read-only command, bounded by READ_BOUND; TIMED_OUT when it took
# too long. ./within runs it in place, under an alarm: a read costs no
# process more than the command itself.
bounded_read() {
    ./within "$READ_BOUND" "$@"
}

# Runs a command that changes the network, bounded by SECONDS; its error
# message goes to data/.error, for command_failed.
bounded_change() {
    empty_file "$DATA/.error"
    ./within "$@" 2>>"$DATA/.error"
}

# The longest line of a reason, in bytes.
REASON_LIMIT=400

# Writes one line on standard error: the script's name (SCRIPT_NAME, which
# each script sets before it sources this file) and the words given, each
# control character a blank, cut at REASON_LIMIT bytes. The tool logs it.
say_why() {
    {
        printf '%s: %s' "${SCRIPT_NAME:-adapter script}" "$*" | tr '\000-\037\177' ' ' | head -c "$REASON_LIMIT"
        echo
    } >&2
}

# say_why, then ends the script with status 1; its result file already
# holds the failure word.
fail() {
    say_why "$@"
    exit 1
}

# Sets quoted to a value from an exchange file as a reason shows it: in
# double quotes, its first 40 bytes (dash counts bytes).
quote_value() {
    quoted=\"$1\"
    [ "${#1}" -gt 40 ] || return 0
    _quote_value_rest=${1#????????????????????????????????????????}
    quoted=\"${1%"$_quote_value_rest"}\"...
}

# Sets command_error to the first line of data/.error: what the last
# bounded command said on standard error.
read_command_error() {
    command_error=''
    [ -r "$DATA/.error" ] || return 0
    IFS= read -r command_error <"$DATA/.error" || :
}

# Ends the script with the reason a command failed: STEP names it, STATUS
# is its exit status (nmcli's own, or TIMED_OUT), SECONDS its bound; the
# command's own message is kept. The words tell apart a NetworkManager that
# did not answer, a change polkit did not authorise, a NetworkManager that
# is not running and a device or profile that is gone. Sets command_error
# (read_command_error) on its way.
command_failed() {
    read_command_error
    case $2 in
        "$TIMED_OUT") fail "NetworkManager did not answer $1 within $3 s" ;;
    esac
    case $command_error in
        *"Insufficient privileges"* | *"ot authorized"* | *NotAuthorized* | *PermissionDenied*)
            fail "$1 not authorised: polkit refused it, the password prompt was cancelled, or no agent could ask ($command_error)"
            ;;
    esac
    case $2 in
        8) fail "$1: NetworkManager is not running ($command_error)" ;;
        10) fail "$1: the device or its profile is gone ($command_error)" ;;
    esac
    fail "$1 failed with status $2 (${command_error:-no message})"
}

# Sets now_cs to the time since boot in hundredths of a second, from
# /proc/uptime: a read, no process. Where it cannot be read now_cs is 0,
# and the waits below end by their count of reads alone.
read_clock() {
    now_cs=0
    [ -r /proc/uptime ] || return 0
    IFS=' ' read -r _read_clock_uptime _ </proc/uptime || return 0
    case $_read_clock_uptime in
        "" | *[!0-9.]* | *.*.* | .* | *.) return 0 ;;
        *.*) _read_clock_uptime=${_read_clock_uptime%.*}${_read_clock_uptime#*.} ;;
        *) _read_clock_uptime=${_read_clock_uptime}00 ;;
    esac
    _read_clock_uptime=${_read_clock_uptime#"${_read_clock_uptime%%[!0]*}"}
    now_cs=${_read_clock_uptime:-0}
}

# Sets deadline_cs to CS hundredths of a second from now (0 without a
# clock), and now_cs through read_clock.
start_deadline() {
    read_clock
    deadline_cs=0
    [ "$now_cs" -eq 0 ] || deadline_cs=$((now_cs + $1))
}

# Sets left_bound to the seconds left until deadline_cs (as within takes
# them: 1.25), at most READ_BOUND; fails once the deadline has passed.
# Without a clock the whole READ_BOUND is left. Sets now_cs too.
time_left() {
    left_bound=$READ_BOUND
    [ "$deadline_cs" -ne 0 ] || return 0
    read_clock
    _time_left_cs=$((deadline_cs - now_cs))
    [ "$_time_left_cs" -gt 0 ] || return 1
    [ "$_time_left_cs" -lt $((READ_BOUND * 100)) ] || return 0
    _time_left_fraction=$((_time_left_cs % 100))
    [ "$_time_left_fraction" -ge 10 ] || _time_left_fraction=0$_time_left_fraction
    left_bound=$((_time_left_cs / 100)).$_time_left_fraction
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

# Empties a file (creating it) for what is then appended to it. A file the
# scripts write again is emptied by one open and filled by another, never
# rewritten with '>': ext4 starts writing a file back to disk when an open
# that truncated it and wrote to it is closed (its guard for files replaced
# in place), several times the cost of the two opens, and a refresh writes
# seven (docs/performance.md). The files are read right after the script
# ends and written anew by the next run.
empty_file() {
    # true, not ':': a redirection that fails on a special built-in ends the
    # shell, before the script can say why.
    true >"$1"
}

# Removes a file the scripts leave: a removal costs a process, and usually
# there is nothing to remove.
remove_file() {
    [ ! -e "$1" ] || rm -f "$1"
}

# bounded_read with its output in FILE (emptied first) and its errors in
# data/.error: a scratch file costs no fork, unlike a command substitution, and
# needs none to remove it, as the next read empties it.
bounded_read_into() {
    _bounded_read_into_file=$1
    shift
    bounded_read_into_within "$READ_BOUND" "$_bounded_read_into_file" "$@"
}

# The same, bounded by SECONDS instead of READ_BOUND. The command's error
# message goes to data/.error, for command_failed.
bounded_read_into_within() {
    empty_file "$2"
    empty_file "$DATA/.error"
    _bounded_read_into_within_bound=$1
    _bounded_read_into_within_file=$2
    shift 2
    ./within "$_bounded_read_into_within_bound" "$@" >>"$_bounded_read_into_within_file" 2>>"$DATA/.error"
}

# Reads NetworkManager's facts into FILE with ./nm_read (work/programs/),
# which asks its D-Bus interface for them and prints them as nmcli's terse
# output would; bounded by SECONDS, which is its own D-Bus timeout too.
# Fails with nmcli's status for the same failure (8: NetworkManager is not
# running, 10: no such device or profile) or TIMED_OUT; its reason goes to
# data/.error.
read_nm_into() {
    _read_nm_into_bound=$1
    _read_nm_into_file=$2
    shift 2
    bounded_read_into_within "$_read_nm_into_bound" "$_read_nm_into_file" ./nm_read --timeout "$_read_nm_into_bound" "$@"
}

# Writes each argument after the first as one line (CR LF) of data/FILE; no
# further argument, an empty file.
write_lines() {
    empty_file "$DATA/$1"
    _write_lines_file=$1
    shift
    [ "$#" -eq 0 ] || printf '%s\r\n' "$@" >>"$DATA/$_write_lines_file"
}

write_result() {
    write_lines "$1" "$2"
}

# Sets line to the first line of data/FILE without a UTF-8 mark or CR; fails
# when the file cannot be read or has no line.
first_line() {
    line=''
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
# Sets line too, through first_line.
selected_device() {
    device=''
    first_line selectedNetworkAdapterIndex.dat || return 1
    _selected_device_index=$line
    case $_selected_device_index in
        "" | *[!0-9]* | 0*) return 1 ;;
    esac
    [ "${#_selected_device_index}" -le 5 ] || return 1
    [ -f "$DATA/networkAdapterList.dat" ] || return 1
    _selected_device_n=0
    _selected_device_entry=''
    while IFS= read -r _selected_device_entry || [ -n "$_selected_device_entry" ]; do
        _selected_device_n=$((_selected_device_n + 1))
        [ "$_selected_device_n" -eq "$_selected_device_index" ] && break
    done <"$DATA/networkAdapterList.dat"
    [ "$_selected_device_n" -eq "$_selected_device_index" ] || return 1
    _selected_device_entry=${_selected_device_entry%"$CR"}
    _selected_device_entry=${_selected_device_entry#"$UTF8_MARK"}
    valid_device_name "${_selected_device_entry%% *}" || return 1
    device=${_selected_device_entry%% *}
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

# Reads one device's facts from NetworkManager into dev_* variables with a
# single read (read_nm_into): dev_address is the first address/prefix the
# device runs, dev_addresses all of them separated by blanks, dev_dhcp "yes"
# when there is a lease and dev_lease the address it gave;
# dev_profile_method and dev_profile_addresses (blank-separated) are the
# IPv4 method and addresses of the profile it runs. Each field comes only
# from the line that carries it (the reader prints every value on one
# line, whatever a name holds), and a value that is not what its field
# holds (an address, a prefix, a UUID, a state) is dropped, not kept. Fails
# with the read's status when NetworkManager gives no answer (8: it is not
# running, 10: no such device, TIMED_OUT: no answer in time, 1: an answer
# that could not be read). A second argument bounds the read in seconds
# instead of READ_BOUND. Sets ipv4 and octet too.
read_device_facts() {
    dev_type='' dev_hwaddr='' dev_state='' dev_connection='' dev_uuid='' dev_address='' dev_addresses='' dev_gateway='' dev_dns=''
    dev_dhcp='' dev_lease='' dev_vendor='' dev_product='' dev_profile_method='' dev_profile_addresses=''
    read_nm_into "${2:-$READ_BOUND}" "$DATA/.facts" device "$1" || return
    while IFS= read -r _read_device_facts_line; do
        _read_device_facts_value=${_read_device_facts_line#*:}
        case ${_read_device_facts_line%%:*} in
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
                ipv4_address "$_read_device_facts_value" && dev_dns=${dev_dns:+$dev_dns }$ipv4
                ;;
            PROFILE.IPV4.METHOD)
                case $_read_device_facts_value in
                    auto | manual | link-local | shared | disabled) dev_profile_method=$_read_device_facts_value ;;
                esac
                ;;
            PROFILE.IPV4.ADDRESS\[*\])
                valid_address_with_prefix "$_read_device_facts_value" &&
                    dev_profile_addresses=${dev_profile_addresses:+$dev_profile_addresses }$_read_device_facts_value
                ;;
            DHCP4.OPTION\[*\])
                # The lease's other options (a score of lines, read a byte
                # at a time) say nothing used here, and DHCP4 is the last
                # section the reader prints: reading stops at the lease's
                # address.
                dev_dhcp=yes
                case $_read_device_facts_value in
                    "ip_address = "*)
                        ipv4_address "${_read_device_facts_value#"ip_address = "}" && dev_lease=$ipv4
                        break
                        ;;
                esac
                ;;
        esac
    done <"$DATA/.facts"
    [ "$dev_vendor" = "--" ] && dev_vendor=
    [ "$dev_product" = "--" ] && dev_product=
    [ "$dev_connection" = "--" ] && dev_connection=
    return 0
}

# Sets shown_address to the address/prefix the view shows for the device
# read by read_device_facts, the one a static change replaces: the first of
# its profile's addresses when the profile sets them by hand, else the
# lease's (with the prefix the device runs it with), else the first the
# device runs. NetworkManager lists a device's addresses in an order of its
# own, so the profile's order is the one that stays.
read_shown_address() {
    shown_address=$dev_address
    if [ "$dev_profile_method" = manual ] && [ -n "$dev_profile_addresses" ]; then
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

# Pause between two reads of a view that is still changing: short, as each
# read is itself a few tens of milliseconds and the view settles within a
# few hundred.
SETTLE_PAUSE=0.02
# Hundredths of a second a view may take to settle, in all; the reads
# stop after SETTLE_READS even without a clock.
SETTLE_WAIT_CS=100
SETTLE_READS=20

# The status read_facts_until returns when the time or the reads ran out
# before its condition held: no reader's status (1, 2, 8, 10, TIMED_OUT).
STILL_CHANGING=3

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
# the last answer stands. Same status as read_device_facts. Sets the dev_*
# facts, ipv4 and octet, and deadline_cs, now_cs and left_bound.
read_settled_device_facts() {
    read_device_facts "$1" || return
    device_facts_settled && return 0
    sleep "$SETTLE_PAUSE"
    read_facts_until "$1" "$SETTLE_WAIT_CS" $((SETTLE_READS - 1)) device_facts_settled
    _read_settled_device_facts_status=$?
    [ "$_read_settled_device_facts_status" -eq "$STILL_CHANGING" ] || return "$_read_settled_device_facts_status"
}

# Ends the script with the reason when the device's facts could not be
# read (STATUS from read_settled_device_facts) or NetworkManager does not
# manage the device, so that no change can be made to it. Sets
# command_error on its way.
require_managed_device() {
    [ "$2" -eq 0 ] || command_failed "reading $1 from NetworkManager" "$2" "$READ_BOUND"
    case $dev_state in
        "10 "*) fail "$1 is not managed by NetworkManager (state $dev_state)" ;;
    esac
}

# Ends the script with the reason selected_device failed: the index line it
# read (in line) names no device of the list. Sets quoted on its way.
fail_unselected() {
    quote_value "$line"
    fail "data/selectedNetworkAdapterIndex.dat holds $quoted, not the index of a device in data/networkAdapterList.dat"
}

# Ends the script with the reason unless selected_device found the adapter
# chosen in the exchange files. Sets device and line (selected_device), and
# quoted on its way out.
require_selected_device() {
    selected_device || fail_unselected
}

# Succeeds when the text is a profile UUID as nmcli prints it.
valid_uuid() {
    case $1 in
        "" | *[!0-9a-fA-F-]*) return 1 ;;
    esac
    [ "${#1}" -eq 36 ]
}

# Asks NetworkManager, in the background, which of its changes polkit would
# ask the person about, for change_bounds to read once the script needs
# them: one D-Bus call, made while the script reads the device. Sets
# permissions_pid, the call change_bounds waits for.
ask_permissions() {
    empty_file "$DATA/.permissions"
    ./within "$READ_BOUND" ./nm_read --timeout "$READ_BOUND" permissions >>"$DATA/.permissions" 2>/dev/null &
    permissions_pid=$!
}

# Sets modify_bound (adding and changing profiles) and apply_bound
# (reapplying and activating them) from ask_permissions' answer:
# CHANGE_BOUND where polkit may ask the person ("auth"), QUICK_CHANGE_BOUND
# where it answers by itself ("yes", "no"). Without an answer, the first
# change (modify_bound) may be a prompt and the rest may not.
change_bounds() {
    modify_bound=$CHANGE_BOUND
    apply_bound=$QUICK_CHANGE_BOUND
    # The shell would name the signal of a call its bound ended; the reason
    # is the read's, not this.
    wait "$permissions_pid" 2>/dev/null || return 0
    _change_bounds_modify='' _change_bounds_apply=''
    while IFS=: read -r _change_bounds_action _change_bounds_result; do
        case $_change_bounds_action in
            org.freedesktop.NetworkManager.settings.modify.system) _change_bounds_modify=$_change_bounds_result ;;
            org.freedesktop.NetworkManager.network-control) _change_bounds_apply=$_change_bounds_result ;;
        esac
    done <"$DATA/.permissions"
    case $_change_bounds_modify in
        yes | no) modify_bound=$QUICK_CHANGE_BOUND ;;
    esac
    [ "$_change_bounds_apply" != auth ] || apply_bound=$CHANGE_BOUND
}

# Runs a change of NetworkManager's profiles (connection add, modify) under
# modify_bound; once one has been answered, polkit keeps that answer and
# asks no more.
profile_change() {
    bounded_change "$modify_bound" "$@" || return
    modify_bound=$QUICK_CHANGE_BOUND
}

# A change's steps from the profile to the device are not cut by the
# hang-up and termination signals a session's end sends before it kills:
# cut between them, the profile holds an address the device does not run,
# and the adapter moves to it at its next start unannounced. The commands
# started meanwhile ignore them too, and stay bounded by within's alarm.
hold_change_signals() {
    trap '' HUP TERM
}

release_change_signals() {
    trap - HUP TERM
}

# Makes the profile's changes take effect on the device, under apply_bound.
# Reapply keeps the link up; a device that runs another profile, or none, is
# given this one (waiting at most $3 seconds; 0 returns once NetworkManager
# took the request). A reapply that NetworkManager did not answer in time
# ends it: activating instead would wait as long again. Ends the script
# with the reason when the change does not take (setting command_error on
# its way).
apply_profile() {
    bounded_change "$apply_bound" nmcli device reapply "$1" >/dev/null
    _apply_profile_status=$?
    [ "$_apply_profile_status" -ne 0 ] || return 0
    [ "$_apply_profile_status" -ne "$TIMED_OUT" ] ||
        command_failed "device reapply of $1" "$_apply_profile_status" "$apply_bound"
    bounded_change "$apply_bound" nmcli --wait "${3:-$ACTIVATION_WAIT}" connection up "$2" ifname "$1" >/dev/null ||
        command_failed "connection up of $2 on $1" "$?" "$apply_bound"
}

# The static settings an adapter had before it was switched to automatic
# addressing, kept so that they can be put back when no DHCP server answers:
# one line each for the device, its profile's UUID, its addresses (each
# address/prefix, the first the one the view showed, separated by blanks),
# gateway, and the DNS servers separated by blanks. A file of one address is
# what earlier versions wrote, and reads the same.
STATIC_BEFORE_DHCP=staticBeforeDHCP.dat

# Writes data/staticBeforeDHCP.dat for DEVICE, UUID, ADDRESSES, GATEWAY and
# DNS whole: into a new file first, renamed into place, so that a write
# that fails (a full disk) or is cut short leaves the previous one as it
# was. Fails when it could not be written.
keep_static_settings() {
    write_lines ".$STATIC_BEFORE_DHCP.new" "$@" &&
        mv -f "$DATA/.$STATIC_BEFORE_DHCP.new" "$DATA/$STATIC_BEFORE_DHCP"
}

# Sets saved_uuid, saved_addresses (comma-separated, as nmcli takes them),
# saved_prefix (the first address's), saved_gateway and saved_dns from
# data/staticBeforeDHCP.dat when it was written for this device and its
# first address is ADDRESS; fails otherwise or when anything in it is not
# what enableDHCP.vbs writes. Sets ipv4 and octet too.
saved_static_settings() {
    saved_uuid='' saved_addresses='' saved_prefix='' saved_gateway='' saved_dns=''
    [ -f "$DATA/$STATIC_BEFORE_DHCP" ] || return 1
    {
        IFS= read -r _saved_static_settings_device &&
            IFS= read -r _saved_static_settings_uuid &&
            IFS= read -r _saved_static_settings_addresses &&
            IFS= read -r _saved_static_settings_gateway &&
            IFS= read -r _saved_static_settings_dns
    } <"$DATA/$STATIC_BEFORE_DHCP" || return 1
    [ "${_saved_static_settings_device%"$CR"}" = "$1" ] || return 1
    _saved_static_settings_uuid=${_saved_static_settings_uuid%"$CR"}
    valid_uuid "$_saved_static_settings_uuid" || return 1
    _saved_static_settings_addresses=${_saved_static_settings_addresses%"$CR"}
    [ "${_saved_static_settings_addresses%%[/ ]*}" = "$2" ] || return 1
    _saved_static_settings_first=${_saved_static_settings_addresses%% *}
    saved_prefix=${_saved_static_settings_first#*/}
    _saved_static_settings_gateway=${_saved_static_settings_gateway%"$CR"}
    if [ -n "$_saved_static_settings_gateway" ]; then
        ipv4_address "$_saved_static_settings_gateway" || return 1
        saved_gateway=$ipv4
    fi
    for _saved_static_settings_entry in $_saved_static_settings_addresses; do
        valid_address_with_prefix "$_saved_static_settings_entry" || return 1
        saved_addresses=${saved_addresses:+$saved_addresses,}$_saved_static_settings_entry
    done
    for _saved_static_settings_server in ${_saved_static_settings_dns%"$CR"}; do
        ipv4_address "$_saved_static_settings_server" || return 1
        saved_dns=${saved_dns:+$saved_dns }$ipv4
    done
    saved_uuid=$_saved_static_settings_uuid
}
