#!/bin/sh
# The settings work/static_settings.sh keeps for the way back to static,
# through the two change scripts on answers as the reader prints them and a
# stand-in writer (no NetworkManager, no network): a switch to DHCP keeps
# every address in its order, the gateway and the DNS servers' names, written
# whole; they survive a second switch and a failed change; the way back
# puts them back, and kept settings of another device, address or profile
# are not used:
#   static_settings_test.sh WORK_DIR
set -u
test_name=static_settings
test_work_dir=${1:-}
. "$(dirname "$0")/../lib/stand_in_work.sh"
. "$(dirname "$0")/../lib/change_answers.sh"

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
check "a write that fails: the switch fails, saying so" \
    failed_saying "cannot write data/staticBeforeDHCP.dat" run enableDHCP.vbs
check "... as its result file says" equals "$(line0 enableDHCP.dat)" "失敗"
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

finish_checks "static_settings"
