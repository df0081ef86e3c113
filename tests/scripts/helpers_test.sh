#!/bin/sh
# The adapter scripts' shared helpers, without a network: each sets only the
# variables its comment documents, so that a caller's own are never
# overwritten, and validates what it reads.
#   helpers_test.sh WORK_DIR
set -u
work=$(cd "${1:?usage: helpers_test.sh WORK_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/tolvara-helpers.XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/data"
cd "$root" || exit 1
. "$here/../lib/check.sh"
# shellcheck source=../../work/adapter_common.sh
. "$work/adapter_common.sh"
set +u

# Succeeds when the command fails.
fails() { ! "$@"; }

# Names a caller may well use for its own values.
caller_names="address prefix mask line device index entry n value fact facts text host a b c d kind name
listing gateway dns uuid status why server old_ifs p o"

set_caller_values() {
    for _name in $caller_names; do
        eval "$_name=caller-$_name"
    done
}

# Fails naming every caller value that a helper changed, except those it documents.
caller_values_kept() {
    _changed=
    for _name in $caller_names; do
        case " $1 " in *" $_name "*) continue ;; esac
        _value=
        eval "_value=\$$_name"
        [ "$_value" = "caller-$_name" ] || _changed="$_changed $_name"
    done
    [ -z "$_changed" ] || { echo "     changed:$_changed"; return 1; }
}

printf 'lan0 - イーサネット\r\nlan1 - イーサネット\r\n' >data/networkAdapterList.dat
printf '2\r\n' >data/selectedNetworkAdapterIndex.dat
printf 'lan1\r\n12345678-1234-1234-1234-123456789012\r\n198.51.100.10/24\r\n198.51.100.1\r\n198.51.100.1 192.0.2.53\r\n' \
    >"data/$STATIC_BEFORE_DHCP"

# helper and its arguments | the variables it documents
while IFS='|' read -r call documented; do
    set_caller_values
    # shellcheck disable=SC2086
    $call >/dev/null 2>&1
    check "$call sets only:$documented" caller_values_kept "$documented"
done <<'CALLS'
selected_device|device line
first_line selectedNetworkAdapterIndex.dat|line
octet_value 007|octet
ipv4_address 198.051.100.7|ipv4 octet
prefix_to_mask 20|mask
type_label ethernet|type_text
write_lines scratch.dat one two|
valid_device_name lan0|
valid_uuid 12345678-1234-1234-1234-123456789012|
saved_static_settings lan1 198.51.100.10|saved_uuid saved_prefix saved_gateway saved_dns ipv4 octet
CALLS

selected_device
check "selected_device: the second adapter" test "$device" = lan1
prefix_to_mask 20
check "prefix_to_mask 20" test "$mask" = 255.255.240.0
ipv4_address 198.051.100.007
check "ipv4_address drops leading zeros" test "$ipv4" = 198.51.100.7
for bad in 1.2.3 1.2.3.4.5 1.2.3.256 1..2.3 .1.2.3 1.2.3. "1.2.3.4 " -1.2.3.4 a.b.c.d ""; do
    check "ipv4_address refuses [$bad]" fails ipv4_address "$bad"
done
for good in 1 8 24 32; do
    check "valid_prefix accepts [$good]" valid_prefix "$good"
done
for bad in "" 0 33 100 -1 2x "2 4" "24;reboot"; do
    check "valid_prefix refuses [$bad]" fails valid_prefix "$bad"
done
saved_static_settings lan1 198.51.100.10
check "saved settings for the same device and address" test "$saved_prefix $saved_gateway $saved_dns" = \
    "24 198.51.100.1 198.51.100.1 192.0.2.53"
check "no saved settings for another address" fails saved_static_settings lan1 198.51.100.11
check "no saved settings for another device" fails saved_static_settings lan0 198.51.100.10
printf 'lan1\r\n12345678-1234-1234-1234-123456789012\r\n198.51.100.10/24\r\n198.51.100.1;reboot\r\n\r\n' \
    >"data/$STATIC_BEFORE_DHCP"
check "a saved gateway that is not an address is refused" fails saved_static_settings lan1 198.51.100.10

# A value from an exchange file as a reason quotes it: whole up to 40 bytes,
# cut there after.
forty=0123456789012345678901234567890123456789
while IFS='|' read -r value expected; do
    quote_value "$value"
    check "quote_value [$value]" test "$quoted" = "$expected"
done <<QUOTES
|""
lan1|"lan1"
$forty|"$forty"
${forty}x|"$forty"...
QUOTES

# A view of one moment, or one in the middle of a change.
# addresses | gateway | DNS servers | lease's address | settled?
while IFS='|' read -r addresses gateway dns lease settled; do
    # shellcheck disable=SC2034 # read by device_facts_settled
    dev_addresses=$addresses dev_address=${addresses%% *} dev_gateway=$gateway dev_dns=$dns dev_lease=$lease
    if [ "$settled" = yes ]; then
        check "settled: [$addresses|$gateway|$dns|$lease]" device_facts_settled
    else
        check "in the middle of a change: [$addresses|$gateway|$dns|$lease]" fails device_facts_settled
    fi
done <<'VIEWS'
198.51.100.10/24|198.51.100.1|198.51.100.1||yes
198.51.100.10/24||||yes
||||yes
192.0.2.171/24|192.0.2.1|192.0.2.53|192.0.2.171|yes
10.0.0.5/8 192.0.2.171/24|192.0.2.1|192.0.2.53|192.0.2.171|yes
|192.0.2.1|192.0.2.53|192.0.2.171|no
198.51.100.10/24|198.51.100.1||192.0.2.171|no
192.0.2.17/24|192.0.2.1|192.0.2.53|192.0.2.171|no
|198.51.100.1|||no
||198.51.100.1||no
VIEWS

# NetworkManager answering first from the middle of a DHCP change, then
# settled: the settled read waits for the second answer.

cp "$work/within" ./within
cat >nm_read <<'NM_READ'
#!/bin/sh
n=$(cat reads 2>/dev/null || echo 0)
echo $((n + 1)) >reads
echo 'GENERAL.TYPE:ethernet'
[ "$n" -gt 0 ] && echo 'IP4.ADDRESS[1]:192.0.2.171/24'
echo 'IP4.GATEWAY:192.0.2.1'
echo 'IP4.DNS[1]:192.0.2.53'
echo 'DHCP4.OPTION[1]:ip_address = 192.0.2.171'
echo 'DHCP4.OPTION[2]:routers = 192.0.2.1'
NM_READ
chmod +x nm_read
read_settled_device_facts lan0
check "a settled read waits for the lease's address" test "$dev_address $dev_lease $(cat reads)" = \
    "192.0.2.171/24 192.0.2.171 2"
set_caller_values
read_settled_device_facts lan0 >/dev/null 2>&1
check "read_settled_device_facts sets only dev_* and line" caller_values_kept ""

# The wall clock of the waits: what is left of a deadline, as within takes
# it, at most READ_BOUND; nothing once it has passed.
left_matches() {
    read_clock
    deadline_cs=$((now_cs + $1))
    if [ "$2" = passed ]; then
        fails time_left
        return
    fi
    time_left || return 1
    # shellcheck disable=SC2254
    case $left_bound in
        $2) return 0 ;;
    esac
    echo "     left_bound [$left_bound]"
    return 1
}
read_clock
check "the clock reads /proc/uptime" test "$now_cs" -gt 0
check "1.25 s left" left_matches 125 '1.2[0-5]'
check "half a second left" left_matches 50 '0.[45][0-9]'
check "more than the read bound left: the read bound" left_matches 5000 "$READ_BOUND"
check "a deadline passed" left_matches -10 passed
check "a deadline of now" left_matches 0 passed
deadline_cs=0
check "without a clock the whole read bound is left" time_left

# Which change polkit may hold up for a password, from NetworkManager's
# answer to GetPermissions as the reader prints it: that one gets the long
# bound, the others the quick one; without an answer, the first change.
cat >nm_read <<'STAND_IN'
#!/bin/sh
[ "$3" = permissions ] && [ -s permissions.txt ] || exit 1
tr '|' ':' <permissions.txt
STAND_IN
chmod +x nm_read
NM_PERMISSION=org.freedesktop.NetworkManager
while IFS='|' read -r modify apply expected; do
    : >permissions.txt
    [ -z "$modify$apply" ] || printf '%s\n' "$NM_PERMISSION.checkpoint-rollback|auth" \
        "$NM_PERMISSION.settings.modify.system|$modify" "$NM_PERMISSION.network-control|$apply" \
        "$NM_PERMISSION.settings.modify.own|auth" >permissions.txt
    ask_permissions
    change_bounds
    check "permissions modify [$modify] control [$apply]: bounds $expected" \
        test "$modify_bound/$apply_bound" = "$expected"
done <<PERMISSIONS
yes|yes|$QUICK_CHANGE_BOUND/$QUICK_CHANGE_BOUND
auth|yes|$CHANGE_BOUND/$QUICK_CHANGE_BOUND
yes|auth|$QUICK_CHANGE_BOUND/$CHANGE_BOUND
auth|auth|$CHANGE_BOUND/$CHANGE_BOUND
no|no|$QUICK_CHANGE_BOUND/$QUICK_CHANGE_BOUND
||$CHANGE_BOUND/$QUICK_CHANGE_BOUND
PERMISSIONS
modify_bound=$CHANGE_BOUND
profile_change true
check "once a change polkit asked about is answered, the next is quick" test "$modify_bound" = "$QUICK_CHANGE_BOUND"
modify_bound=$CHANGE_BOUND
profile_change false
check "... but not while it was refused" test "$modify_bound" = "$CHANGE_BOUND"
set_caller_values
ask_permissions
change_bounds
check "ask_permissions and change_bounds set only what they name" caller_values_kept ""

finish_checks "helpers"
