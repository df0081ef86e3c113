# Sourced by the script tests that run the adapter scripts on stand-ins
# (tests/scripts/stand-ins/): sets root (a temporary folder, removed at the
# end), data (its work/data/, where one adapter, tst0, is listed and
# chosen) and answers (TOLVARA_ANSWERS, the stand-ins' folder), copies the
# scripts of WORK_DIR with the stand-in reader, writer and probe into
# root/work/, and defines fresh_case, run SCRIPT, line0 FILE, equals and
# said. The test sets test_name and test_work_dir (WORK_DIR) first.
here=$(cd "$(dirname "$0")" && pwd)
work=$(cd "${test_work_dir:?usage: ${test_name}_test.sh WORK_DIR}" && pwd)
root=$(mktemp -d "/tmp/tolvara-$test_name.XXXXXX")
remove_root() { rm -rf "$root"; }
checks_cleanup=remove_root
mkdir -p "$root/work/data" "$root/answers"
cp "$work/"*.vbs "$work/"*.sh "$work/within" "$root/work/"
cp "$here/stand-ins/nm_read" "$here/stand-ins/nm_write" "$here/stand-ins/address_probe" "$root/work/"
. "$here/../lib/check.sh"
data=$root/work/data
answers=$root/answers
TOLVARA_ANSWERS=$answers
export TOLVARA_ANSWERS

# Starts a case afresh: data/ holds only the one adapter listed and chosen,
# and the stand-ins have no answers.
fresh_case() {
    rm -rf "$data" "$answers"
    mkdir -p "$data" "$answers"
    printf 'tst0 - イーサネット\r\n' >"$data/networkAdapterList.dat"
    printf '1\r\n' >"$data/selectedNetworkAdapterIndex.dat"
}
fresh_case

# What each script leaves in data/, as bridge/script_contract.cpp's table
# says (tests/script_contract_test.cpp holds the two together); run removes
# it first.
LIST_LEAVES='networkAdapterList.dat'
CONFIGURATION_LEAVES='ipAddress.dat subnetMask.dat gateway.dat primaryDNS.dat dhcpEnabled.dat leaseComplete.dat networkAdapterConfiguration.dat'
STATIC_LEAVES='enableStatic.dat'
DHCP_LEAVES='enableDHCP.dat'

# Runs SCRIPT as the tool does (the stand-ins in its work/, and what the
# script leaves removed before it starts, so that an earlier case's outcome
# is never taken for this one's); its reasons go to $root/why and standard
# error, and its status is the function's.
run() {
    case $1 in
        networkAdapterList.vbs) _run_leaves=$LIST_LEAVES ;;
        networkAdapterConfiguration.vbs) _run_leaves=$CONFIGURATION_LEAVES ;;
        enableStatic.vbs) _run_leaves=$STATIC_LEAVES ;;
        enableDHCP.vbs) _run_leaves=$DHCP_LEAVES ;;
        *) _run_leaves= ;;
    esac
    for _run_leaf in $_run_leaves; do
        rm -f "$data/$_run_leaf"
    done
    _run_status=0
    (cd "$root/work" && sh "./$1") >/dev/null 2>"$root/why" || _run_status=$?
    cat "$root/why" >&2
    return "$_run_status"
}

line0() {
    IFS= read -r l <"$data/$1" || [ -n "$l" ]
    printf '%s' "${l%"$(printf '\r')"}"
}
equals() { [ "$1" = "$2" ] || { echo "     expected [$2], got [$1]"; return 1; }; }
said() { grep -q -F -e "$1" "$root/why" || { echo "     said: $(cat "$root/why")"; return 1; }; }
