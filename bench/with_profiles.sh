#!/bin/sh
# Runs COMMAND with COUNT more profiles saved, none of them active (Wi-Fi
# networks joined once, as a laptop keeps them), made here and deleted
# afterwards. Run as root in the sandbox's host namespace (sandbox.sh run):
#   with_profiles.sh COUNT COMMAND [ARG...]
set -u
count=${1:?usage: with_profiles.sh COUNT COMMAND [ARG...]}
shift
remove_profiles() {
    n=1
    while [ "$n" -le "$count" ]; do
        nmcli connection delete "bench-wifi-$n" >/dev/null 2>&1
        n=$((n + 1))
    done
}
trap remove_profiles EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
n=1
while [ "$n" -le "$count" ]; do
    nmcli connection add type wifi ifname '*' con-name "bench-wifi-$n" ssid "bench-wifi-$n" autoconnect no \
        wifi-sec.key-mgmt wpa-psk wifi-sec.psk "password-$n" >/dev/null || exit 1
    n=$((n + 1))
done
TOLVARA_BENCH_PROFILES=$count
TOLVARA_BENCH_CHANGES_ONLY=1
TOLVARA_BENCH_NM_VERSION=$(NetworkManager --version 2>/dev/null || echo '?')
export TOLVARA_BENCH_PROFILES TOLVARA_BENCH_CHANGES_ONLY TOLVARA_BENCH_NM_VERSION
"$@"
