# Sourced by the change scripts' tests, after tests/lib/stand_in_work.sh:
# the stand-in reader's answers for tst0 before and after a change, what
# the stand-in writer was asked for, and the table of a change that fails.
# It uses root, data and answers, which stand_in_work.sh sets, and sets
# what the tests that source it use.
# shellcheck disable=SC2034,SC2154
# The profile tst0 runs.
uuid=0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11
# What NetworkManager answers a change polkit refused.
permission_denied='Error: org.freedesktop.NetworkManager.Settings.PermissionDenied: Insufficient privileges'

# The reader's answer for tst0: NAME, the addresses the device runs (the
# first argument, blank-separated), the profile's method and addresses,
# and a lease's address. A manual profile has a gateway and DNS servers of
# its own, one with its name for DNS over TLS, a lease its DNS servers;
# uuid names the profile the device runs, none where it is empty.
device_answer() {
    echo "GENERAL.TYPE:ethernet"
    echo "GENERAL.STATE:100 (connected)"
    echo "GENERAL.CONNECTION:$1"
    [ -z "$uuid" ] || echo "GENERAL.CON-UUID:$uuid"
    _n=0
    for _a in $2; do
        _n=$((_n + 1))
        echo "IP4.ADDRESS[$_n]:$_a"
    done
    echo "IP4.GATEWAY:192.0.2.1"
    echo "IP4.DNS[1]:192.0.2.53"
    echo "IP4.DNS[2]:192.0.2.54"
    [ -z "$uuid" ] || echo "PROFILE.UUID:$uuid"
    echo "PROFILE.IPV4.METHOD:$3"
    _n=0
    for _a in $4; do
        _n=$((_n + 1))
        echo "PROFILE.IPV4.ADDRESS[$_n]:$_a"
    done
    if [ "$3" = manual ]; then
        echo "PROFILE.IPV4.GATEWAY:192.0.2.1"
        echo "PROFILE.IPV4.DNS[1]:192.0.2.53#dns.example"
        echo "PROFILE.IPV4.DNS[2]:192.0.2.54"
    fi
    [ -z "${5:-}" ] || printf '%s\n' "DHCP4.OPTION[1]:domain_name_servers = 192.0.2.53 192.0.2.54" \
        "DHCP4.OPTION[2]:ip_address = $5"
}

# Sets the answers before and after the change: DEVICE_ANSWER's five
# arguments (the lease's address empty where there is none), '--', and the
# five of the answer once the change is applied.
answers_for() {
    rm -f "$answers/"*
    device_answer "$1" "$2" "$3" "$4" "$5" >"$answers/device-tst0.txt"
    shift 6
    device_answer "$@" >"$answers/device-tst0.after.txt"
}

# Sets the answer to the permissions read: polkit's result for a profile's
# change (MODIFY) and for applying it (APPLY), each left out where empty;
# no answer at all where both are.
permissions_answer() {
    [ -n "$1$2" ] || return 0
    {
        [ -z "$1" ] || echo "org.freedesktop.NetworkManager.settings.modify.system:$1"
        [ -z "$2" ] || echo "org.freedesktop.NetworkManager.network-control:$2"
    } >"$answers/permissions.txt"
}

said_either() { grep -q -F -e "$1" -e "$2" "$root/why" || { echo "     said: $(cat "$root/why")"; return 1; }; }
# The changes the stand-in writer was asked for, and how many.
modified() { grep -e '^address|' -e '^static|' -e '^automatic|' "$answers/nm_write.log"; }
changes() { if [ -e "$answers/nm_write.log" ]; then grep -c '' "$answers/nm_write.log"; else echo 0; fi; }
static_change_to() { printf '%s\r\n' "$1" >"$data/staticIPAddress.dat"; }

# A change that fails is named by the step the writer was at, with the
# reason its status and message give. Reads its cases from standard input,
# a line each: SCRIPT (static, automatic, or add for a device without a
# profile), the step, the writer's status and message, and what the reason
# says.
check_failing_steps() {
    while IFS='|' read -r script at status message why; do
        fresh_case
        answers_for Wired 192.0.2.60/24 manual 192.0.2.60/24 "" -- Wired 192.0.2.61/24 manual 192.0.2.61/24
        static_change_to 192.0.2.61
        echo "$status" >"$answers/nm_write.status"
        echo "$at" >"$answers/nm_write.step"
        [ -z "$message" ] || echo "$message" >"$answers/nm_write.error"
        [ "$script" != add ] || printf '%s\n' 'GENERAL.TYPE:ethernet' 'GENERAL.STATE:30 (disconnected)' >"$answers/device-tst0.txt"
        case $script in
            static) result=enableStatic ;;
            *) result=enableDHCP ;;
        esac
        check "[$script failing at $at, status $status]: failure, saying so" failed_saying "$why" run "$result.vbs"
        check "... as its result file says" equals "$(line0 "$result.dat")" "失敗"
    done
}
