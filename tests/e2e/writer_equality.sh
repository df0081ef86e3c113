#!/bin/sh
# The writer (work/nm_write) against nmcli on the sandbox network's real
# NetworkManager: each change the scripts make is made once with nmcli
# (connection modify or add, then device reapply or connection up) and
# once with the writer, from the same start, and the profile (every field,
# secrets included) and the device after each are compared line by line.
# The profiles carry what a change must leave alone: DNS servers with names
# (DNS over TLS) on IPv4 and IPv6, routes with a table and onlink, a
# routing rule, no gateway, an MTU, a zone, metered, IPv6 addresses, a
# Wi-Fi password kept by NetworkManager or by an agent, 802.1X settings and
# password, address labels.
# Runs as root inside the sandbox's host namespace; the changes are made
# as the sandbox's allowed user, an ordinary desktop user:
#   sandbox/sandbox.sh run tests/e2e/writer_equality.sh BUILD_DIR
set -u

build=$(cd "${1:?usage: writer_equality.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
as_user=$here/../../sandbox/as_desktop_user.sh
root=$(mktemp -d /tmp/tolvara-writer.XXXXXX)
cleanup() {
    for _cleanup_name in tolvara-wifi tolvara-agent tolvara-8021x lan2 tolvara-port; do
        nmcli connection delete "$_cleanup_name" >/dev/null 2>&1
    done
    rm -rf "$root"
}
# At the end NetworkManager runs on, also after a check that stopped it.
end_writer_test() {
    kill -CONT "$NM_PID" 2>/dev/null
    cleanup
}
checks_cleanup=end_writer_test
chmod 755 "$root"
cp "$build/work/nm_write" "$root/nm_write"
. "$here/../lib/check.sh"

DEVICE_FACTS=GENERAL.STATE,GENERAL.CONNECTION,IP4.ADDRESS,IP4.GATEWAY,IP4.ROUTE,IP4.DNS,IP6.ADDRESS

# Runs a change as the desktop user, quietly; its status is the change's.
as_desktop_user() {
    "$as_user" allowed "$@" >"$root/change.out" 2>&1
}

writer() {
    as_desktop_user "$root/nm_write" --change-timeout 10 --apply-timeout 10 --wait 8 "$@"
}

# Every field of profile UUID, its secrets too, into FILE: what a change
# leaves there. Only the profile's own identity and its last use differ
# between two profiles made alike (and the runtime lines of an active one
# are the device's, compared apart). nmcli asks for each setting's secrets
# in a call of its own and prints the field empty, without a word, when a
# call fails; so the profile is read until two reads in a row agree.
profile_fields() {
    profile_field_lines "$1" >"$2"
    for _ in 1 2 3 4 5 6 7 8; do
        profile_field_lines "$1" >"$2.again"
        if cmp -s "$2" "$2.again"; then
            rm -f "$2.again"
            return 0
        fi
        echo "     (profile $1 read differently twice in a row, read again)"
        mv "$2.again" "$2"
    done
}

profile_field_lines() {
    nmcli --show-secrets -t connection show "$1" |
        grep -v -e '^connection\.timestamp:' -e '^connection\.uuid:' -e '^[A-Z]'
}

# The device's facts into FILE, once NetworkManager is done with it: in a
# settled state (up to about 15 s for a lease), and the same for half a second
# on end (up to about 10 s more), as NetworkManager may still be putting
# the addresses in the profile's order after the state is reached.
device_facts() {
    for _ in $(seq 1 75); do
        case $(nmcli -g GENERAL.STATE device show "$1") in
            100* | 30* | 20*) break ;;
        esac
        sleep 0.2
    done
    device_fact_lines "$1" >"$2"
    _device_facts_same=0
    for _ in $(seq 1 40); do
        sleep 0.25
        device_fact_lines "$1" >"$2.again"
        if cmp -s "$2" "$2.again"; then
            _device_facts_same=$((_device_facts_same + 1))
            [ "$_device_facts_same" -lt 2 ] || break
        else
            _device_facts_same=0
            mv "$2.again" "$2"
        fi
    done
    rm -f "$2.again"
}

device_fact_lines() {
    # A link-local IPv6 address comes from the profile's UUID.
    nmcli -t -f "$DEVICE_FACTS" device show "$1" | grep -v '^IP6.ADDRESS\[[0-9]*\]:fe80:'
}

# Succeeds when both files hold the same lines; prints the difference
# field by field otherwise.
same_lines() {
    cmp -s "$1" "$2" && return 0
    diff "$1" "$2" | sed 's/^/     /'
    return 1
}

equals() { [ "$1" = "$2" ] || { echo "     expected [$2], got [$1]"; return 1; }; }

# Succeeds when the file NetworkManager keeps profile UUID in holds TEXT.
saved_with() {
    grep -q -F -e "$2" "$(nmcli -g UUID,FILENAME connection show | sed -n "s/^$1://p")"
}

uuid_of() { nmcli -g connection.uuid connection show "$1"; }

# A change made both ways, from the same start: NAME, the profile's UUID,
# its device, and three commands (functions): one that brings the profile
# and the device to the start, the change with nmcli, and the change with
# the writer.
compare_change() {
    _name=$1 _uuid=$2 _device=$3
    "$4" && "$5"
    profile_fields "$_uuid" "$root/nmcli.profile"
    device_facts "$_device" "$root/nmcli.device"
    "$4" && "$6"
    echo "$?" >"$root/writer.status"
    profile_fields "$_uuid" "$root/writer.profile"
    device_facts "$_device" "$root/writer.device"
    check "$_name: the profile, field by field" same_lines "$root/nmcli.profile" "$root/writer.profile"
    check "$_name: the device" same_lines "$root/nmcli.device" "$root/writer.device"
}

# nmcli's changes as the scripts made them: the profile, then the device.
nmcli_change() {
    _nmcli_change_device=$1
    shift
    as_desktop_user nmcli connection modify "$@" && as_desktop_user nmcli device reapply "$_nmcli_change_device"
}

# --- a static change on a manual profile: the one address, nothing else ----
# Each row starts lan1's profile from manual 198.51.100.10/24 with settings
# of its own (KEYS, nmcli's words), activated anew so that the device's
# addresses start in the profile's order whatever the change before left
# (a reapply keeps the kernel's order), then replaces that address with .21,
# once by nmcli connection modify of ipv4.addresses and once by the
# writer; the device's lease values the writer is given must not be used.
lan1=$(nmcli -g GENERAL.CON-UUID device show lan1)
lan1_row() {
    nmcli connection modify "$lan1" ipv4.method manual ipv4.addresses "$row_addresses" ipv4.gateway "$row_gateway" \
        ipv4.dns "$row_dns" ipv4.routes "" ipv4.routing-rules "" ipv6.method "$row_ipv6" ipv6.addresses "$row_ipv6_addresses" \
        ipv6.dns "$row_ipv6_dns" ethernet.mtu "${row_mtu:-auto}" connection.zone "$row_zone" \
        connection.metered "${row_metered:-unknown}" &&
        { [ -z "$row_routes" ] || nmcli connection modify "$lan1" ipv4.routes "$row_routes"; } &&
        { [ -z "$row_rules" ] || nmcli connection modify "$lan1" ipv4.routing-rules "$row_rules"; } &&
        nmcli --wait 20 connection up "$lan1" >/dev/null
}
lan1_by_nmcli() { nmcli_change lan1 "$lan1" ipv4.addresses "$row_changed"; }
lan1_by_writer() { writer address lan1 "$lan1" 198.51.100.21/24 198.51.100.10 198.51.100.99 198.51.100.99; }
# name | addresses | gateway | dns | routes | routing rules | ipv6 method | ipv6 addresses | ipv6 dns | mtu | zone | metered | addresses after
while IFS='|' read -r row_name row_addresses row_gateway row_dns row_routes row_rules row_ipv6 row_ipv6_addresses \
    row_ipv6_dns row_mtu row_zone row_metered row_changed; do
    compare_change "$row_name" "$lan1" lan1 lan1_row lan1_by_nmcli lan1_by_writer
    check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0
done <<'ROWS'
DNS over TLS on IPv4 and IPv6|198.51.100.10/24|198.51.100.1|198.51.100.53#dns.example|||manual|fd00:51::10/64|2001:db8::53#dns6.example|auto|||198.51.100.21/24
no gateway, no DNS servers|198.51.100.10/24|||||disabled|||auto|||198.51.100.21/24
routes with a table and onlink, a routing rule|198.51.100.10/24|198.51.100.1|198.51.100.1|10.66.0.0/16 198.51.100.254 table=100 onlink=true, 10.67.0.0/16 198.51.100.253 50|priority 5 from 10.66.0.0/16 table 100|disabled|||auto|||198.51.100.21/24
MTU, zone, metered, IPv6 manual|198.51.100.10/24|198.51.100.1|198.51.100.1|||manual|fd00:51::10/64, fd00:51::11/64||1400|trusted|yes|198.51.100.21/24
the first of two addresses|198.51.100.10/24, 10.1.2.3/8|198.51.100.1|198.51.100.1|||disabled|||auto|||198.51.100.21/24, 10.1.2.3/8
ROWS
check "... the change saved to disk" saved_with "$lan1" "address1=198.51.100.21/24"

# An address's label, which nmcli neither shows nor sets: over D-Bus, the
# writer keeps the label of the address it replaces and of the others,
# where NetworkManager keeps labels at all.
set_labels() {
    lan1_row_defaults
    row_addresses="198.51.100.10/24, 10.1.2.3/8"
    lan1_row && "$here/profile_labels.py" set "$lan1" 'lan1:office' 'lan1:lab' && nmcli device reapply lan1 >/dev/null
}
lan1_row_defaults() {
    row_gateway=198.51.100.1 row_dns=198.51.100.1 row_routes='' row_rules='' row_ipv6=disabled row_ipv6_addresses=''
    row_ipv6_dns='' row_mtu=auto row_zone='' row_metered=unknown
}
set_labels
if [ "$("$here/profile_labels.py" get "$lan1")" = "198.51.100.10 lan1:office
10.1.2.3 lan1:lab" ]; then
    lan1_by_writer
    check "labels: the writer replaced the address" equals "$?" 0
    check "... every label kept, the replaced address's too" equals "$("$here/profile_labels.py" get "$lan1")" \
        "198.51.100.21 lan1:office
10.1.2.3 lan1:lab"
else
    # NetworkManager 1.42 drops them from every change, nmcli's as well.
    echo "skip labels: NetworkManager $(NetworkManager --version) keeps no address labels set over D-Bus"
fi

# --- lan0 on its lease, to static and back --------------------------------------
lan0=$(nmcli -g GENERAL.CON-UUID device show lan0)
nmcli connection modify "$lan0" ipv6.method manual ipv6.addresses fd00:2::5/64 ipv4.routes "10.68.0.0/16 192.0.2.254 table=200"
lan0_automatic() {
    nmcli connection modify "$lan0" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns "" &&
        nmcli device reapply lan0 >/dev/null
}
lan0_static() {
    nmcli connection modify "$lan0" ipv4.method manual ipv4.addresses 192.0.2.31/24 ipv4.gateway 192.0.2.1 \
        ipv4.dns 192.0.2.53#dns.example && nmcli device reapply lan0 >/dev/null
}
lan0_static_by_nmcli() {
    nmcli_change lan0 "$lan0" ipv4.method manual ipv4.addresses 192.0.2.31/24 ipv4.gateway 192.0.2.1 ipv4.dns 192.0.2.53
}
lan0_static_by_writer() { writer address lan0 "$lan0" 192.0.2.31/24 '' 192.0.2.1 192.0.2.53; }
lan0_automatic_by_nmcli() {
    nmcli_change lan0 "$lan0" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns ""
}
lan0_automatic_by_writer() { writer automatic lan0 "$lan0"; }
lan0_back_by_nmcli() {
    nmcli_change lan0 "$lan0" ipv4.method manual ipv4.addresses "192.0.2.31/24, 10.1.2.3/8" ipv4.gateway 192.0.2.1 \
        ipv4.dns "192.0.2.53#dns.example, 192.0.2.54"
}
lan0_back_by_writer() {
    writer static lan0 "$lan0" 192.0.2.31/24,10.1.2.3/8 192.0.2.1 192.0.2.53#dns.example,192.0.2.54
}
compare_change "automatic to static, the lease's gateway and DNS server" "$lan0" lan0 lan0_automatic \
    lan0_static_by_nmcli lan0_static_by_writer
check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0
compare_change "static to automatic" "$lan0" lan0 lan0_static lan0_automatic_by_nmcli lan0_automatic_by_writer
check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0
compare_change "the way back, DNS over TLS names kept" "$lan0" lan0 lan0_automatic lan0_back_by_nmcli lan0_back_by_writer
check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0

# A device that runs no profile: the profile is activated rather than reapplied.
lan1_disconnected() { lan1_row_defaults && row_addresses=198.51.100.10/24 && lan1_row && nmcli device disconnect lan1 >/dev/null; }
up_by_nmcli() {
    as_desktop_user nmcli connection modify "$lan1" ipv4.addresses 198.51.100.23/24 &&
        as_desktop_user nmcli --wait 8 connection up "$lan1" ifname lan1
}
up_by_writer() { writer address lan1 "$lan1" 198.51.100.23/24 198.51.100.10 '' ''; }
compare_change "the device disconnected" "$lan1" lan1 lan1_disconnected up_by_nmcli up_by_writer
check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0
check "... the change saved to disk" saved_with "$lan1" "address1=198.51.100.23/24"

# --- what a profile takes from its lease stays the profile's --------------------
# Each row starts lan0's profile as manual 192.0.2.31/24 with KEYS (nmcli's
# words) of its own, then switches it to automatic: nmcli is told to clear
# the addresses and gateway, and the DNS servers only where the profile
# takes the lease's; the writer is told "automatic".
writer_no_wait() {
    as_desktop_user "$root/nm_write" --change-timeout 10 --apply-timeout 10 --wait 0 "$@"
}
lan0_lease_keys_start() {
    nmcli connection modify "$lan0" ipv4.method manual ipv4.addresses 192.0.2.31/24 ipv4.gateway 192.0.2.1 \
        ipv4.dns "$row_dns" ipv4.ignore-auto-dns "$row_ignore_dns" ipv4.never-default "$row_never_default" \
        ipv4.ignore-auto-routes "$row_ignore_routes" && nmcli --wait 20 connection up "$lan0" >/dev/null
}
lan0_lease_keys_by_nmcli() {
    if [ "$row_ignore_dns" = yes ]; then
        nmcli_change lan0 "$lan0" ipv4.method auto ipv4.addresses "" ipv4.gateway ""
    else
        nmcli_change lan0 "$lan0" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns ""
    fi
}
lan0_lease_keys_by_writer() { writer_no_wait automatic lan0 "$lan0"; }
# name | DNS servers | ignore-auto-dns | never-default | ignore-auto-routes
while IFS='|' read -r row_name row_dns row_ignore_dns row_never_default row_ignore_routes; do
    compare_change "to automatic, $row_name" "$lan0" lan0 lan0_lease_keys_start lan0_lease_keys_by_nmcli \
        lan0_lease_keys_by_writer
    check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0
done <<'ROWS'
the lease's DNS servers ignored, its own kept|192.0.2.54#dns.example|yes|no|no
never the default route|192.0.2.54|no|yes|no
the lease's routes ignored|192.0.2.54|no|no|yes
ROWS
check "... its own DNS servers where it ignores the lease's" equals \
    "$(row_ignore_dns=yes row_dns=192.0.2.54#dns.example lan0_lease_keys_start && lan0_lease_keys_by_writer &&
        nmcli -g ipv4.dns,ipv4.ignore-auto-dns connection show "$lan0" | tr '\n' ' ')" "192.0.2.54#dns.example yes "
# ... and back from there, as the way back gives it.
lan0_ignoring_automatic() {
    nmcli connection modify "$lan0" ipv4.method auto ipv4.addresses "" ipv4.gateway "" \
        ipv4.dns 192.0.2.54#dns.example ipv4.ignore-auto-dns yes && nmcli --wait 20 connection up "$lan0" >/dev/null
}
lan0_ignoring_back_by_nmcli() {
    nmcli_change lan0 "$lan0" ipv4.method manual ipv4.addresses 192.0.2.31/24 ipv4.gateway 192.0.2.1 \
        ipv4.dns 192.0.2.54#dns.example
}
lan0_ignoring_back_by_writer() { writer static lan0 "$lan0" 192.0.2.31/24 192.0.2.1 192.0.2.54#dns.example; }
compare_change "the way back to a profile that ignores the lease's DNS servers" "$lan0" lan0 lan0_ignoring_automatic \
    lan0_ignoring_back_by_nmcli lan0_ignoring_back_by_writer
check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0

# From a lease to static, a profile with DNS servers of its own (over TLS,
# and on NetworkManager 1.52 one as a URI): its own as written first, then
# the lease's, never the device's list.
own_dns="192.0.2.54#dns.example"
case $(NetworkManager --version) in
    1.4[0-9].*) ;;
    *) own_dns="dns+tls://192.0.2.55#dns.example,$own_dns" ;;
esac
lan0_own_dns_automatic() {
    nmcli connection modify "$lan0" ipv4.method auto ipv4.addresses "" ipv4.gateway "" ipv4.dns "$own_dns" \
        ipv4.ignore-auto-dns no ipv4.never-default no ipv4.ignore-auto-routes no &&
        nmcli --wait 20 connection up "$lan0" >/dev/null
}
lan0_own_dns_by_nmcli() {
    nmcli_change lan0 "$lan0" ipv4.method manual ipv4.addresses 192.0.2.31/24 ipv4.gateway 192.0.2.1 \
        ipv4.dns "$own_dns,192.0.2.53"
}
lan0_own_dns_by_writer() { writer address lan0 "$lan0" 192.0.2.31/24 '' 192.0.2.1 192.0.2.53; }
compare_change "from a lease to static, DNS servers of its own ($own_dns)" "$lan0" lan0 lan0_own_dns_automatic \
    lan0_own_dns_by_nmcli lan0_own_dns_by_writer
check "... the writer succeeded" equals "$(cat "$root/writer.status")" 0

# A lease profile with a manual address of its own beside the lease: the
# reapply of it made manual leaves the device as it was (1.42 and 1.52),
# and only an activation applies it, as nmcli connection up does.
lan0_extra_address_automatic() {
    nmcli connection modify "$lan0" ipv4.method auto ipv4.addresses 192.0.2.200/24 ipv4.gateway "" ipv4.dns "" &&
        nmcli --wait 20 connection up "$lan0" >/dev/null
}
lan0_extra_address_by_nmcli() {
    as_desktop_user nmcli connection modify "$lan0" ipv4.method manual ipv4.addresses "192.0.2.31/24, 192.0.2.200/24" \
        ipv4.gateway 192.0.2.1 ipv4.dns 192.0.2.53 && as_desktop_user nmcli --wait 8 connection up "$lan0" ifname lan0
}
lan0_extra_address_by_writer() { writer address lan0 "$lan0" 192.0.2.31/24 '' 192.0.2.1 192.0.2.53; }
compare_change "from a lease beside an address of its own" "$lan0" lan0 lan0_extra_address_automatic \
    lan0_extra_address_by_nmcli lan0_extra_address_by_writer
check "... the writer succeeded, the device activated after the reapply did not show the address" \
    equals "$(cat "$root/writer.status") $(tr '\n' ' ' <"$root/change.out")" "0 modify reapply activate "
# lan0 as the rows before these left it, static.
nmcli connection modify "$lan0" ipv4.addresses "" && lan0_static

# A profile that shares its connection keeps sharing, on its new address.
nmcli connection add type ethernet ifname lan2 con-name tolvara-shared ipv4.method shared \
    ipv4.addresses 10.42.0.1/24 ipv6.method disabled >/dev/null
shared=$(uuid_of tolvara-shared)
shared_start() {
    nmcli connection modify "$shared" ipv4.method shared ipv4.addresses 10.42.0.1/24 &&
        nmcli --wait 15 connection up "$shared" >/dev/null
}
shared_by_nmcli() { nmcli_change lan2 "$shared" ipv4.addresses 10.42.0.2/24; }
shared_by_writer() { writer address lan2 "$shared" 10.42.0.2/24 10.42.0.1 '' ''; }
compare_change "a shared profile" "$shared" lan2 shared_start shared_by_nmcli shared_by_writer
check "... the writer succeeded, and it still shares" \
    equals "$(cat "$root/writer.status") $(nmcli -g ipv4.method connection show "$shared")" "0 shared"
nmcli connection delete tolvara-shared >/dev/null

# A device that runs none of its profiles: the one it is given is switched
# to automatic and activated, as nmcli connection up does; none is added.
nmcli connection add type ethernet ifname lan2 con-name tolvara-lan2 ipv4.method manual \
    ipv4.addresses 203.0.113.5/24 ipv6.method disabled >/dev/null
lan2_profile=$(uuid_of tolvara-lan2)
lan2_disconnected() {
    nmcli connection modify "$lan2_profile" ipv4.method manual ipv4.addresses 203.0.113.5/24 &&
        nmcli --wait 15 connection up "$lan2_profile" >/dev/null && nmcli device disconnect lan2 >/dev/null
}
lan2_up_by_nmcli() {
    as_desktop_user nmcli connection modify "$lan2_profile" ipv4.method auto ipv4.addresses "" ipv4.gateway "" \
        ipv4.dns "" && as_desktop_user nmcli --wait 0 connection up "$lan2_profile" ifname lan2
}
lan2_up_by_writer() { writer_no_wait automatic lan2 "$lan2_profile"; }
compare_change "a disconnected device with a profile, to automatic" "$lan2_profile" lan2 lan2_disconnected \
    lan2_up_by_nmcli lan2_up_by_writer
check "... the writer succeeded, and no profile was added" \
    equals "$(cat "$root/writer.status") $(nmcli -g DEVICE,NAME connection show | grep -c '^lan2:')" "0 1"
nmcli device disconnect lan2 >/dev/null 2>&1
nmcli connection delete tolvara-lan2 >/dev/null

# Profiles that hold secrets: a Wi-Fi password NetworkManager keeps, one an
# agent keeps (flags 1), an 802.1X password. The change keeps them. lan2
# runs no profile and cannot run these, so applying fails after the
# profile's change, both ways.
nmcli connection add type wifi ifname tolwifi0 con-name tolvara-wifi ssid 'café:net' wifi-sec.key-mgmt wpa-psk \
    wifi-sec.psk 'correct horse battery' ipv4.method manual ipv4.addresses 10.70.0.5/24 >/dev/null
nmcli connection add type wifi ifname tolwifi1 con-name tolvara-agent ssid 'agent net' wifi-sec.key-mgmt wpa-psk \
    wifi-sec.psk-flags 1 ipv4.method manual ipv4.addresses 10.70.0.5/24 >/dev/null
nmcli connection add type ethernet ifname tolx0 con-name tolvara-8021x 802-1x.eap peap 802-1x.identity alice \
    802-1x.password 's3cret:word' 802-1x.phase2-auth mschapv2 ipv4.method manual ipv4.addresses 10.70.0.5/24 >/dev/null
secret_start() {
    nmcli device disconnect lan2 >/dev/null 2>&1
    nmcli connection modify "$profile" ipv4.method manual ipv4.addresses 10.70.0.5/24 ipv4.gateway "" ipv4.dns ""
}
secret_by_nmcli() { as_desktop_user nmcli connection modify "$profile" ipv4.addresses 10.70.0.9/24; }
secret_by_writer() { writer address lan2 "$profile" 10.70.0.9/24 10.70.0.5 10.70.0.1 10.70.0.1; }
for secret in wifi agent 8021x; do
    profile=$(uuid_of "tolvara-$secret")
    compare_change "a profile with secrets ($secret)" "$profile" lan2 secret_start secret_by_nmcli secret_by_writer
    check "... the password or its owner still there" grep -q -e '^802-11-wireless-security.psk:correct horse battery$' \
        -e '^802-1x.password:s3cret:word$' -e '^802-11-wireless-security.psk-flags:1' "$root/writer.profile"
done

# A wired device without a profile is given one of its own name.
nmcli device disconnect lan2 >/dev/null 2>&1
as_desktop_user sh -c 'nmcli connection add type ethernet ifname lan2 con-name lan2 autoconnect yes ipv4.method auto && nmcli device reapply lan2 || nmcli --wait 0 connection up lan2 ifname lan2'
profile_fields lan2 "$root/nmcli.profile"
device_facts lan2 "$root/nmcli.device"
nmcli connection delete lan2 >/dev/null
writer add-automatic lan2
check "a profile added: the writer says its UUID" grep -q "^added $(uuid_of lan2)\$" "$root/change.out"
profile_fields lan2 "$root/writer.profile"
device_facts lan2 "$root/writer.device"
check "a profile added: the profile, field by field" same_lines "$root/nmcli.profile" "$root/writer.profile"
check "a profile added: the device" same_lines "$root/nmcli.device" "$root/writer.device"
check "... saved to disk" saved_with "$(uuid_of lan2)" "method=auto"

# Where the writer fails, it says why, with nmcli's status for the same failure.
writer address lan1 00000000-0000-0000-0000-000000000000 198.51.100.24/24 '' '' ''
check "a profile NetworkManager does not know: status 10" equals "$?" 10
writer address nosuch0 "$lan1" 198.51.100.24/24 '' '' ''
check "a device NetworkManager does not know: status 10" equals "$?" 10
check "... and the profile unchanged" equals "$(nmcli -g ipv4.addresses connection show "$lan1")" "198.51.100.23/24"
writer address lan1 "$lan0" 198.51.100.24/24 '' '' ''
check "a profile the device does not run: refused" equals "$?" 1
check "... saying so" grep -q -F "lan1 runs another profile ($lan1) than $lan0; nothing was changed" "$root/change.out"
check "... and neither profile changed" equals "$(nmcli -g ipv4.addresses connection show "$lan1") $(nmcli -g ipv4.method connection show "$lan0")" \
    "198.51.100.23/24 manual"
"$as_user" refused "$root/nm_write" --change-timeout 5 address lan1 "$lan1" 198.51.100.25/24 198.51.100.23 '' '' \
    >/dev/null 2>"$root/refused.err"
check "a user polkit refuses: not authorised" grep -q 'PermissionDenied' "$root/refused.err"
check "... and the profile unchanged" equals "$(nmcli -g ipv4.addresses connection show "$lan1")" "198.51.100.23/24"

# A port of a bridge has no IPv4 settings of its own: NetworkManager drops
# the change without an error, and the writer says so.
nmcli connection add type ethernet ifname lan2 con-name tolvara-port master lanbr0 slave-type bridge >/dev/null &&
    nmcli --wait 15 connection up tolvara-port >/dev/null
port=$(uuid_of tolvara-port)
writer automatic lan2 "$port"
check "a port of a bridge: the change fails" equals "$?" 1
check "... saying why" grep -q 'a port of a bridge, bond or team has none of its own' "$root/change.out"
nmcli connection delete tolvara-port >/dev/null 2>&1

# Stopped, not ended: every call waits for an answer that does not come.
# The writer ends within its own bound, saying so, and changes nothing.
kill -STOP "$NM_PID"
started=$(date +%s)
as_desktop_user timeout 20 "$root/nm_write" --change-timeout 2 --apply-timeout 2 --wait 1 address lan1 "$lan1" \
    198.51.100.26/24 198.51.100.23 '' ''
stopped_status=$?
took=$(($(date +%s) - started))
kill -CONT "$NM_PID"
check "NetworkManager stopped: status 142 within the bound (${took} s)" equals "$stopped_status $((took <= 4))" "142 1"
check "... saying it did not answer" grep -q 'did not answer within' "$root/change.out"
check "... and the profile unchanged" equals "$(nmcli -g ipv4.addresses connection show "$lan1")" "198.51.100.23/24"

finish_checks "writer equality"
