#!/bin/sh
# The two change scripts on answers as the reader prints them and a
# stand-in writer that records each change (no NetworkManager, no network):
# a static change replaces the address the view shows and keeps the others;
# the settings kept for the way back to static hold every address, survive
# a second switch to DHCP and a failed change, and are written whole; a
# read that fails while the address is awaited is named as such:
#   changes_test.sh WORK_DIR
set -u
test_name=changes
test_work_dir=${1:-}
. "$(dirname "$0")/../lib/stand_in_work.sh"
uuid=0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11

# The reader's answer for tst0: NAME, the addresses the device runs (the
# first argument, blank-separated), the profile's method and addresses,
# and a lease's address. A manual profile has a gateway and DNS servers of
# its own, one with its name for DNS over TLS; uuid names the profile the
# device runs, none where it is empty.
device_answer() {
    echo "GENERAL.TYPE:ethernet"
    echo "GENERAL.STATE:100 (connected)"
    echo "GENERAL.CONNECTION:$1"
    [ -z "$uuid" ] || echo "GENERAL.CON-UUID:$uuid"
    _n=0
    for _a in $2; do
        _n=$((_n + 1))
        echo "IP4.ADDRESS[$_n]:$_a"
    done
    echo "IP4.GATEWAY:192.0.2.1"
    echo "IP4.DNS[1]:192.0.2.53"
    echo "IP4.DNS[2]:192.0.2.54"
    echo "PROFILE.IPV4.METHOD:$3"
    _n=0
    for _a in $4; do
        _n=$((_n + 1))
        echo "PROFILE.IPV4.ADDRESS[$_n]:$_a"
    done
    if [ "$3" = manual ]; then
        echo "PROFILE.IPV4.GATEWAY:192.0.2.1"
        echo "PROFILE.IPV4.DNS[1]:192.0.2.53#dns.example"
        echo "PROFILE.IPV4.DNS[2]:192.0.2.54"
    fi
    [ -z "${5:-}" ] || echo "DHCP4.OPTION[1]:ip_address = $5"
}

# Sets the answers before and after the change: DEVICE_ANSWER's five
# arguments (the lease's address empty where there is none), '--', and the
# five of the answer once the change is applied.
answers_for() {
    rm -f "$answers/"*
    device_answer "$1" "$2" "$3" "$4" "$5" >"$answers/device-tst0.txt"
    shift 6
    device_answer "$@" >"$answers/device-tst0.after.txt"
}

said_either() { grep -q -F -e "$1" -e "$2" "$root/why" || { echo "     said: $(cat "$root/why")"; return 1; }; }
# The changes the stand-in writer was asked for, and how many.
modified() { grep -e '^address|' -e '^static|' -e '^automatic|' "$answers/nm_write.log"; }
changes() { if [ -e "$answers/nm_write.log" ]; then grep -c '' "$answers/nm_write.log"; else echo 0; fi; }
static_change_to() { printf '%s\r\n' "$1" >"$data/staticIPAddress.dat"; }

# --- a static change replaces the address shown, and only that one --------
static_change_to 192.0.2.61
answers_for Wired "10.1.2.3/8 192.0.2.60/24" manual "192.0.2.60/24 10.1.2.3/8" "" -- \
    Wired "10.1.2.3/8 192.0.2.61/24" manual "192.0.2.61/24 10.1.2.3/8"
run enableStatic.vbs
check "two addresses: the change succeeds" equals "$(line0 enableStatic.dat)" "成功"
check "... replacing the profile's first, by its address" equals "$(modified)" \
    "address|tst0|$uuid|192.0.2.61/24|192.0.2.60|192.0.2.1|192.0.2.53,192.0.2.54|"

static_change_to 10.1.2.4
answers_for Wired "192.0.2.60/24 10.1.2.3/8" manual "10.1.2.3/8 192.0.2.60/24" "" -- \
    Wired "192.0.2.60/24 10.1.2.4/8" manual "10.1.2.4/8 192.0.2.60/24"
run enableStatic.vbs
check "two addresses the other way round: the first replaced with its own prefix" equals "$(modified)" \
    "address|tst0|$uuid|10.1.2.4/8|10.1.2.3|192.0.2.1|192.0.2.53,192.0.2.54|"

# A name that holds a line break and a field, as the reader prints it.
static_change_to 192.0.2.61
answers_for 'x\x0AIP4.DNS[1]:6.6.6.6' 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
run enableStatic.vbs
check "a hostile name: the device's own DNS servers and prefix are written" equals "$(modified)" \
    "address|tst0|$uuid|192.0.2.61/24|192.0.2.60|192.0.2.1|192.0.2.53,192.0.2.54|"

static_change_to 192.0.2.151
answers_for Wired "10.9.9.9/8 192.0.2.150/24" auto 10.9.9.9/8 192.0.2.150 -- \
    Wired "10.9.9.9/8 192.0.2.151/24" manual "192.0.2.151/24 10.9.9.9/8"
run enableStatic.vbs
check "from DHCP: the lease's prefix, gateway and DNS servers, no address of the profile replaced" \
    equals "$(modified)" "address|tst0|$uuid|192.0.2.151/24||192.0.2.1|192.0.2.53,192.0.2.54|"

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
run enableStatic.vbs
check "an address another host holds: refused" equals "$(line0 enableStatic.dat)" "失敗"
check "... naming the holder" said "192.0.2.61 is held by another host on tst0 (hardware address 52:54:00:aa:bb:cc)"
check "... before any change" test ! -e "$answers/nm_write.log"
rm -f "$answers/probe-holder"
while IFS='|' read -r requested why; do
    static_change_to "$requested"
    rm -f "$answers/nm_write.log"
    run enableStatic.vbs
    check "[$requested]: refused" equals "$(line0 enableStatic.dat)" "失敗"
    check "... saying why" said "$why"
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
answers_for Wired 192.0.2.150/24 manual 192.0.2.150/24 "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
: >"$answers/hang-up-at-modify"
run enableDHCP.vbs
check "... and so in a switch to DHCP" \
    equals "$(line0 enableDHCP.dat) $(test -e "$answers/changed" && echo applied)" "成功 applied"

# A NetworkManager that does not answer the first read, and a change it refuses.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
echo 142 >"$answers/device-tst0.status"
run enableStatic.vbs
check "no answer in time: failure" equals "$(line0 enableStatic.dat)" "失敗"
check "... saying NetworkManager did not answer" said "NetworkManager did not answer reading tst0 from NetworkManager within 10 s"
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
echo 1 >"$answers/nm_write.status"
run enableDHCP.vbs
check "a switch to DHCP NetworkManager refuses: failure" equals "$(line0 enableDHCP.dat)" "失敗"
check "... naming the step" said "connection modify of $uuid failed with status 1"

# A change that fails is named by the step the writer was at, with the
# reason its status and message give.
permission_denied='Error: org.freedesktop.NetworkManager.Settings.PermissionDenied: Insufficient privileges'
while IFS='|' read -r script at status message why; do
    result=''
    answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
    static_change_to 192.0.2.61
    echo "$status" >"$answers/nm_write.status"
    echo "$at" >"$answers/nm_write.step"
    [ -z "$message" ] || echo "$message" >"$answers/nm_write.error"
    [ "$script" != add ] || printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:30 (disconnected)' >"$answers/device-tst0.txt"
    case $script in
        static) run enableStatic.vbs || result=$(line0 enableStatic.dat) ;;
        *) run enableDHCP.vbs || result=$(line0 enableDHCP.dat) ;;
    esac
    check "[$script failing at $at, status $status]: failure" equals "$result" "失敗"
    check "... saying so" said "$why"
done <<CASES
static|profile|142||NetworkManager did not answer connection modify of $uuid within 90 s
static|profile|1|$permission_denied|connection modify of $uuid not authorised: polkit refused it
static|reapply|142||NetworkManager did not answer device reapply of tst0 within 10 s
static|activate|4||connection up of $uuid on tst0: NetworkManager could not bring the profile up on the device
static|activate|3||connection up of $uuid on tst0: the device was not up within the activation's wait
automatic|reapply|8||device reapply of tst0: NetworkManager is not running
add|profile|10||connection add for tst0: the device or its profile is gone
add|activate|1|$permission_denied|connection up of 5d3c1e5b-7a11-4d3c-9a51-0b0e6a0c2f51 on tst0 not authorised
CASES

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

# A wired device without a profile is given one, automatic from the start,
# in the one change.
rm -f "$answers/"*
printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:30 (disconnected)' >"$answers/device-tst0.txt"
device_answer Wired 192.0.2.150/24 auto "" 192.0.2.150 >"$answers/device-tst0.after.txt"
run enableDHCP.vbs
check "no profile: the switch gives it one, automatic, and changes it no more" \
    equals "$(line0 enableDHCP.dat) $(grep -c '^add-automatic|tst0|$' "$answers/nm_write.log") $(changes)" "成功 1 1"

# Exchange files the tool did not write: an index or a list entry that names
# no adapter, or would be an option, a path or code, changes nothing.
cp "$data/networkAdapterList.dat" "$root/list.good"
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
static_change_to 192.0.2.61
for index in 0 00 01 2 -1 '1;touch ../pwned' '$(touch ../pwned)' '1 1' 99999999999999999999 --help ''; do
    printf '%s\r\n' "$index" >"$data/selectedNetworkAdapterIndex.dat"
    rm -f "$answers/nm_write.log"
    run enableStatic.vbs
    check "index [$index] refused" equals "$(line0 enableStatic.dat)" "失敗"
    check "... naming the file" said "data/selectedNetworkAdapterIndex.dat holds \""
    run enableDHCP.vbs
    check "... by the switch to DHCP too" equals "$(line0 enableDHCP.dat)" "失敗"
    check "... before any change" test ! -e "$answers/nm_write.log"
done
printf '1\r\n' >"$data/selectedNetworkAdapterIndex.dat"
for entry in '-h tst0' '--help' 'tst0;touch' '$(touch ../pwned)' '../../etc' "$(printf 'tst0\rlan1')" \
    "$(head -c 16 /dev/zero | tr '\0' a)" 'tst0é'; do
    printf '%s - イーサネット\r\n' "$entry" >"$data/networkAdapterList.dat"
    rm -f "$answers/nm_write.log" "$answers/nm_read.log"
    run enableStatic.vbs
    check "list entry [$(printf '%s' "$entry" | tr '\r' ' ')] refused" equals "$(line0 enableStatic.dat)" "失敗"
    check "... as naming no adapter" said "not the index of a device in data/networkAdapterList.dat"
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
run enableStatic.vbs
check "a read that fails while the address is awaited: failure" equals "$(line0 enableStatic.dat)" "失敗"
check "... naming the failed read, not a wait that ran out" said "reading tst0 while 192.0.2.61 was to show failed with status 1"
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.60/24 manual 192.0.2.61/24
: >"$answers/device-tst0.after.hang"
started=$(date +%s)
run enableStatic.vbs
check "a read that never answers while the address is awaited: failure within the wait's bound" \
    test "$(line0 enableStatic.dat) $(($(date +%s) - started <= 4))" = "失敗 1"
check "... saying NetworkManager did not answer" said "NetworkManager did not answer reading tst0 while 192.0.2.61 was to show"

# --- the way back to static -----------------------------------------------------
answers_for Wired "10.1.2.3/8 192.0.2.60/24" manual "192.0.2.60/24 10.1.2.3/8" "" -- \
    Wired 192.0.2.150/24 auto "" 192.0.2.150
run enableDHCP.vbs
check "switch to DHCP: success" equals "$(line0 enableDHCP.dat)" "成功"
check "... the profile's static settings kept, every address in its order, the DNS servers' names" \
    equals "$(tr -d '\r' <"$data/staticBeforeDHCP.dat")" \
    "$(printf 'tst0\n%s\n192.0.2.60/24 10.1.2.3/8\n192.0.2.1\n192.0.2.53#dns.example 192.0.2.54' "$uuid")"
check "... and nothing left beside it" test ! -e "$data/.staticBeforeDHCP.dat.new"
cp "$data/staticBeforeDHCP.dat" "$root/kept"

answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.150/24 auto "" 192.0.2.150
run enableDHCP.vbs
check "a second switch to DHCP: success" equals "$(line0 enableDHCP.dat)" "成功"
check "... asking for no change (polkit would ask the person for nothing)" test ! -e "$answers/nm_write.log"
check "... and the kept settings stay" cmp -s "$data/staticBeforeDHCP.dat" "$root/kept"
answers_for Wired "" auto "" "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
run enableDHCP.vbs
check "automatic, but without a lease: the switch is made" \
    equals "$(line0 enableDHCP.dat) $(modified)" "成功 automatic|tst0|$uuid|"
# Its facts never settle (a gateway, no address): a read the settling
# wait's end cuts short is read again whole, not taken for a NetworkManager
# that does not answer.
answers_for Wired "" auto "" "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
: >"$answers/device-tst0.2.hang"
run enableDHCP.vbs
check "a settling read cut short by the wait's end: read again, the switch made" \
    equals "$(line0 enableDHCP.dat) $(grep -c '^device tst0$' "$answers/nm_read.log")" "成功 3"

static_change_to 192.0.2.170
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.150/24 auto "" 192.0.2.150
echo 4 >"$answers/nm_write.status"
run enableStatic.vbs
check "a failed static change on an adapter on DHCP" equals "$(line0 enableStatic.dat)" "失敗"
rm -f "$answers/nm_write.status"
run enableDHCP.vbs
check "... and the switch back to DHCP after it keep the settings" cmp -s "$data/staticBeforeDHCP.dat" "$root/kept"
check "... the switch back asking for no change" equals "$(line0 enableDHCP.dat) $(modified | wc -l)" "成功 1"

answers_for Wired 192.0.2.99/24 manual 192.0.2.99/24 "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
mkdir "$data/.staticBeforeDHCP.dat.new"
run enableDHCP.vbs
check "a write that fails: the switch fails" equals "$(line0 enableDHCP.dat)" "失敗"
check "... saying so" said "cannot write data/staticBeforeDHCP.dat"
check "... before any change" test ! -e "$answers/nm_write.log"
check "... and the settings kept before stay" cmp -s "$data/staticBeforeDHCP.dat" "$root/kept"
rmdir "$data/.staticBeforeDHCP.dat.new"

static_change_to 192.0.2.60
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired "192.0.2.60/24 10.1.2.3/8" manual "192.0.2.60/24 10.1.2.3/8"
run enableStatic.vbs
check "the way back: success" equals "$(line0 enableStatic.dat)" "成功"
check "... with every address, gateway and DNS server kept" equals "$(modified)" \
    "static|tst0|$uuid|192.0.2.60/24,10.1.2.3/8|192.0.2.1|192.0.2.53#dns.example,192.0.2.54|"
check "... and the kept settings are done with" test ! -e "$data/staticBeforeDHCP.dat"

# Kept settings of another device, or of another address, are not used.
printf 'lan9\r\n%s\r\n192.0.2.60/24\r\n192.0.2.9\r\n192.0.2.9\r\n' "$uuid" >"$data/staticBeforeDHCP.dat"
static_change_to 192.0.2.60
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.60/24 manual 192.0.2.60/24
run enableStatic.vbs
check "kept settings of another device: not used" equals "$(modified)" \
    "address|tst0|$uuid|192.0.2.60/24||192.0.2.1|192.0.2.53,192.0.2.54|"
printf 'tst0\r\n%s\r\n192.0.2.60/24 10.1.2.3/8\r\n192.0.2.9\r\n192.0.2.9\r\n' "$uuid" >"$data/staticBeforeDHCP.dat"
static_change_to 192.0.2.70
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.70/24 manual 192.0.2.70/24
run enableStatic.vbs
check "kept settings of another address: not used" equals "$(modified)" \
    "address|tst0|$uuid|192.0.2.70/24||192.0.2.1|192.0.2.53,192.0.2.54|"

# A file of one address, as earlier versions wrote it, reads the same.
printf 'tst0\r\n%s\r\n192.0.2.60/24\r\n192.0.2.1\r\n192.0.2.53\r\n' "$uuid" >"$data/staticBeforeDHCP.dat"
static_change_to 192.0.2.60
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.60/24 manual 192.0.2.60/24
run enableStatic.vbs
check "kept settings of one address: put back" equals "$(modified)" \
    "static|tst0|$uuid|192.0.2.60/24|192.0.2.1|192.0.2.53|"

# Kept settings of another profile (the device has moved to another
# network's since) are not put into the one it runs, and it says so.
other_uuid=9e1b7c2d-5f3a-4e6b-8c1d-2a3b4c5d6e7f
printf 'tst0\r\n%s\r\n192.0.2.60/24\r\n192.0.2.254\r\n192.0.2.99\r\n' "$other_uuid" >"$data/staticBeforeDHCP.dat"
static_change_to 192.0.2.60
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.60/24 manual 192.0.2.60/24
run enableStatic.vbs
check "kept settings of another profile: not used, the address changed in the one the device runs" \
    equals "$(modified)" "address|tst0|$uuid|192.0.2.60/24||192.0.2.1|192.0.2.53,192.0.2.54|"
check "... saying why" said "holds the settings of profile $other_uuid, not of $uuid that tst0 runs: not used"
# A device that runs no profile now: they go back into the profile they name.
printf 'tst0\r\n%s\r\n192.0.2.60/24\r\n192.0.2.254\r\n192.0.2.99\r\n' "$other_uuid" >"$data/staticBeforeDHCP.dat"
answers_for Wired "" auto "" "" -- Wired 192.0.2.60/24 manual 192.0.2.60/24
sed -i '/GENERAL.CON-UUID/d' "$answers/device-tst0.txt"
run enableStatic.vbs
check "a device that runs no profile: the kept settings go into theirs" equals "$(modified)" \
    "static|tst0|$other_uuid|192.0.2.60/24|192.0.2.254|192.0.2.99|"

# A switch to DHCP refused before it reached the device (the file is kept
# first): the device still runs the kept settings, and the way back asks
# for nothing.
answers_for Wired "192.0.2.60/24 10.1.2.3/8" manual "192.0.2.60/24 10.1.2.3/8" "" -- Wired "" manual ""
echo 1 >"$answers/nm_write.status"
echo "$permission_denied" >"$answers/nm_write.error"
run enableDHCP.vbs
check "a refused switch to DHCP: failure" equals "$(line0 enableDHCP.dat)" "失敗"
rm -f "$answers/nm_write.status" "$answers/nm_write.log"
static_change_to 192.0.2.60
run enableStatic.vbs
check "... and the way back after it: success, no change asked for" \
    equals "$(line0 enableStatic.dat) $(changes)" "成功 0"

finish_checks "changes"
