#!/bin/sh
# The duplicate-address probe refuses anything but an IPv4 address and an
# interface name, and sends nothing then (status 2, "cannot tell"), saying
# so; a probe it cannot send says why.
#   address_probe_test.sh WORK_DIR
set -u
probe=$(cd "${1:?usage: address_probe_test.sh WORK_DIR}" && pwd)/address_probe
. "$(dirname "$0")/../lib/check.sh"

# Runs the probe, which fails as these cases mean only with status 2,
# "cannot tell"; any other status counts as a success, saying which.
cannot_tell() {
    "$probe" "$@" >/dev/null
    _cannot_tell_status=$?
    [ "$_cannot_tell_status" -ne 2 ] || return 1
    echo "     status $_cannot_tell_status, not 2"
}

refused="not an IPv4 address and an interface name"
check "no arguments" failed_saying "usage: address_probe ADDRESS DEVICE" cannot_tell
check "one argument" failed_saying "usage: address_probe ADDRESS DEVICE" cannot_tell 192.0.2.1
check "three arguments" failed_saying "usage: address_probe ADDRESS DEVICE" cannot_tell 192.0.2.1 lo extra
while IFS='|' read -r address device; do
    check "[$address] on [$device]: refused" failed_saying "$refused" cannot_tell "$address" "$device"
done <<'CASES'
192.0.2|lo
192.0.2.1.5|lo
192.0.2.256|lo
1921.0.2.1|lo
-1.0.2.1|lo
192.0.2.1 |lo
192..2.1|lo
192.0.2.1;reboot|lo
$(reboot)|lo
|lo
192.0.2.1|-h
192.0.2.1|../etc
192.0.2.1|lo;reboot
192.0.2.1|aaaaaaaaaaaaaaaa
192.0.2.1|
CASES
# Well-formed, but there is no such device to send the probe on.
check "a device that is not there: cannot tell, saying why" \
    failed_saying "address_probe: cannot send on no-such-dev0: No such device" cannot_tell 192.0.2.1 no-such-dev0
check "the highest octets and the longest name are taken" failed_saying "address_probe: cannot send on aaaaaaaaaaaaaaa" \
    cannot_tell 255.255.255.254 aaaaaaaaaaaaaaa
finish_checks "address_probe"
