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
    "$(printf 'tst0\n%s\n192.0.2.60/24 10.1.2.3/8\n192.0.2.1\n192.0.2.53#dns.example 192.0.2.54\nmanual' "$uuid")"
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
    "static|tst0|$uuid|192.0.2.60/24,10.1.2.3/8|192.0.2.1|192.0.2.53#dns.example,192.0.2.54|manual|"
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
    "static|tst0|$uuid|192.0.2.60/24|192.0.2.1|192.0.2.53|manual|"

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
    "static|tst0|$other_uuid|192.0.2.60/24|192.0.2.254|192.0.2.99|manual|"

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

# An address the tool puts back names the profile it was read from (the
# second line of ipAddress.dat, copied): it goes back only into that one.
restore_to() { printf '%s\r\n%s\r\n' "$1" "$2" >"$data/staticIPAddress.dat"; }
printf 'tst0\r\n%s\r\n192.0.2.60/24\r\n192.0.2.254\r\n192.0.2.99\r\n' "$other_uuid" >"$data/staticBeforeDHCP.dat"
cp "$data/staticBeforeDHCP.dat" "$root/kept"
restore_to 192.0.2.60 "$other_uuid"
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.60/24 manual 192.0.2.60/24
check "putting back an address of another profile than the device runs now: refused" \
    failed_saying "192.0.2.60 was to go back into profile $other_uuid, and tst0 runs \"Wired\" ($uuid) now: nothing was changed" \
    run enableStatic.vbs
check "... no change asked for, and the kept settings stay" \
    equals "$(changes) $(cmp -s "$data/staticBeforeDHCP.dat" "$root/kept" && echo kept)" "0 kept"
restore_to 192.0.2.60 "$uuid"
printf 'tst0\r\n%s\r\n192.0.2.60/24\r\n192.0.2.1\r\n192.0.2.53\r\n' "$other_uuid" >"$data/staticBeforeDHCP.dat"
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.60/24 manual 192.0.2.60/24
run enableStatic.vbs
check "putting back an address of the profile it runs, settings kept of another: not used" \
    equals "$(modified)" "address|tst0|$uuid|192.0.2.60/24||192.0.2.1|192.0.2.53,192.0.2.54|"
check "... saying why" said "holds the settings of profile $other_uuid, not of $uuid the address was read from: not used"
# A second line of anything else (another address) names no profile: the
# address is a change like any other.
restore_to 192.0.2.60 "fe80::1"
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 192.0.2.60/24 manual 192.0.2.60/24
run enableStatic.vbs
check "a second line that names no profile: the address changed in the profile the device runs" \
    equals "$(modified)" "address|tst0|$uuid|192.0.2.60/24||192.0.2.1|192.0.2.53,192.0.2.54|"

# A profile that shares its connection keeps sharing: the way back gives
# it back its method, and every address its label.
fresh_case
answers_for Wired 10.42.0.1/24 shared "10.42.0.1/24 10.1.2.3/8" "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
sed -i 's|^PROFILE.IPV4.ADDRESS\[1\]:10.42.0.1/24$|&\nPROFILE.IPV4.LABEL[1]:tst0:share|' "$answers/device-tst0.txt"
run enableDHCP.vbs
check "a shared profile switched to DHCP: its settings kept, its method and labels with them" \
    equals "$(tr -d '\r' <"$data/staticBeforeDHCP.dat")" \
    "$(printf 'tst0\n%s\n10.42.0.1/24@tst0:share 10.1.2.3/8\n\n\nshared' "$uuid")"
static_change_to 10.42.0.1
answers_for Wired 192.0.2.150/24 auto "" 192.0.2.150 -- Wired 10.42.0.1/24 shared 10.42.0.1/24
run enableStatic.vbs
check "... and given back" equals "$(modified)" "static|tst0|$uuid|10.42.0.1/24@tst0:share,10.1.2.3/8|||shared|"
# A label is the address's it follows, and only what a label can be.
fresh_case
answers_for Wired 192.0.2.60/24 manual "192.0.2.60/24 192.0.2.999/24 10.1.2.3/8" "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
sed -i -e 's|^PROFILE.IPV4.ADDRESS\[1\]:.*$|&\nPROFILE.IPV4.LABEL[2]:tst0:other|' \
    -e 's|^PROFILE.IPV4.ADDRESS\[2\]:.*$|&\nPROFILE.IPV4.LABEL[2]:tst0:lost|' \
    -e 's|^PROFILE.IPV4.ADDRESS\[3\]:.*$|&\nPROFILE.IPV4.LABEL[3]:a;b\nPROFILE.IPV4.LABEL[1]:tst0:late|' \
    "$answers/device-tst0.txt"
run enableDHCP.vbs
check "a label of another address, after a dropped one, a malformed one, one out of its place: none kept" \
    equals "$(sed -n 3p "$data/staticBeforeDHCP.dat" | tr -d '\r')" "192.0.2.60/24 10.1.2.3/8"

finish_checks "static_settings"
