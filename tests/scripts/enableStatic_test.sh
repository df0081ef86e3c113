#!/bin/sh
# work/enableStatic.vbs on answers as the reader prints them and a stand-in
# writer that records each change (no NetworkManager, no network): a static
# change replaces the address the view shows and keeps the others, refuses
# an address it must not set and exchange files the tool did not write
# before any change, carries a change through a session's end, names the
# step that failed, and tells a read that fails while the address is
# awaited from a wait that ran out:
#   enableStatic_test.sh WORK_DIR
set -u
test_name=enableStatic
test_work_dir=${1:-}
. "$(dirname "$0")/../lib/stand_in_work.sh"
. "$(dirname "$0")/../lib/change_answers.sh"

# --- a static change replaces the address shown, and only that one --------
static_change_to 192.0.2.61
answers_for Wired "10.1.2.3/8 192.0.2.60/24" manual "192.0.2.60/24 10.1.2.3/8" "" -- \
    Wired "10.1.2.3/8 192.0.2.61/24" manual "192.0.2.61/24 10.1.2.3/8"
run enableStatic.vbs
check "two addresses: the change succeeds" equals "$(line0 enableStatic.dat)" "成功"
check "... replacing the profile's first, by its address" equals "$(modified)" \
    "address|tst0|$uuid|192.0.2.61/24|192.0.2.60|192.0.2.1||"

static_change_to 10.1.2.4
answers_for Wired "192.0.2.60/24 10.1.2.3/8" manual "10.1.2.3/8 192.0.2.60/24" "" -- \
    Wired "192.0.2.60/24 10.1.2.4/8" manual "10.1.2.4/8 192.0.2.60/24"
run enableStatic.vbs
check "two addresses the other way round: the first replaced with its own prefix" equals "$(modified)" \
    "address|tst0|$uuid|10.1.2.4/8|10.1.2.3|192.0.2.1||"

# A name that holds a line break and a field, as the reader prints it.
static_change_to 192.0.2.61
answers_for 'x\x0AIP4.DNS[1]:6.6.6.6' 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
run enableStatic.vbs
check "a hostile name: the device's own prefix is written" equals "$(modified)" \
    "address|tst0|$uuid|192.0.2.61/24|192.0.2.60|192.0.2.1||"

static_change_to 192.0.2.151
answers_for Wired "10.9.9.9/8 192.0.2.150/24" auto 10.9.9.9/8 192.0.2.150 -- \
    Wired "10.9.9.9/8 192.0.2.151/24" manual "192.0.2.151/24 10.9.9.9/8"
run enableStatic.vbs
check "from DHCP: the lease's prefix, gateway and DNS servers (not the device's), no address of the profile replaced" \
    equals "$(modified)" "address|tst0|$uuid|192.0.2.151/24||192.0.2.1|192.0.2.53,192.0.2.54|"

# A lease's DNS servers are the lease's own, not the device's list (which
# holds the profile's too): the writer puts the profile's first.
static_change_to 192.0.2.151
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.151/24 manual 192.0.2.151/24
sed -i -e 's|^IP4.DNS\[2\]:.*|&\nIP4.DNS[3]:198.51.100.53|' -e 's|domain_name_servers = .*|domain_name_servers = 192.0.2.99|' \
    "$answers/device-tst0.txt"
run enableStatic.vbs
check "from DHCP: the lease's DNS servers alone, whatever the device runs" \
    equals "$(modified)" "address|tst0|$uuid|192.0.2.151/24||192.0.2.1|192.0.2.99|"
# A profile sharing its connection: the address shown is its own, replaced
# in place (the writer keeps it shared).
static_change_to 10.42.0.2
answers_for Wired 10.42.0.1/24 shared 10.42.0.1/24 "" -- Wired 10.42.0.2/24 shared 10.42.0.2/24
run enableStatic.vbs
check "a shared profile: its address replaced in place" equals "$(modified)" "address|tst0|$uuid|10.42.0.2/24|10.42.0.1|192.0.2.1||"

# The address the device already runs as its static one: nothing to change.
static_change_to 192.0.2.60
answers_for Wired "10.1.2.3/8 192.0.2.60/24" manual "192.0.2.60/24 10.1.2.3/8" "" -- Wired "" manual ""
run enableStatic.vbs
check "the address it runs already: success, no change asked for" \
    equals "$(line0 enableStatic.dat) $(changes)" "成功 0"

# The profile's first address is the one asked for, but the device does not
# run it (a change cut short): the change is made, not taken as done.
static_change_to 192.0.2.61
answers_for Wired 192.0.2.60/24 manual 192.0.2.61/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
run enableStatic.vbs
check "the profile holds the address, the device does not: the change is made" \
    equals "$(line0 enableStatic.dat) $(changes)" "成功 1"

# Addresses refused before anything changes: held by another host, the
# network's or broadcast address, and what the tool never writes.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
printf 'hardware address 52:54:00:aa:bb:cc\n' >"$answers/probe-holder"
static_change_to 192.0.2.61
check "an address another host holds: refused, naming the holder" \
    failed_saying "192.0.2.61 is held by another host on tst0 (hardware address 52:54:00:aa:bb:cc)" run enableStatic.vbs
check "... as its result file says" equals "$(line0 enableStatic.dat)" "失敗"
check "... before any change" test ! -e "$answers/nm_write.log"
rm -f "$answers/probe-holder"
while IFS='|' read -r requested why; do
    static_change_to "$requested"
    rm -f "$answers/nm_write.log"
    check "[$requested]: refused, saying why" failed_saying "$why" run enableStatic.vbs
    check "... as its result file says" equals "$(line0 enableStatic.dat)" "失敗"
    check "... before any change" test ! -e "$answers/nm_write.log"
done <<'REFUSED'
192.0.2.255|is the network or broadcast address of its /24
192.0.2.0|is the network or broadcast address of its /24
192.0.2.61.7|not a unicast IPv4 address as the tool writes it
127.0.0.5|not a unicast IPv4 address as the tool writes it
224.0.0.5|not a unicast IPv4 address as the tool writes it
0.1.2.3|not a unicast IPv4 address as the tool writes it
192.0.2.256|not a unicast IPv4 address as the tool writes it
REFUSED

# A session's end sends HUP and TERM: between the profile's change and the
# device's they are not heeded, and the change is carried through.
static_change_to 192.0.2.61
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
: >"$answers/hang-up-at-modify"
run enableStatic.vbs
check "HUP and TERM at the profile's change: the change is carried through" \
    equals "$(line0 enableStatic.dat) $(test -e "$answers/changed" && echo applied)" "成功 applied"

# A NetworkManager that does not answer the first read.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
echo 142 >"$answers/device-tst0.status"
check "no answer in time: failure, saying NetworkManager did not answer" \
    failed_saying "NetworkManager did not answer reading tst0 from NetworkManager within 10 s" run enableStatic.vbs
check "... as its result file says" equals "$(line0 enableStatic.dat)" "失敗"

# A change that fails is named by the step the writer was at.
check_failing_steps <<CASES
static|profile|142||NetworkManager did not answer connection modify of $uuid within 90 s
static|profile|1|$permission_denied|connection modify of $uuid not authorised: polkit refused it
static|reapply|142||NetworkManager did not answer device reapply of tst0 within 10 s
static|activate|4||connection up of $uuid on tst0: NetworkManager could not bring the profile up on the device
static|activate|3||connection up of $uuid on tst0: the device was not up within the activation's wait
CASES

# The bounds the writer is handed (change_bounds chooses them, as
# scripts.helpers checks): the profile's, the device's, and the wait for an
# activation and for the address to show.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
static_change_to 192.0.2.61
permissions_answer auth yes
run enableStatic.vbs
check "polkit asking for the profile, not for the device: the writer waits [90 10 8 3]" \
    equals "$(cat "$answers/nm_write.options")" "90 10 8 3"

# A change polkit was asking the person about, past its bound: NetworkManager
# may still make it once the password is given, and the reason says so.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
static_change_to 192.0.2.61
echo 'org.freedesktop.NetworkManager.settings.modify.system:auth' >"$answers/permissions.txt"
echo 142 >"$answers/nm_write.status"
run enableStatic.vbs
check "a change past its bound while polkit asked: failure" equals "$(line0 enableStatic.dat)" "失敗"
check "... saying a password given later may still make it" said \
    "the change of $uuid was not authorised within 90 s while polkit was asking for an administrator's password"

# Exchange files the tool did not write: an index or a list entry that names
# no adapter, or would be an option, a path or code, changes nothing.
cp "$data/networkAdapterList.dat" "$root/list.good"
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
static_change_to 192.0.2.61
for index in 0 00 01 2 -1 '1;touch ../pwned' '$(touch ../pwned)' '1 1' 99999999999999999999 --help ''; do
    printf '%s\r\n' "$index" >"$data/selectedNetworkAdapterIndex.dat"
    rm -f "$answers/nm_write.log"
    check "index [$index] refused, naming the file" \
        failed_saying "data/selectedNetworkAdapterIndex.dat holds \"" run enableStatic.vbs
    check "... as its result file says" equals "$(line0 enableStatic.dat)" "失敗"
    run enableDHCP.vbs
    check "... by the switch to DHCP too" equals "$(line0 enableDHCP.dat)" "失敗"
    check "... before any change" test ! -e "$answers/nm_write.log"
done
printf '1\r\n' >"$data/selectedNetworkAdapterIndex.dat"
for entry in '-h tst0' '--help' 'tst0;touch' '$(touch ../pwned)' '../../etc' "$(printf 'tst0\rlan1')" \
    "$(head -c 16 /dev/zero | tr '\0' a)" 'tst0é'; do
    printf '%s - イーサネット\r\n' "$entry" >"$data/networkAdapterList.dat"
    rm -f "$answers/nm_write.log" "$answers/nm_read.log"
    check "list entry [$(printf '%s' "$entry" | tr '\r' ' ')] refused, as naming no adapter" \
        failed_saying "not the index of a device in data/networkAdapterList.dat" run enableStatic.vbs
    check "... as its result file says" equals "$(line0 enableStatic.dat)" "失敗"
    check "... before any command sees it" test ! -e "$answers/nm_write.log" -a ! -e "$answers/nm_read.log"
done
cp "$root/list.good" "$data/networkAdapterList.dat"
check "nothing was run that a file named" test ! -e "$root/pwned" -a ! -e "$root/work/pwned"

# --- the wait for the address ---------------------------------------------------
static_change_to 192.0.2.61
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.60/24 manual 192.0.2.61/24
run enableStatic.vbs
check "an address that never shows: failure" equals "$(line0 enableStatic.dat)" "失敗"
# (On a loaded machine the last read, bounded by the little time left, may
# be cut short: NetworkManager did not answer it.)
check "... saying it did not show" said_either "NetworkManager did not show 192.0.2.61 on tst0 within 2 s" \
    "NetworkManager did not answer reading tst0 while 192.0.2.61 was to show"
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.60/24 manual 192.0.2.61/24
echo 1 >"$answers/device-tst0.after.status"
check "a read that fails while the address is awaited: failure, naming the failed read, not a wait that ran out" \
    failed_saying "reading tst0 while 192.0.2.61 was to show failed with status 1" run enableStatic.vbs
check "... as its result file says" equals "$(line0 enableStatic.dat)" "失敗"
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.60/24 manual 192.0.2.61/24
: >"$answers/device-tst0.after.hang"
started=$(date +%s)
run enableStatic.vbs
check "a read that never answers while the address is awaited: failure within the wait's bound" \
    test "$(line0 enableStatic.dat) $(($(date +%s) - started <= 4))" = "失敗 1"
check "... saying NetworkManager did not answer" said "NetworkManager did not answer reading tst0 while 192.0.2.61 was to show"

finish_checks "enableStatic"
