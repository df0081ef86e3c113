#!/bin/sh
# work/enableDHCP.vbs on answers as the reader prints them and a stand-in
# writer that records each change (no NetworkManager, no network): the
# switch is carried through a session's end, a refused one names its step,
# and a wired device without a profile is given one, automatic:
#   enableDHCP_test.sh WORK_DIR
set -u
test_name=enableDHCP
test_work_dir=${1:-}
. "$(dirname "$0")/../lib/stand_in_work.sh"
. "$(dirname "$0")/../lib/change_answers.sh"

# A session's end sends HUP and TERM: between the profile's change and the
# device's they are not heeded, and the change is carried through.
answers_for Wired 192.0.2.150/24 manual 192.0.2.150/24 "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
: >"$answers/hang-up-at-modify"
run enableDHCP.vbs
check "HUP and TERM at the profile's change: the switch is carried through" \
    equals "$(line0 enableDHCP.dat) $(test -e "$answers/changed" && echo applied)" "成功 applied"

# The bounds the writer is handed, as for a static change, and no wait for
# an activation: the tool's own wait for the lease follows.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.150/24 auto "" 192.0.2.150
permissions_answer yes auth
run enableDHCP.vbs
check "polkit answering [yes] for the profile, [auth] for the device: the writer waits [10 90 0 3]" \
    equals "$(cat "$answers/nm_write.options")" "10 90 0 3"

# A change NetworkManager refuses.
answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
echo 1 >"$answers/nm_write.status"
check "a switch to DHCP NetworkManager refuses: failure, naming the step" \
    failed_saying "connection modify of $uuid failed with status 1" run enableDHCP.vbs
check "... as its result file says" equals "$(line0 enableDHCP.dat)" "失敗"

# A change that fails is named by the step the writer was at.
check_failing_steps <<CASES
automatic|reapply|8||device reapply of tst0: NetworkManager is not running
add|profile|10||connection add for tst0: the device or its profile is gone
add|activate|1|$permission_denied|connection up of 5d3c1e5b-7a11-4d3c-9a51-0b0e6a0c2f51 on tst0 not authorised
CASES

# A wired device without a profile is given one, automatic from the start,
# in the one change.
rm -f "$answers/"*
printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:30 (disconnected)' >"$answers/device-tst0.txt"
device_answer Wired 192.0.2.150/24 auto "" 192.0.2.150 >"$answers/device-tst0.after.txt"
run enableDHCP.vbs
check "no profile: the switch gives it one, automatic, and changes it no more" \
    equals "$(line0 enableDHCP.dat) $(grep -c '^add-automatic|tst0|$' "$answers/nm_write.log") $(changes)" "成功 1 1"

# A device that runs no profile but has one NetworkManager would bring up
# on it: that one is switched, its static settings kept, and no second
# profile added.
rm -f "$answers/"*
printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:30 (disconnected)' "PROFILE.UUID:$uuid" \
    'PROFILE.IPV4.METHOD:manual' 'PROFILE.IPV4.ADDRESS[1]:192.0.2.60/24' 'PROFILE.IPV4.GATEWAY:192.0.2.1' \
    >"$answers/device-tst0.txt"
device_answer Wired 192.0.2.150/24 auto "" 192.0.2.150 >"$answers/device-tst0.after.txt"
run enableDHCP.vbs
check "a profile it does not run: that one switched, none added" \
    equals "$(line0 enableDHCP.dat) $(modified) $(changes)" "成功 automatic|tst0|$uuid| 1"
check "... its static settings kept" equals "$(sed -n 2,3p "$data/staticBeforeDHCP.dat" | tr -d '\r' | tr '\n' ' ')" \
    "$uuid 192.0.2.60/24 "
# A device without any profile that is not wired is not given one.
rm -f "$answers/"*
printf '%s\n' 'GENERAL.TYPE:wifi' 'GENERAL.STATE:30 (disconnected)' >"$answers/device-tst0.txt"
check "a Wi-Fi device without a profile: refused, saying why" \
    failed_saying "tst0 has no profile, and only a wired device is given one of its own" run enableDHCP.vbs
check "... before any change" equals "$(changes)" 0

finish_checks "enableDHCP"
