#!/bin/sh
# End-to-end checks of the adapter scripts against the sandbox network's real
# NetworkManager and DHCP server. Runs as root inside the sandbox's host
# namespace, and runs every script as a desktop user would, unprivileged
# (the sandbox's allowed user unless a check says otherwise):
#   sandbox/sandbox.sh run tests/e2e/scripts_e2e.sh BUILD_DIR
# Prints one line per check and "N passed, N failed" at the end.
set -u

build=$(cd "${1:?usage: scripts_e2e.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/golden
as_user=$here/../../sandbox/as_desktop_user.sh
root=$(mktemp -d /tmp/tolvara-e2e.XXXXXX)
# At the end NetworkManager runs on, also after a check that stopped it.
end_e2e() {
    kill -CONT "$NM_PID" 2>/dev/null
    rm -rf "$root"
}
checks_cleanup=end_e2e
# A start folder the users own, with the stand-in and the scripts in it: the
# build folder need not be theirs to read.
chmod 755 "$root"
mkdir -p "$root/start/work/data"
cp "$build/wscript" "$root/wscript"
cp "$build/work/"* "$root/start/work/"
work=$root/start/work
data=$work/data
as_whom=allowed
start_folder_for() {
    chown -R "$1:" "$root/start"
}
start_folder_for "$SANDBOX_ALLOWED_USER"

. "$here/../lib/check.sh"

# Runs a script the way the tool does: from work/, after a fresh flag, as
# the user in as_whom. Its standard error, its reason when it fails, goes
# to $root/why.
run_script() {
    printf 'true\r\n' >"$data/executeFlag.dat"
    "$as_user" "$as_whom" sh -c 'cd "$1" && exec "$2" "$3"' sh "$work" "$root/wscript" "$1" >/dev/null 2>"$root/why"
}

# Succeeds when the last run's reason is one line, led by SCRIPT and holding WORDS.
said() {
    if [ "$(wc -l <"$root/why")" -eq 1 ] && grep -q -F -e "$1: " "$root/why" && grep -q -F -e "$2" "$root/why"; then
        return 0
    fi
    echo "     said: $(cat "$root/why")"
    return 1
}

neighbour_known() {
    case $(ip neigh show to "$1" dev "$2") in
        *lladdr*) return 0 ;;
    esac
    return 1
}

# Seconds since the epoch, to bound how long a script took.
now() { date +%s; }

line0() {
    IFS= read -r l <"$data/$1" || [ -n "$l" ]
    printf '%s' "${l%"$(printf '\r')"}"
}

equals() { [ "$1" = "$2" ] || { echo "     expected [$2], got [$1]"; return 1; }; }

choose() { printf '%s\r\n' "$1" >"$data/selectedNetworkAdapterIndex.dat"; }

kernel_address() { ip -o -4 addr show dev "$1" | awk '{print $4; exit}'; }
nm_field() { nmcli -g "$2" connection show "$(nmcli -g GENERAL.CON-UUID device show "$1")"; }

wait_gateway() {
    for _ in $(seq 1 100); do
        run_script networkAdapterConfiguration.vbs
        [ -n "$(line0 gateway.dat)" ] && [ -n "$(line0 primaryDNS.dat)" ] && return 0
        sleep 0.1
    done
    return 1
}

# --- the list --------------------------------------------------------------
run_script networkAdapterList.vbs
check "list names the adapters by name and kind" \
    equals "$(cat "$data/networkAdapterList.dat")" \
    "$(printf 'lan0 - イーサネット\r\nlan1 - イーサネット\r\nlan2 - イーサネット\r\nlanbr0 - ブリッジ\r')"
cp "$data/networkAdapterList.dat" "$root/list.before"
ip link set lan1 down
run_script networkAdapterList.vbs
check "list stays the same when a link goes down" cmp -s "$data/networkAdapterList.dat" "$root/list.before"
ip link set lan1 up

# A container (a veth pair into a namespace of its own, a bridge with an
# address) and a VPN's tun device come and go between two runs: none of them
# is an adapter a person sets an address on, and the list stays the same.
container_ns=tolvara-ctr-${HOST_NS#tolvara-host-}
ip netns add "$container_ns"
ip link add vethctr0 type veth peer name eth0 netns "$container_ns"
ip link add name ctrbr0 type bridge
ip link set vethctr0 master ctrbr0
ip addr add 172.30.0.1/16 dev ctrbr0
ip link set ctrbr0 up
ip link set vethctr0 up
ip tuntap add dev tun0 mode tun
ip link set tun0 up
sleep 1
run_script networkAdapterList.vbs
check "a container's veth and bridge and a tun device leave the list as it was" \
    cmp -s "$data/networkAdapterList.dat" "$root/list.before"
ip link delete tun0
ip link delete ctrbr0
ip link delete vethctr0 2>/dev/null
ip netns delete "$container_ns"
sleep 0.5
run_script networkAdapterList.vbs
check "... and so does their going" cmp -s "$data/networkAdapterList.dat" "$root/list.before"
sleep 0.5

# An idle container engine: its bridge is up with an address and no port, and
# NetworkManager follows it ("connected (externally)", as it does lo). The
# list leaves it out, and stays the same when a container's veth comes up
# beside it (unmanaged, at the end of nmcli's answer).
ip link add name idlebr0 type bridge
ip addr add 172.31.0.1/16 dev idlebr0
ip link set idlebr0 up
sleep 1
run_script networkAdapterList.vbs
check "an idle engine's bridge is not listed" cmp -s "$data/networkAdapterList.dat" "$root/list.before"
ip link add vethidle0 type veth peer name vethidle1
ip link set vethidle0 up
ip link set vethidle1 up
sleep 1
run_script networkAdapterList.vbs
check "... nor after a container's veth comes up beside it" cmp -s "$data/networkAdapterList.dat" "$root/list.before"
ip link delete vethidle0
ip link delete idlebr0
sleep 0.5

# --- the configuration -----------------------------------------------------
choose 2
run_script networkAdapterConfiguration.vbs
check "static adapter: address from the kernel" equals "$(line0 ipAddress.dat)/24" "$(kernel_address lan1)"
check "static adapter: mask" equals "$(line0 subnetMask.dat)" "255.255.255.0"
check "static adapter: gateway" equals "$(line0 gateway.dat)" "$(ip -4 route show default dev lan1 | awk '{print $3}')"
check "static adapter: DNS" equals "$(line0 primaryDNS.dat)" "$(nm_field lan1 ipv4.dns)"
check "static adapter: not automatic" equals "$(line0 dhcpEnabled.dat)" "無効"
sed "s/^MACアドレス: [0-9A-Fa-f:]*/MACアドレス: <MAC>/" "$data/networkAdapterConfiguration.dat" >"$root/description"
check "static adapter: description" diff "$root/description" "$golden/lan1-static.dat"

choose 1
run_script networkAdapterConfiguration.vbs
check "automatic adapter: leased address" equals "$(line0 ipAddress.dat)/24" "$(kernel_address lan0)"
check "automatic adapter: DHCP word" equals "$(line0 dhcpEnabled.dat)" "有効"
check "automatic adapter: router from the lease" equals "$(line0 gateway.dat)" "192.0.2.1"
check "automatic adapter: DNS from the lease" equals "$(line0 primaryDNS.dat)" "192.0.2.53"
check "files written in UTF-8 without mark, CR LF" \
    equals "$(od -An -tx1 "$data/dhcpEnabled.dat" | tr -d ' \n')" "e69c89e58ab90d0a"

# --- static change ---------------------------------------------------------
choose 2
printf '198.51.100.20\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "static change reports success" equals "$(line0 enableStatic.dat)" "成功"
check "static change is in the kernel" equals "$(kernel_address lan1)" "198.51.100.20/24"
check "static change is in NetworkManager" equals "$(nm_field lan1 ipv4.addresses)" "198.51.100.20/24"
check "static change keeps the gateway" equals "$(nm_field lan1 ipv4.gateway)" "198.51.100.1"

printf '\357\273\277198.51.100.21\r\nfe80::1\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "static change reads the tool's copy of ipAddress.dat" equals "$(kernel_address lan1)" "198.51.100.21/24"

# The peer host holds an address that is neither the gateway nor a DHCP server's.
for taken in 198.51.100.1 "$SANDBOX_PEER_ADDRESS" "$SANDBOX_PEER_ADDRESS"; do
    printf '%s\r\n' "$taken" >"$data/staticIPAddress.dat"
    run_script enableStatic.vbs
    check "address another host holds ($taken) is refused" equals "$(line0 enableStatic.dat)" "失敗"
    check "... saying so" said enableStatic.vbs "$taken is held by another host on lan1 (hardware address "
done
check "refused address changes nothing" equals "$(kernel_address lan1)" "198.51.100.21/24"
check "refused address leaves the profile" equals "$(nm_field lan1 ipv4.addresses)" "198.51.100.21/24"
check "the peer left a neighbour entry" neighbour_known "$SANDBOX_PEER_ADDRESS" lan1
# The peer goes away; its entry stays behind for a while, and must not refuse
# an address that is free now.
ip -n "$PEER_NS" addr flush dev peer1
printf '%s\r\n' "$SANDBOX_PEER_ADDRESS" >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "an address whose host has gone is accepted" equals "$(line0 enableStatic.dat)" "成功"
check "... and is in the kernel" equals "$(kernel_address lan1)" "$SANDBOX_PEER_ADDRESS/24"
ip -n "$PEER_NS" addr add "$SANDBOX_PEER_ADDRESS/24" dev peer1
printf '198.51.100.21\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "back to a free address" equals "$(kernel_address lan1)" "198.51.100.21/24"

# --- names are data -----------------------------------------------------------
# The active profile renamed to a line break followed by each field the
# scripts read (and a carriage return, a tab, ':' and '\', a name of 64 KiB):
# every exchange file the configuration writes is as for a plain name, but
# for the name shown, and a static change writes the device's own DNS
# servers and prefix.
choose 2
lan1_uuid=$(nmcli -g GENERAL.CON-UUID device show lan1)
lan1_name=$(nmcli -g connection.id connection show "$lan1_uuid")
VALUE_FILES="ipAddress.dat subnetMask.dat gateway.dat primaryDNS.dat dhcpEnabled.dat"
# The description without the line that names the profile.
described_but_name() {
    grep -v "^接続: " "$data/networkAdapterConfiguration.dat"
}
run_script networkAdapterConfiguration.vbs
mkdir -p "$root/plain"
for file in $VALUE_FILES; do cp "$data/$file" "$root/plain/$file"; done
described_but_name >"$root/plain/description"
same_view_as_plain() {
    for _file in $VALUE_FILES; do
        cmp -s "$data/$_file" "$root/plain/$_file" || { echo "     $_file: $(cat "$data/$_file")"; return 1; }
    done
    described_but_name | cmp -s - "$root/plain/description"
}
# Succeeds when the description names the profile in one line, as NAME
# (a line break is shown escaped).
name_shown() {
    grep -q -F -x -e "$(printf '接続: %s\r' "$1")" "$data/networkAdapterConfiguration.dat" ||
        { echo "     $(grep -a '^接続' "$data/networkAdapterConfiguration.dat" | head -c 200)"; return 1; }
}
long_name=$(head -c 65536 /dev/zero | tr '\0' n)
for field in 'GENERAL.TYPE:wifi' 'GENERAL.STATE:10 (unmanaged)' 'GENERAL.CON-UUID:00000000-0000-0000-0000-000000000000' \
    'IP4.ADDRESS[1]:10.0.0.9/1' 'IP4.GATEWAY:6.6.6.1' 'IP4.DNS[1]:6.6.6.6' 'DHCP4.OPTION[1]:ip_address = 1' \
    'PROFILE.IPV4.METHOD:auto' 'PROFILE.IPV4.ADDRESS[1]:10.0.0.9/8' CR TAB 'colon:and\backslash' LONG; do
    case $field in
        CR) name=$(printf 'x\rIP4.DNS[1]:6.6.6.6') shown='x\x0DIP4.DNS[1]:6.6.6.6' ;;
        TAB) name=$(printf 'a\tb') shown='a\x09b' ;;
        LONG) name=$long_name shown=$long_name ;;
        # A backslash is shown as \\, so that the name reads back one way only.
        *:and*) name=$field shown='colon:and\\backslash' ;;
        *) name=$(printf 'x\n%s' "$field") shown="x\\x0A$field" ;;
    esac
    nmcli connection modify "$lan1_uuid" connection.id "$name"
    run_script networkAdapterConfiguration.vbs
    check "profile named [$(printf '%.40s' "$shown")]: the view is the device's" same_view_as_plain
    check "... and the name is shown as data" name_shown "$shown"
done
nmcli connection modify "$lan1_uuid" connection.id "$(printf 'x\nIP4.ADDRESS[1]:10.0.0.9/1\nIP4.DNS[1]:6.6.6.6')"
printf '198.51.100.22\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "a static change under a hostile name" equals "$(line0 enableStatic.dat)" "成功"
check "... keeps the device's prefix and DNS server" equals "$(nm_field lan1 ipv4.addresses) $(nm_field lan1 ipv4.dns)" \
    "198.51.100.22/24 198.51.100.1"
nmcli connection modify "$lan1_uuid" connection.id "$lan1_name"
printf '198.51.100.21\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs

# --- two addresses ------------------------------------------------------------
# People who reach two subnets give an adapter a second address: the view
# shows the profile's first, a change replaces that one alone, and the way
# back from DHCP keeps them all.
two_addresses() {
    nmcli connection modify "$lan1_uuid" ipv4.addresses "$1"
    nmcli device reapply lan1 >/dev/null
    sleep 0.5
}
two_addresses "198.51.100.21/24, 10.1.2.3/8"
run_script networkAdapterConfiguration.vbs
check "two addresses: the view shows the profile's first" equals "$(line0 ipAddress.dat) $(line0 subnetMask.dat)" \
    "198.51.100.21 255.255.255.0"
printf '198.51.100.23\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "two addresses: a static change replaces that one alone" equals "$(line0 enableStatic.dat) $(nm_field lan1 ipv4.addresses)" \
    "成功 198.51.100.23/24, 10.1.2.3/8"
run_script enableDHCP.vbs
check "two addresses: to DHCP, both kept for the way back" \
    equals "$(sed -n 3p "$data/staticBeforeDHCP.dat" | tr -d '\r')" "198.51.100.23/24 10.1.2.3/8"
run_script enableStatic.vbs
check "two addresses: the way back puts both back" \
    equals "$(line0 enableStatic.dat) $(nm_field lan1 ipv4.method) $(nm_field lan1 ipv4.addresses)" \
    "成功 manual 198.51.100.23/24, 10.1.2.3/8"
two_addresses "10.1.2.3/8, 198.51.100.23/24"
run_script networkAdapterConfiguration.vbs
check "two addresses the other way round: the view shows the first, with its mask" \
    equals "$(line0 ipAddress.dat) $(line0 subnetMask.dat)" "10.1.2.3 255.0.0.0"
printf '10.1.2.4\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "... and a change replaces it alone" equals "$(line0 enableStatic.dat) $(nm_field lan1 ipv4.addresses)" \
    "成功 10.1.2.4/8, 198.51.100.23/24"
two_addresses "198.51.100.21/24"

# --- a change cut short -----------------------------------------------------------
# A session's end sends TERM (and HUP), then KILL: at any moment of a static
# change, the profile and the device end up agreeing, or the view says
# they do not. (The script holds TERM during the change, and the writer,
# which makes it in one process, ignores it too.)
profile_and_device_agree() {
    [ "$(nm_field lan1 ipv4.addresses)" = "$(kernel_address lan1)" ]
}
cut_short_seen() {
    profile_and_device_agree || grep -q "^注意: " "$data/networkAdapterConfiguration.dat"
}
before=$(kernel_address lan1)
for moment in 0.05 0.1 0.15 0.2 0.225 0.25 0.3 0.35 0.4 0.5 0.7 1.0; do
    printf '198.51.100.24\r\n' >"$data/staticIPAddress.dat"
    printf 'true\r\n' >"$data/executeFlag.dat"
    setsid "$as_user" allowed sh -c 'cd "$1" && exec "$2" "$3"' sh "$work" "$root/wscript" enableStatic.vbs \
        >/dev/null 2>&1 &
    group=$!
    sleep "$moment"
    kill -TERM -"$group" 2>/dev/null
    sleep 1
    kill -KILL -"$group" 2>/dev/null
    wait "$group" 2>/dev/null
    sleep 0.5
    run_script networkAdapterConfiguration.vbs
    check "TERM after ${moment} s, then KILL: profile and device agree, or the view says not" cut_short_seen
    printf '%s\r\n' "${before%/*}" >"$data/staticIPAddress.dat"
    run_script enableStatic.vbs
done
check "the address is back after the cuts" equals "$(kernel_address lan1) $(nm_field lan1 ipv4.addresses)" "$before $before"

# --- a bridge of NetworkManager's own -------------------------------------------
choose 4
printf '10.20.0.20\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "the bridge's address changes" equals "$(line0 enableStatic.dat)" "成功"
check "... in the kernel" equals "$(kernel_address lanbr0)" "10.20.0.20/24"
check "... in its profile" equals "$(nm_field lanbr0 ipv4.addresses)" "10.20.0.20/24"

# --- automatic addressing ----------------------------------------------------
choose 1
printf '192.0.2.30\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "lan0 made static first" equals "$(kernel_address lan0)" "192.0.2.30/24"
run_script enableDHCP.vbs
check "switch to DHCP reports success" equals "$(line0 enableDHCP.dat)" "成功"
check "gateway and DNS arrive" wait_gateway
check "profile is automatic" equals "$(nm_field lan0 ipv4.method)" "auto"
check "manual address cleared" equals "$(nm_field lan0 ipv4.addresses)" ""
leased=$(line0 ipAddress.dat)
check "lease from the server's range" equals "${leased%.*}" "192.0.2"
check "lease in the kernel" equals "$(kernel_address lan0)" "$leased/24"

# --- an adapter without a profile ---------------------------------------------
choose 3
run_script networkAdapterConfiguration.vbs
check "adapter without a profile: no address" equals "$(line0 ipAddress.dat)" "0.0.0.0"
check "adapter without a profile: not automatic" equals "$(line0 dhcpEnabled.dat)" "無効"
check "adapter without a profile: no mask" equals "$(cat "$data/subnetMask.dat")" ""
run_script enableDHCP.vbs
check "switch to DHCP gives it a profile" equals "$(line0 enableDHCP.dat)" "成功"
check "its own profile, named after it" equals "$(nmcli -g GENERAL.CONNECTION device show lan2)" "lan2"
check "gateway and DNS arrive on the new profile" wait_gateway
check "lease from the second range" equals "$(line0 gateway.dat)" "203.0.113.1"

# --- no DHCP server: the static settings come back ----------------------------
choose 2
before=$(kernel_address lan1)
run_script enableDHCP.vbs
check "lan1 switched to DHCP" equals "$(nm_field lan1 ipv4.method)" "auto"
check "its static settings are kept" test -s "$data/staticBeforeDHCP.dat"
sleep 2
run_script networkAdapterConfiguration.vbs
check "no lease on lan1" equals "$(line0 gateway.dat)" ""
printf '%s\r\n' "${before%/*}" >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "the old address goes back" equals "$(line0 enableStatic.dat)" "成功"
check "... in the kernel" equals "$(kernel_address lan1)" "$before"
check "... in the profile, with its gateway and DNS" \
    equals "$(nm_field lan1 ipv4.method) $(nm_field lan1 ipv4.addresses) $(nm_field lan1 ipv4.gateway) $(nm_field lan1 ipv4.dns)" \
    "manual $before 198.51.100.1 198.51.100.1"

# --- hostile exchange files --------------------------------------------------
choose 2
before=$(kernel_address lan1)
touch "$root/marker"
for content in '198.51.100.30;touch ../../pwned' '$(touch ../../pwned)' '`touch ../../pwned`' \
    '198.51.100.5.999' '198.51.100.999' '-h' '--help' '198.51.100' '198.051.100.030 x' \
    '"198.51.100.30"' '198,51,100,30' '0.0.0.0' '198.51.100.255' '198.51.100.0' \
    "$(printf '198.51.100.30\t')" "$(head -c 5000 /dev/zero | tr '\0' '1')"; do
    printf '%s\r\n' "$content" >"$data/staticIPAddress.dat"
    run_script enableStatic.vbs
    check "static address [$(printf '%.30s' "$content")] refused" equals "$(line0 enableStatic.dat)" "失敗"
    case $content in
        198.51.100.255 | 198.51.100.0) check "... saying why" said enableStatic.vbs "is the network or broadcast address of its /24" ;;
        *) check "... naming the file" said enableStatic.vbs "data/staticIPAddress.dat holds \"" ;;
    esac
done
check "hostile addresses changed nothing" equals "$(kernel_address lan1)" "$before"

printf '198.51.100.31\r\n' >"$data/staticIPAddress.dat"
for index in 0 5 -1 '1;touch ../../pwned' '$(touch ../../pwned)' '01' '2 1' '99999999999999999999' '--help' ''; do
    printf '%s\r\n' "$index" >"$data/selectedNetworkAdapterIndex.dat"
    run_script enableStatic.vbs
    check "index [$index] refused by the static script" equals "$(line0 enableStatic.dat)" "失敗"
    run_script enableDHCP.vbs
    check "index [$index] refused by the DHCP script" equals "$(line0 enableDHCP.dat)" "失敗"
    check "... naming the file" said enableDHCP.vbs "data/selectedNetworkAdapterIndex.dat holds \""
done
check "hostile indexes changed nothing" equals "$(kernel_address lan1)" "$before"

cp "$data/networkAdapterList.dat" "$root/list.good"
choose 1
for entry in '-h lan0' '--help' 'lan0;touch ../../pwned' '$(touch ../../pwned)' '../../etc' "$(printf 'lan0\rlan1')" "$(head -c 300 /dev/zero | tr '\0' 'a')"; do
    printf '%s\r\n' "$entry" >"$data/networkAdapterList.dat"
    run_script enableStatic.vbs
    check "list entry [$(printf '%.20s' "$entry" | tr '\n' ' ')] refused" equals "$(line0 enableStatic.dat)" "失敗"
    # Refused as no device name, before NetworkManager is asked about it
    # (which would refuse most of them too).
    check "... as naming no device of the list" said enableStatic.vbs "not the index of a device in data/networkAdapterList.dat"
done
check "... and none of them ran" test ! -e "$root/pwned" -a ! -e "$root/start/pwned" -a ! -e "$work/pwned"
cp "$root/list.good" "$data/networkAdapterList.dat"
printf 'gone0 - イーサネット\r\n' >"$data/networkAdapterList.dat"
printf '198.51.100.35\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "an adapter that is gone: the change fails" equals "$(line0 enableStatic.dat)" "失敗"
check "... saying the device is gone" said enableStatic.vbs "the device or its profile is gone"
run_script networkAdapterConfiguration.vbs
check "... and so does the configuration" said networkAdapterConfiguration.vbs "gone0 is gone"
cp "$root/list.good" "$data/networkAdapterList.dat"
check "nothing was run that a file named" test ! -e "$root/pwned" -a ! -e "$root/start/pwned" -a ! -e "$work/pwned"
stray=$(find "$root" -newer "$root/marker" -type f ! -path "$data/*" | grep -v -e "$root/list.good" -e "$root/description" -e "$root/why")
check "nothing written outside work/data" equals "$stray" ""

# --- the refused user -----------------------------------------------------------
# Reading needs no authorisation; every change is refused, at once, and
# changes nothing.
as_whom=refused
start_folder_for "$SANDBOX_REFUSED_USER"
choose 1
run_script networkAdapterList.vbs
check "refused user: the list" cmp -s "$data/networkAdapterList.dat" "$root/list.before"
run_script networkAdapterConfiguration.vbs
check "refused user: the configuration" equals "$(line0 dhcpEnabled.dat)" "有効"
choose 2
before=$(kernel_address lan1)
printf '198.51.100.32\r\n' >"$data/staticIPAddress.dat"
started=$(now)
run_script enableStatic.vbs
check "refused user: a static change fails" equals "$(line0 enableStatic.dat)" "失敗"
check "... as not authorised" said enableStatic.vbs "connection modify of "
check "... in those words" said enableStatic.vbs " not authorised: "
run_script enableDHCP.vbs
check "refused user: a DHCP switch fails" equals "$(line0 enableDHCP.dat)" "失敗"
check "... as not authorised" said enableDHCP.vbs " not authorised: "
check "refused user: both refused within seconds" test $(($(now) - started)) -le 5
check "refused user: nothing changed" equals "$(kernel_address lan1)" "$before"
check "refused user: the profile is as it was" equals "$(nm_field lan1 ipv4.method)/$(nm_field lan1 ipv4.addresses)" \
    "manual/$before"
as_whom=allowed
start_folder_for "$SANDBOX_ALLOWED_USER"

# --- NetworkManager stops answering part-way through a change ----------------
# The stand-in for the reader and the writer (in work/) stops answering
# after a chosen step (or from the first call): each change still
# ends within 20 s with its failure word, and once NetworkManager answers
# again the old address goes back as the tool's restore would put it.
stall=$root/stall
mkdir -p "$stall"
cp "$work/nm_read" "$work/nm_write" "$stall/"
chown -R "$SANDBOX_ALLOWED_USER:" "$stall"
# Runs a script as run_script does, with the stand-ins in place.
run_stalling() {
    printf 'true\r\n' >"$data/executeFlag.dat"
    cp "$here/stalling_stand_in" "$work/nm_read"
    cp "$here/stalling_stand_in" "$work/nm_write"
    "$as_user" "$as_whom" sh -c 'TOLVARA_STALL_DIR=$4; export TOLVARA_STALL_DIR; cd "$1" && exec "$2" "$3"' \
        sh "$work" "$root/wscript" "$1" "$stall" >/dev/null 2>"$root/why"
    cp "$stall/nm_read" "$stall/nm_write" "$work/"
}
# stall_case SCRIPT RESULT_FILE STEP: runs SCRIPT with NetworkManager
# silent after the call matching STEP ("first": from the first call; "at
# PATTERN": from the call PATTERN matches).
stall_case() {
    rm -f "$stall/stalled" "$stall/stall-after" "$stall/stall-at"
    if [ "$3" = first ]; then
        : >"$stall/stalled"
    elif [ "${3#at }" != "$3" ]; then
        printf '%s\n' "${3#at }" >"$stall/stall-at"
    else
        printf '%s\n' "$3" >"$stall/stall-after"
    fi
    _stall_started=$(now)
    run_stalling "$1"
    _stall_took=$(($(now) - _stall_started))
    check "NetworkManager silent after [$3]: $1 ends within 20 s (${_stall_took} s)" test "$_stall_took" -le 20
    check "NetworkManager silent after [$3]: $1 reports failure" equals "$(line0 "$2")" "失敗"
    check "... saying NetworkManager did not answer" said "$1" "NetworkManager did not answer "
    rm -f "$stall/stalled" "$stall/stall-after" "$stall/stall-at"
    printf '%s\r\n' "${before%/*}" >"$data/staticIPAddress.dat"
    run_script enableStatic.vbs
    check "... and once it answers again the old address goes back" \
        equals "$(line0 enableStatic.dat) $(kernel_address lan1) $(nm_field lan1 ipv4.addresses)" "成功 $before $before"
}
choose 2
before=$(kernel_address lan1)
while IFS='|' read -r script result step; do
    printf '198.51.100.34\r\n' >"$data/staticIPAddress.dat"
    stall_case "$script" "$result" "$step"
done <<'STEPS'
enableStatic.vbs|enableStatic.dat|first
enableStatic.vbs|enableStatic.dat|nm_read * device lan1
enableStatic.vbs|enableStatic.dat|at nm_write *
enableStatic.vbs|enableStatic.dat|nm_write *
enableDHCP.vbs|enableDHCP.dat|first
enableDHCP.vbs|enableDHCP.dat|nm_read * device lan1
enableDHCP.vbs|enableDHCP.dat|at nm_write *
STEPS
rm -f "$stall/stall-after"
printf '198.51.100.34\r\n' >"$data/staticIPAddress.dat"
run_stalling enableStatic.vbs
check "through the stand-in with no stall, the change is made" equals "$(line0 enableStatic.dat) $(kernel_address lan1)" \
    "成功 198.51.100.34/24"
printf '%s\r\n' "${before%/*}" >"$data/staticIPAddress.dat"
run_script enableStatic.vbs

# --- NetworkManager not answering ----------------------------------------------
# Stopped, not ended: every call waits for an answer that does not come. Each
# script ends within its read bound (10 s, a little more for the shell) with
# its failure word, and nothing is half-changed once it answers again.
kill -STOP "$NM_PID"
choose 2
for script in networkAdapterConfiguration enableStatic enableDHCP; do
    printf '198.51.100.33\r\n' >"$data/staticIPAddress.dat"
    started=$(now)
    run_script "$script.vbs"
    check "NetworkManager stopped: $script ends within its bound" test $(($(now) - started)) -le 13
    case $script in
        networkAdapterConfiguration) check "... noting the kernel's view" said "$script.vbs" "notice: the kernel's view of lan1 is shown: NetworkManager did not answer within 10 s" ;;
        *) check "... saying NetworkManager did not answer" said "$script.vbs" "NetworkManager did not answer reading lan1 from NetworkManager within 10 s" ;;
    esac
done
check "NetworkManager stopped: the static change failed" equals "$(line0 enableStatic.dat)" "失敗"
check "NetworkManager stopped: the DHCP switch failed" equals "$(line0 enableDHCP.dat)" "失敗"
check "NetworkManager stopped: the description says so" grep -q "NetworkManager が応答しない" \
    "$data/networkAdapterConfiguration.dat"
kill -CONT "$NM_PID"
sleep 1
check "NetworkManager answering again: nothing changed" equals "$(kernel_address lan1)" "$before"
check "NetworkManager answering again: the profile is as it was" equals "$(nm_field lan1 ipv4.addresses)" "$before"

# --- NetworkManager ended -----------------------------------------------------
nm_pid=$NM_PID
kill "$nm_pid"
for _ in $(seq 1 50); do kill -0 "$nm_pid" 2>/dev/null || break; sleep 0.1; done
run_script networkAdapterList.vbs
check "without NetworkManager the list comes from the kernel" cmp -s "$data/networkAdapterList.dat" "$root/list.before"
choose 2
run_script networkAdapterConfiguration.vbs
check "without NetworkManager the address comes from the kernel" equals "$(line0 ipAddress.dat)/24" "$(kernel_address lan1)"
check "without NetworkManager the description says so" grep -q "NetworkManager が動作していない" "$data/networkAdapterConfiguration.dat"
check "without NetworkManager the description gives the address with its prefix" \
    grep -q "^IPv4アドレス: $(kernel_address lan1)" "$data/networkAdapterConfiguration.dat"
printf '198.51.100.40\r\n' >"$data/staticIPAddress.dat"
run_script enableStatic.vbs
check "without NetworkManager a static change fails" equals "$(line0 enableStatic.dat)" "失敗"
check "... saying it is not running" said enableStatic.vbs "NetworkManager is not running"
run_script enableDHCP.vbs
check "without NetworkManager a DHCP switch fails" equals "$(line0 enableDHCP.dat)" "失敗"

finish_checks "scripts"
