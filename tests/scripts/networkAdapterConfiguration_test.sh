#!/bin/sh
# The configuration script on answers as the reader prints them, from a
# stand-in reader (no NetworkManager, no network): what a profile's name
# holds changes nothing but the name shown, a value that is not what its
# field holds is dropped, a device's addresses show as its profile orders
# them, a device that does not run its profile's addresses is noted, and a
# read that fails is a failure, not an empty view:
#   networkAdapterConfiguration_test.sh WORK_DIR
set -u
test_name=networkAdapterConfiguration
test_work_dir=${1:-}
. "$(dirname "$0")/../lib/stand_in_work.sh"

# Runs the configuration script with standard input as the reader's answer
# for tst0; its reasons go to $root/why.
configure() {
    rm -f "$root/answers/"*
    cat >"$root/answers/device-tst0.txt"
    run networkAdapterConfiguration.vbs
}

# The five value files in one line: address, mask, gateway, DNS, DHCP word.
view() {
    printf '%s %s %s %s %s' "$(line0 ipAddress.dat)" "$(line0 subnetMask.dat)" "$(line0 gateway.dat)" \
        "$(line0 primaryDNS.dat)" "$(line0 dhcpEnabled.dat)"
}

described() { grep -q -F -x -e "$(printf '%s\r' "$1")" "$data/networkAdapterConfiguration.dat"; }
not_described() { ! grep -q -F -e "$1" "$data/networkAdapterConfiguration.dat"; }

# The answer for a static device whose profile is NAME (as the reader
# prints it), running 192.0.2.60/24.
static_answer() {
    cat <<ANSWER
GENERAL.TYPE:ethernet
GENERAL.VENDOR:
GENERAL.PRODUCT:
GENERAL.HWADDR:52:54:00:12:34:56
GENERAL.STATE:100 (connected)
GENERAL.CONNECTION:$1
GENERAL.CON-UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11
IP4.ADDRESS[1]:192.0.2.60/24
IP4.GATEWAY:192.0.2.1
IP4.DNS[1]:192.0.2.53
PROFILE.IPV4.METHOD:manual
PROFILE.IPV4.ADDRESS[1]:192.0.2.60/24
ANSWER
}
static_view="192.0.2.60 255.255.255.0 192.0.2.1 192.0.2.53 無効"

static_answer Wired | configure
check "a plain name: the view" equals "$(view)" "$static_view"
check "... and the name shown" described "接続: Wired"
cp "$data/networkAdapterConfiguration.dat" "$root/plain-description"

# A name that holds a line break followed by each field the script reads,
# as the reader prints it (the break escaped): only the name shown differs.
for field in 'IP4.DNS[1]:6.6.6.6' 'IP4.ADDRESS[1]:10.0.0.9/1' 'DHCP4.OPTION[1]:ip_address = 1' \
    'IP4.GATEWAY:6.6.6.1' 'GENERAL.CON-UUID:00000000-0000-0000-0000-000000000000' 'GENERAL.STATE:10 (unmanaged)' \
    'PROFILE.IPV4.METHOD:auto' 'PROFILE.IPV4.ADDRESS[1]:10.0.0.9/8' 'GENERAL.TYPE:wifi'; do
    for break in '\x0A' '\x0D'; do
        name="x$break$field"
        static_answer "$name" | configure
        check "a name [$name]: the view is the device's" equals "$(view)" "$static_view"
        check "... the name is shown as data" described "接続: $name"
        sed "s/^接続: .*/接続: Wired$(printf '\r')/" "$data/networkAdapterConfiguration.dat" >"$root/description"
        check "... and nothing else of the description differs" cmp -s "$root/description" "$root/plain-description"
    done
done

# Values that are not what their field holds are dropped; keys that only
# look like a field's are not read.
configure <<'ANSWER'
GENERAL.TYPE:ethernet; reboot
GENERAL.HWADDR:$(reboot)
GENERAL.STATE:up
GENERAL.CONNECTION:Wired
GENERAL.CON-UUID:../../etc/passwd
IP4.ADDRESS[1]:192.0.2.60/99
IP4.ADDRESS[2]:192.0.2.61/24
IP4.ADDRESS[3]:192.0.2.62/0
IP4.ADDRESSES:10.0.0.9/1
IP4.GATEWAY:192.0.2.1 -x
IP4.DNS[1]:6.6.6.6;reboot
IP4.DNS[2]:192.0.2.53
IP4.DNSX:6.6.6.6
PROFILE.IPV4.METHOD:manual; reboot
PROFILE.IPV4.ADDRESS[1]:192.0.2.999/24
DHCP4.OPTION[1]:ip_address = 6.6.6.6;x
ANSWER
# (A DHCP option, whatever its value, says the device has a lease.)
check "malformed values: dropped, the well-formed ones kept" equals "$(view)" "192.0.2.61 255.255.255.0  192.0.2.53 有効"
check "... the state not kept" described "状態: 不明"
check "... nor the hardware address" described "MACアドレス: なし"
check "... nor the kind" described "種類: 不明"
check "... nor an address of a key that only looks like one, or of prefix 0" \
    sh -c '! grep -q -e "10.0.0.9" -e "192.0.2.62" "$1"' sh "$data/networkAdapterConfiguration.dat"
check "... nor a lease's address that is not one" not_described "6.6.6.6"

# Two addresses: the view shows the profile's first, with its own mask,
# whatever order NetworkManager lists the device's in.
two_addresses() {
    cat <<ANSWER
GENERAL.TYPE:ethernet
GENERAL.STATE:100 (connected)
GENERAL.CONNECTION:Wired
GENERAL.CON-UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11
IP4.ADDRESS[1]:$2
IP4.ADDRESS[2]:$1
IP4.GATEWAY:192.0.2.1
IP4.DNS[1]:192.0.2.53
PROFILE.IPV4.METHOD:manual
PROFILE.IPV4.ADDRESS[1]:$1
PROFILE.IPV4.ADDRESS[2]:$2
ANSWER
}
two_addresses 192.0.2.60/24 10.1.2.3/8 | configure
check "two addresses: the profile's first" equals "$(view)" "$static_view"
check "... the other named" described "ほかのIPv4アドレス: 10.1.2.3/8"
check "... and no change cut short" not_described "注意"
two_addresses 10.1.2.3/8 192.0.2.60/24 | configure
check "two addresses the other way round: the profile's first" equals "$(view)" \
    "10.1.2.3 255.0.0.0 192.0.2.1 192.0.2.53 無効"

# A lease: its address, whatever else the device runs.
configure <<'ANSWER'
GENERAL.TYPE:ethernet
GENERAL.STATE:100 (connected)
GENERAL.CONNECTION:Wired
GENERAL.CON-UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11
IP4.ADDRESS[1]:10.9.9.9/8
IP4.ADDRESS[2]:192.0.2.150/24
IP4.GATEWAY:192.0.2.1
IP4.DNS[1]:192.0.2.53
PROFILE.IPV4.METHOD:auto
PROFILE.IPV4.ADDRESS[1]:10.9.9.9/8
DHCP4.OPTION[1]:domain_name = x\x0AIP4.DNS[1]:6.6.6.6
DHCP4.OPTION[2]:ip_address = 192.0.2.150
ANSWER
check "a lease: its address and the DHCP word" equals "$(view)" "192.0.2.150 255.255.255.0 192.0.2.1 192.0.2.53 有効"
check "... and no change cut short" not_described "注意"

# The profile holds an address the device does not run: a change cut short.
configure <<'ANSWER'
GENERAL.TYPE:ethernet
GENERAL.STATE:100 (connected)
GENERAL.CONNECTION:Wired
GENERAL.CON-UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11
IP4.ADDRESS[1]:192.0.2.60/24
IP4.GATEWAY:192.0.2.1
IP4.DNS[1]:192.0.2.53
PROFILE.IPV4.METHOD:manual
PROFILE.IPV4.ADDRESS[1]:192.0.2.61/24
ANSWER
check "a change cut short: the view shows what the profile holds" equals "$(view)" \
    "192.0.2.61 255.255.255.0 192.0.2.1 192.0.2.53 無効"
check "... and the description says the device does not run it" \
    described "注意: このアダプタはプロファイルのアドレス (192.0.2.61/24) で動作していません。変更が途中で中断された可能性があります。"
check "... and so does the log" said "tst0 does not run its profile's address 192.0.2.61/24"

# An automatic profile, while the device runs an address without a lease: a
# change to automatic cut short. The profile's own address, or a link-local
# one, without a lease is not.
automatic_without_lease() {
    printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:100 (connected)' 'GENERAL.CONNECTION:Wired' \
        'GENERAL.CON-UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11' "IP4.ADDRESS[1]:$1" 'PROFILE.IPV4.METHOD:auto' \
        'PROFILE.IPV4.ADDRESS[1]:10.9.9.9/8'
}
automatic_without_lease 192.0.2.60/24 | configure
check "automatic, a static address without a lease: the description says so" \
    described "注意: このアダプタのプロファイルは自動取得ですが、アダプタは固定のアドレス (192.0.2.60/24) で動作しています。変更が途中で中断された可能性があります。"
check "... and so does the log" said "tst0 runs 192.0.2.60/24 without a lease while its profile is automatic"
for address in 10.9.9.9/8 169.254.7.7/16; do
    automatic_without_lease "$address" | configure
    check "automatic, $address without a lease: no change cut short" not_described "注意"
done

# A view still settling (a gateway and DNS server, no address yet), then a
# read that fails: a failure naming the read, not an empty view.
rm -f "$root/answers/"*
printf 'GENERAL.TYPE:ethernet\nGENERAL.STATE:70 (connecting (getting IP configuration))\nIP4.GATEWAY:192.0.2.1\nIP4.DNS[1]:192.0.2.53\n' \
    >"$root/answers/device-tst0.1.txt"
echo 1 >"$root/answers/device-tst0.2.status"
echo 1 >"$root/answers/device-tst0.status"
run networkAdapterConfiguration.vbs
check "settling, then a failed read: the script fails" test "$?" -ne 0
check "... naming the read" said "reading tst0 from NetworkManager failed (Error: the recorded answer fails with status 1.)"
check "... and shows no address" equals "$(line0 ipAddress.dat)" "0.0.0.0"
check "... and no profile state of its own" not_described "プロファイルなし"

# The address shown names, on a line of its own, the profile it was read
# from: an address the tool puts back goes back there alone.
static_answer Wired | configure
check "the address's profile, after it" equals "$(tr -d '\r' <"$data/ipAddress.dat")" \
    "$(printf '192.0.2.60\n0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11')"
printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:100 (connected)' 'IP4.ADDRESS[1]:192.0.2.60/24' | configure
check "an address of no profile: the address alone" equals "$(tr -d '\r' <"$data/ipAddress.dat")" "192.0.2.60"

# Whether a lease brought all its profile takes from one, for the tool's
# wait: a gateway unless the profile never takes the default route, DNS
# servers unless it ignores the lease's and has none of its own.
# name | lease | gateway | DNS servers | never-default | ignore-auto-dns | its own DNS | word
while IFS='|' read -r name lease gateway dns never ignore own word; do
    {
        printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:100 (connected)' 'GENERAL.CONNECTION:Wired' \
            'GENERAL.CON-UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11' 'IP4.ADDRESS[1]:192.0.2.150/24'
        [ -z "$gateway" ] || echo "IP4.GATEWAY:$gateway"
        [ -z "$dns" ] || echo "IP4.DNS[1]:$dns"
        printf '%s\n' 'PROFILE.UUID:0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11' 'PROFILE.IPV4.METHOD:auto'
        [ -z "$own" ] || echo "PROFILE.IPV4.DNS[1]:$own"
        echo "PROFILE.IPV4.IGNORE-AUTO-DNS:$ignore"
        echo "PROFILE.IPV4.NEVER-DEFAULT:$never"
        [ -z "$lease" ] || echo "DHCP4.OPTION[1]:ip_address = $lease"
    } | configure
    check "a lease [$name]: leaseComplete.dat says [$word]" equals "$(line0 leaseComplete.dat)" "$word"
done <<'ROWS'
gateway and DNS server|192.0.2.150|192.0.2.1|192.0.2.53|no|no||有効
no lease yet|||192.0.2.53|no|no||
its address not shown yet|192.0.2.151|192.0.2.1|192.0.2.53|no|no||
no gateway yet|192.0.2.150||192.0.2.53|no|no||
never the default route, no gateway|192.0.2.150||192.0.2.53|yes|no||有効
never the default route, no DNS server yet|192.0.2.150|||yes|no||
no DNS server yet|192.0.2.150|192.0.2.1||no|no||
its own DNS server shown, the lease's ignored|192.0.2.150|192.0.2.1|192.0.2.54|no|yes|192.0.2.54|有効
its own DNS server not shown yet|192.0.2.150|192.0.2.1||no|yes|192.0.2.54|
the lease's ignored, none of its own|192.0.2.150|192.0.2.1||no|yes||有効
neither gateway nor DNS servers taken|192.0.2.150|||yes|yes||有効
a DNS server over TLS shown|192.0.2.150|192.0.2.1|dns+tls://192.0.2.54#dns.example|no|yes|dns+tls://192.0.2.54#dns.example|有効
ROWS

# The recorded laptop's Wi-Fi, on a lease, as the reader printed it
# (scripts.recorded_laptop holds the recording to the reader).
fresh_case
printf 'wlp2s0 - 無線LAN\r\n' >"$data/networkAdapterList.dat"
cp "$here/recorded/device-show-wlp2s0.txt" "$answers/device-wlp2s0.txt"
run networkAdapterConfiguration.vbs
check "Wi-Fi: the address, and the profile it was read from" cmp "$data/ipAddress.dat" "$here/golden/wifi-ipAddress.dat"
check "Wi-Fi: automatic" equals "$(line0 dhcpEnabled.dat)" "有効"
check "Wi-Fi: the first DNS server" equals "$(line0 primaryDNS.dat)" "192.168.10.1"
check "Wi-Fi: the description names the network joined" \
    cmp "$data/networkAdapterConfiguration.dat" "$here/golden/wifi-configuration.dat"

finish_checks "networkAdapterConfiguration"
