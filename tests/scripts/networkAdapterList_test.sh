#!/bin/sh
# The list script on recorded output of a laptop with Wi-Fi, a container,
# a VPN and libvirt (no such hardware here), and from recorded ip output
# when NetworkManager is not running:
#   networkAdapterList_test.sh WORK_DIR
set -u
work=$(cd "${1:?usage: networkAdapterList_test.sh WORK_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/tolvara-recorded.XXXXXX)
remove_root() { rm -rf "$root"; }
checks_cleanup=remove_root
mkdir -p "$root/work/data"
cp "$work/"*.vbs "$work/"*.sh "$work/within" "$root/work/"
. "$here/../lib/check.sh"

# run_with DIR SCRIPT: runs SCRIPT with DIR's nm_read standing in for the
# reader and DIR first on PATH.
run_with() {
    cp "$1/nm_read" "$root/work/nm_read"
    (cd "$root/work" && PATH="$1:$PATH" sh "./$2") >/dev/null 2>&1
}
# The recorded reader, which finds its recordings in recorded/ beside it.
ln -s "$here/recorded" "$root/work/recorded"
run_script() {
    run_with "$here/recorded" "$1"
}

run_script networkAdapterList.vbs
check "only the adapters a person sets addresses on are listed" \
    cmp "$root/work/data/networkAdapterList.dat" "$here/golden/laptop-list.dat"

# Without NetworkManager, the kernel's links of a machine with containers,
# libvirt, a VPN, traffic shaping and a bond: the bridge and bond ports,
# helper and tunnel links are left out.
run_with "$here/recorded-kernel" networkAdapterList.vbs
check "from the kernel: what a person sets an address on" \
    cmp "$root/work/data/networkAdapterList.dat" "$here/golden/kernel-list.dat"

# NetworkManager's answer is the list whatever device its last line names:
# one that is not listed (loopback, a container engine's idle bridge, Wi-Fi
# P2P, a device in state unknown, before or after the unmanaged ones), or
# none. The kernel is not asked: the ip ahead on PATH records any call.
stand_ins=$root/stand-ins
mkdir -p "$stand_ins"
cat >"$stand_ins/nm_read" <<STAND_IN
#!/bin/sh
case "\$3" in
    devices) cat "$stand_ins/devices.txt" ;;
    *) exit 10 ;;
esac
STAND_IN
cat >"$stand_ins/ip" <<'STAND_IN'
#!/bin/sh
echo "$*" >>"$(dirname "$0")/ip-calls"
exit 1
STAND_IN
chmod +x "$stand_ins/nm_read" "$stand_ins/ip"
printf 'eth0 - イーサネット\r\n' >"$root/eth0-list.dat"
while IFS='|' read -r name devices; do
    printf '%b' "$devices" >"$stand_ins/devices.txt"
    rm -f "$stand_ins/ip-calls"
    run_with "$stand_ins" networkAdapterList.vbs
    check "list ending with $name: the adapter alone" cmp -s "$root/work/data/networkAdapterList.dat" "$root/eth0-list.dat"
    check "list ending with $name: the kernel is not asked" test ! -e "$stand_ins/ip-calls"
done <<'CASES'
loopback|eth0:ethernet:connected\nlo:loopback:connected (externally)\n
an idle bridge|eth0:ethernet:connected\ndock0:bridge:connected (externally)\n
the engine's bridge and loopback|eth0:ethernet:connected\ndock0:bridge:connected (externally)\nlo:loopback:connected (externally)\n
a started container|eth0:ethernet:connected\ndock0:bridge:connected (externally)\nlo:loopback:connected (externally)\nveth1a2b:ethernet:unmanaged\n
Wi-Fi P2P|eth0:ethernet:connected\np2p-dev-wlan0:wifi-p2p:disconnected\n
a device in state unknown|eth0:ethernet:connected\nnew0:ethernet:unknown\n
unknown after unmanaged|eth0:ethernet:connected\nveth1a2b:ethernet:unmanaged\nnew0:ethernet:unknown\n
the adapter alone|eth0:ethernet:connected\n
CASES
printf '' >"$stand_ins/devices.txt"
rm -f "$stand_ins/ip-calls"
run_with "$stand_ins" networkAdapterList.vbs
check "no devices at all: an empty list" test ! -s "$root/work/data/networkAdapterList.dat"
check "no devices at all: the kernel is not asked" test ! -e "$stand_ins/ip-calls"

finish_checks "networkAdapterList"
