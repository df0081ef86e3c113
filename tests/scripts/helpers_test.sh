#!/bin/sh
# The adapter scripts' shared helpers, without a network: each sets only the
# variables its comment documents, so that a caller's own are never
# overwritten, and validates what it reads.
#   helpers_test.sh WORK_DIR
set -u
work=$(cd "${1:?usage: helpers_test.sh WORK_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/tolvara-helpers.XXXXXX)
remove_root() { rm -rf "$root"; }
checks_cleanup=remove_root
mkdir -p "$root/data"
cd "$root" || exit 1
. "$here/../lib/check.sh"
cp "$work/"*.sh "$root/"
# shellcheck source=../../work/script_common.sh
. ./script_common.sh
# shellcheck source=../../work/exchange_values.sh
. ./exchange_values.sh
# shellcheck source=../../work/nm_facts.sh
. ./nm_facts.sh
# shellcheck source=../../work/nm_changes.sh
. ./nm_changes.sh
# shellcheck source=../../work/static_settings.sh
. ./static_settings.sh
set +u

# Succeeds when the command fails.
fails() { ! "$@"; }

# The helpers of work/, shared and each script's own, by the lines that
# define them; the scripts' own are taken out of them to be run here.
SCRIPTS="$work/networkAdapterList.vbs $work/networkAdapterConfiguration.vbs $work/enableStatic.vbs $work/enableDHCP.vbs"
LIBRARY="$work/script_common.sh $work/exchange_values.sh $work/nm_facts.sh $work/nm_changes.sh $work/static_settings.sh $SCRIPTS"
# shellcheck disable=SC2086
HELPERS=$(sed -n 's/^\([a-z_][a-z0-9_]*\)() {$/\1/p' $LIBRARY)
# shellcheck disable=SC2086
sed -n '/^[a-z_][a-z0-9_]*() {$/,/^}$/p' $SCRIPTS >"$root/scripts_own.sh"
# shellcheck source=/dev/null
. "$root/scripts_own.sh"

# Prints the comment right above the definition of helper NAME.
comment_of() {
    # shellcheck disable=SC2086
    awk -v name="$1" '
        FNR == 1 { block = "" }
        /^#/ { block = block $0 "\n"; next }
        $0 == name "() {" { printf "%s", block; exit }
        { block = "" }' $LIBRARY
}

# Prints what the comment of helper NAME says it sets: each part of it from
# a word "Sets" (or "sets") to the end of its sentence or to a colon, the
# comment's lines joined. Elsewhere a comment is prose, and a variable a
# helper sets may well be a word of it.
sets_clauses() {
    comment_of "$1" | sed 's/^#//' | tr '\n' ' ' |
        grep -o '\<[Ss]ets \([^.:]\|[.:][^ ]\)*' || true
}

# Succeeds when VARIABLE is named in TEXT: as a word, or through a word
# PREFIX* (dev_*) it starts with.
named_in() {
    for _named_word in $(printf '%s' "$2" | tr -c 'A-Za-z0-9_*' ' '); do
        case $_named_word in
            "$1") return 0 ;;
            ?*\*) case $1 in "${_named_word%\*}"*) return 0 ;; esac ;;
        esac
    done
    return 1
}

# Succeeds when a scratch variable is some helper's own: _HELPER_NAME.
scratch_of_a_helper() {
    for _scratch_helper in $HELPERS; do
        case $1 in "_${_scratch_helper}_"?*) return 0 ;; esac
    done
    return 1
}

# Runs HELPER ARG... in a subshell (whether it returns or ends the script)
# and fails naming each variable it set or changed that is neither named
# where its comment says what it sets nor a helper's scratch variable (_HELPER_NAME): the shell
# lists its variables before and after.
sets_only_what_it_names() {
    (
        trap 'set | sort >"$root/after.vars"' EXIT
        set | sort >"$root/before.vars"
        "$@" >/dev/null 2>&1
    )
    _sets_comment=$(sets_clauses "$1")
    _sets_wrong=
    for _sets_variable in $(comm -13 "$root/before.vars" "$root/after.vars" |
        sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)=.*/\1/p'); do
        case $_sets_variable in
            # The throwaway of a loop or a read.
            _) ;;
            _*) scratch_of_a_helper "$_sets_variable" || _sets_wrong="$_sets_wrong $_sets_variable" ;;
            *) named_in "$_sets_variable" "$_sets_comment" || _sets_wrong="$_sets_wrong $_sets_variable" ;;
        esac
    done
    [ -z "$_sets_wrong" ] || { echo "     sets what its comment does not name:$_sets_wrong"; return 1; }
}

printf 'lan0 - イーサネット\r\nlan1 - イーサネット\r\n' >data/networkAdapterList.dat
printf '2\r\n' >data/selectedNetworkAdapterIndex.dat
printf 'lan1\r\n12345678-1234-1234-1234-123456789012\r\n198.51.100.10/24\r\n198.51.100.1\r\n198.51.100.1 192.0.2.53\r\n' \
    >"data/$STATIC_BEFORE_DHCP"
printf 'dev_fact line\n' >"$COMMAND_ERRORS"
cp "$work/within" ./within
# A reader that answers with a device on DHCP, and with permissions.
cat >nm_read <<'NM_READ'
#!/bin/sh
case $3 in
    permissions) echo 'org.freedesktop.NetworkManager.settings.modify.system:yes' ;;
    *)
        printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:100 (connected)' 'GENERAL.CONNECTION:Wired' \
            'GENERAL.CON-UUID:12345678-1234-1234-1234-123456789012' 'IP4.ADDRESS[1]:192.0.2.171/24' \
            'IP4.GATEWAY:192.0.2.1' 'IP4.DNS[1]:192.0.2.53' 'PROFILE.IPV4.METHOD:auto' \
            'DHCP4.OPTION[1]:ip_address = 192.0.2.171'
        ;;
esac
NM_READ
chmod +x nm_read

# The facts of a device, as the scripts' own helpers find them.
read_device_facts lan0
printf '192.0.2.7\r\n' >data/staticIPAddress.dat

# Every helper, called as the scripts call it: each sets only what its
# comment names, and keeps its scratch variables under its own name, so
# that a caller's own variables are never overwritten behind its back.
cat >"$root/calls" <<'CALLS'
bounded_read true
bounded_change 1 true
say_why a reason
fail a reason
quote_value 0123456789012345678901234567890123456789x
read_command_error
command_failed step 8 10
read_clock
start_deadline 100
time_left
type_label ethernet
empty_file scratch.dat
remove_file scratch.dat
bounded_read_into data/.scratch true
bounded_read_into_within 1 data/.scratch true
read_nm_into 1 data/.scratch permissions
write_lines scratch.dat one two
write_result scratch.dat 成功
first_line selectedNetworkAdapterIndex.dat
valid_device_name lan0
selected_device
octet_value 007
ipv4_address 198.051.100.7
dns_server 192.0.2.53#dns.example
valid_label lan1:office
valid_prefix 24
prefix_to_mask 20
valid_address_with_prefix 192.0.2.1/24
valid_state 100 (connected)
read_device_facts lan0
profile_sets_addresses
read_shown_address
device_facts_settled
read_facts_until lan0 50 2 device_facts_settled
read_settled_device_facts lan0
require_managed_device lan0 0
fail_unselected
require_selected_device
valid_uuid 12345678-1234-1234-1234-123456789012
ask_permissions
change_bounds
hold_change_signals
release_change_signals
make_change 0 automatic lan0 12345678-1234-1234-1234-123456789012
keep_static_settings lan1 12345678-1234-1234-1234-123456789012 198.51.100.10/24 198.51.100.1 198.51.100.1 manual
saved_static_settings lan1 198.51.100.10
listed_device ethernet connected
listed_kind ethernet
listed_state connected
last_states unmanaged
name_after lan1 lan0
add_to_listing lan1 ethernet
devices_from_nm
helper_link_kind tun
kernel_kind bridge ether lan0
devices_from_kernel
state_label 100 (connected)
device_state_is 100
write_configuration 192.0.2.1/24 192.0.2.254 192.0.2.53 有効
write_unknown why
read_kernel_facts lo
read_kernel_gateway lo
read_resolver
configuration_from_kernel lo why
automatic_addressing
lease_complete
configuration_from_nm lan0
other_addresses
profile_in_effect
requested_address
restored_profile
host_part_usable 192.0.2.7 24
already_static 192.0.2.171
already_automatic
address_shown lan0 192.0.2.171
address_in_view 192.0.2.171
CALLS
while read -r call; do
    [ -n "$call" ] || continue
    # shellcheck disable=SC2086
    check "$call: sets only what its comment names" sets_only_what_it_names $call
done <"$root/calls"
# ... and none is left out of that table.
for helper in $HELPERS; do
    check "$helper is among the helpers checked" grep -q -x -e "$helper" -e "$helper .*" "$root/calls"
done
printf 'lan1\r\n12345678-1234-1234-1234-123456789012\r\n198.51.100.10/24\r\n198.51.100.1\r\n198.51.100.1 192.0.2.53\r\n' \
    >"data/$STATIC_BEFORE_DHCP"

selected_device
check "selected_device: the second adapter" test "$device" = lan1
prefix_to_mask 20
check "prefix_to_mask 20" test "$mask" = 255.255.240.0
ipv4_address 198.051.100.007
check "ipv4_address drops leading zeros" test "$ipv4" = 198.51.100.7
for bad in 1.2.3 1.2.3.4.5 1.2.3.256 1..2.3 .1.2.3 1.2.3. "1.2.3.4 " -1.2.3.4 a.b.c.d ""; do
    check "ipv4_address refuses [$bad]" fails ipv4_address "$bad"
done
for good in lan1 lan1:office eth0.100:a_b-c 123456789012345; do
    check "valid_label accepts [$good]" valid_label "$good"
done
for bad in "" 1234567890123456 "lan1 office" "lan1/x" "-x;y" "a@b"; do
    check "valid_label refuses [$bad]" fails valid_label "$bad"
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

# ... and on a clock of the test's own, at the edges of its hundredths and
# of the read bound: uptime | deadline | what is left, as within takes it.
clock=$root/uptime
while IFS='|' read -r uptime deadline expected; do
    printf '%s 0.00\n' "$uptime" >"$clock"
    CLOCK_FILE=$clock
    deadline_cs=$deadline
    if [ "$expected" = passed ]; then
        check "uptime $uptime, deadline $deadline: passed" fails time_left
    else
        time_left
        check "uptime $uptime, deadline $deadline: $expected s left" test "$left_bound" = "$expected"
    fi
done <<CLOCK
100.00|10001|0.01
100.00|10005|0.05
100.00|10009|0.09
100.00|10010|0.10
100.00|10105|1.05
100.00|10999|9.99
100.00|11000|$READ_BOUND
100.00|90000|$READ_BOUND
100.00|10000|passed
100.00|9999|passed
007.50|800|0.50
CLOCK
printf '12\n' >"$clock"
read_clock
check "an uptime of whole seconds: in hundredths" test "$now_cs" -eq 1200
printf 'x.5 0.00\n' >"$clock"
read_clock
check "an uptime that is not a number: no clock" test "$now_cs" -eq 0
CLOCK_FILE=/proc/uptime

# The bounds a change hands on: the writer gets polkit's bounds and the
# waits, and within, around it, their sum as a last resort.
# modify bound | apply bound | activation wait
cat >within <<'WITHIN'
#!/bin/sh
echo "$1" >within.bound
shift
exec "$@"
WITHIN
chmod +x within
cat >nm_write <<'WRITER'
#!/bin/sh
echo "$*" >writer.words
echo modify
WRITER
chmod +x nm_write
while IFS='|' read -r modify apply wait; do
    modify_bound=$modify apply_bound=$apply
    make_change "$wait" automatic lan1 12345678-1234-1234-1234-123456789012
    check "bounds [$modify|$apply|$wait]: the writer given them" test "$(cat writer.words)" = \
        "--change-timeout $modify --apply-timeout $apply --wait $wait --show-wait $ADDRESS_SHOW_WAIT automatic lan1 12345678-1234-1234-1234-123456789012"
    check "... and within their sum" test "$(cat within.bound)" -eq \
        $((2 * modify + 4 * apply + ADDRESS_SHOW_WAIT + wait))
done <<BOUNDS
$CHANGE_BOUND|$QUICK_CHANGE_BOUND|$ACTIVATION_WAIT
$QUICK_CHANGE_BOUND|$CHANGE_BOUND|0
$QUICK_CHANGE_BOUND|$QUICK_CHANGE_BOUND|0
BOUNDS
cp "$work/within" ./within

# The address rules at every prefix: its mask, and which host parts a
# host can have (the network and broadcast addresses none, but on /31 and
# /32). 127.255.255.255 is the broadcast address of its network at every
# prefix.
dotted() { echo "$(($1 >> 24 & 255)).$(($1 >> 16 & 255)).$(($1 >> 8 & 255)).$(($1 & 255))"; }
prefix=1
while [ "$prefix" -le 32 ]; do
    last=$((0x7fffffff))
    first=$((last - (1 << (32 - prefix)) + 1))
    prefix_to_mask "$prefix"
    check "prefix $prefix: the mask" test "$mask" = "$(dotted $((0xffffffff << (32 - prefix) & 0xffffffff)))"
    if [ "$prefix" -ge 31 ]; then
        check "... every address a host's, the first" host_part_usable "$(dotted "$first")" "$prefix"
        check "... and the last" host_part_usable "$(dotted "$last")" "$prefix"
    else
        check "... the network address no host's" fails host_part_usable "$(dotted "$first")" "$prefix"
        check "... the broadcast address no host's" fails host_part_usable "$(dotted "$last")" "$prefix"
        check "... the first and the last between them a host's" host_part_usable "$(dotted $((first + 1)))" "$prefix"
        check "... and the last" host_part_usable "$(dotted $((last - 1)))" "$prefix"
    fi
    prefix=$((prefix + 1))
done

# The kernel's view of a device with none, one or several addresses: the
# first, and whether that one is a lease's. ip's lines | address | dynamic
mkdir -p "$root/kernel"
while IFS='|' read -r lines address dynamic; do
    printf '%b' "$lines" >"$root/kernel/addresses"
    printf '#!/bin/sh\ncat "%s"\n' "$root/kernel/addresses" >"$root/kernel/ip"
    chmod +x "$root/kernel/ip"
    PATH=$root/kernel:$PATH read_kernel_facts lan1
    # shellcheck disable=SC2154 # set by read_kernel_facts
    check "the kernel's addresses [$lines]: [$address] dynamic [$dynamic]" \
        test "$kernel_address $kernel_dynamic" = "$address $dynamic"
done <<'KERNEL'
||no
2: lan1    inet 198.51.100.10/24 brd 198.51.100.255 scope global noprefixroute lan1\n|198.51.100.10/24|no
2: lan1    inet 192.0.2.150/24 brd 192.0.2.255 scope global dynamic noprefixroute lan1\n|192.0.2.150/24|yes
2: lan1    inet 198.51.100.10/24 scope global lan1\n2: lan1    inet 192.0.2.150/24 scope global dynamic lan1\n|198.51.100.10/24|no
2: lan1    inet 192.0.2.150/24 scope global dynamic lan1\n2: lan1    inet 198.51.100.10/24 scope global lan1\n|192.0.2.150/24|yes
KERNEL

# The device states the scripts read, every one NetworkManager has: its
# name, whether a change may be made (not unmanaged), and whether it runs
# its profile (activated, the one state a switch counts as done in).
# state | name | managed | activated
while IFS='|' read -r state name managed activated; do
    dev_state="$state (state)"
    state_label "$dev_state"
    check "state $state: named $name" test "$state_text" = "$name"
    if [ "$managed" = yes ]; then
        check "... managed" fails device_state_is "$DEVICE_UNMANAGED"
    else
        check "... unmanaged" device_state_is "$DEVICE_UNMANAGED"
    fi
    if [ "$activated" = yes ]; then
        check "... activated" device_state_is "$DEVICE_ACTIVATED"
    else
        check "... not activated" fails device_state_is "$DEVICE_ACTIVATED"
    fi
done <<'STATES'
0|不明|yes|no
10|管理対象外|no|no
20|利用不可|yes|no
30|切断|yes|no
40|接続中|yes|no
50|接続中|yes|no
60|接続中|yes|no
70|接続中|yes|no
80|接続中|yes|no
90|接続中|yes|no
100|接続済み|yes|yes
110|切断中|yes|no
120|失敗|yes|no
1000|不明|yes|no
STATES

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
# A reason is one line however many its text holds, its control characters
# blanks, and cut at REASON_LIMIT bytes: the tool logs it as one entry.
check "say_why: one line, its control characters blanks" \
    test "$(say_why "$(printf 'one\ntwo\rthree\tfour')" 2>&1)" = "adapter script: one two three four"
long_reason=$(head -c 1000 /dev/zero | tr '\0' x)
check "say_why: cut at REASON_LIMIT bytes" test "$(say_why "$long_reason" 2>&1 | wc -c)" -eq $((REASON_LIMIT + 1))
finish_checks "helpers"
