#!/bin/sh
# The duplicate-address probe refuses anything but an IPv4 address and an
# interface name, and sends nothing then (status 2, "cannot tell").
#   address_probe_test.sh WORK_DIR
set -u
probe=$(cd "${1:?usage: address_probe_test.sh WORK_DIR}" && pwd)/address_probe
. "$(dirname "$0")/../lib/check.sh"

cannot_tell() {
    "$probe" "$@" >/dev/null 2>&1
    [ "$?" -eq 2 ]
}

check "no arguments" cannot_tell
check "one argument" cannot_tell 192.0.2.1
check "three arguments" cannot_tell 192.0.2.1 lo extra
while IFS='|' read -r address device; do
    check "[$address] on [$device]" cannot_tell "$address" "$device"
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
192.0.2.1|no-such-dev0
CASES
finish_checks "address_probe"
