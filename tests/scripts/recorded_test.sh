#!/bin/sh
# The list and configuration scripts on recorded nmcli output of a laptop
# with Wi-Fi, a container, a VPN and libvirt (no such hardware here), and
# the list from recorded ip output when NetworkManager is not running:
#   recorded_test.sh WORK_DIR
set -u
work=$(cd "${1:?usage: recorded_test.sh WORK_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/tolvara-recorded.XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/work/data"
cp "$work/"*.vbs "$work/"*.sh "$work/within" "$root/work/"
. "$here/../lib/check.sh"

# The recorded nmcli comes first on PATH.
run_script() {
    (cd "$root/work" && PATH="$here/recorded:$PATH" sh "./$1") >/dev/null 2>&1
}

run_script networkAdapterList.vbs
check "only the adapters a person sets addresses on are listed" \
    cmp "$root/work/data/networkAdapterList.dat" "$here/golden/laptop-list.dat"

printf '2\r\n' >"$root/work/data/selectedNetworkAdapterIndex.dat"
run_script networkAdapterConfiguration.vbs
check "Wi-Fi: the address" cmp "$root/work/data/ipAddress.dat" "$here/golden/wifi-ipAddress.dat"
check "Wi-Fi: automatic" grep -q -x "$(printf '有効\r')" "$root/work/data/dhcpEnabled.dat"
check "Wi-Fi: the first DNS server" grep -q -x "$(printf '192.168.10.1\r')" "$root/work/data/primaryDNS.dat"
check "Wi-Fi: the description names the network joined" \
    cmp "$root/work/data/networkAdapterConfiguration.dat" "$here/golden/wifi-configuration.dat"

# Without NetworkManager, the kernel's links of a machine with containers,
# libvirt, a VPN, traffic shaping and a bond: the bridge and bond ports,
# helper and tunnel links are left out.
(cd "$root/work" && PATH="$here/recorded-kernel:$PATH" sh ./networkAdapterList.vbs) >/dev/null 2>&1
check "from the kernel: what a person sets an address on" \
    cmp "$root/work/data/networkAdapterList.dat" "$here/golden/kernel-list.dat"

finish_checks "recorded"
