#!/bin/sh
# Runs COMMAND with COUNT unmanaged veth devices present (COUNT / 2 pairs, as
# containers leave them), made here and removed afterwards. Run as root in
# the sandbox's host namespace (sandbox.sh run):
#   with_devices.sh COUNT COMMAND [ARG...]
set -u
count=${1:?usage: with_devices.sh COUNT COMMAND [ARG...]}
shift
pairs=$((count / 2))
remove_devices() {
    n=1
    while [ "$n" -le "$pairs" ]; do
        ip link del "bv$n" 2>/dev/null
        n=$((n + 1))
    done
}
trap remove_devices EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
n=1
while [ "$n" -le "$pairs" ]; do
    ip link add "bv$n" type veth peer name "bvp$n" || exit 1
    n=$((n + 1))
done
# NetworkManager has seen them all once they are listed.
tries=100
while [ "$tries" -gt 0 ] && [ "$(nmcli -t -f DEVICE device | grep -c '^bv')" -lt "$count" ]; do
    sleep 0.1
    tries=$((tries - 1))
done
TOLVARA_BENCH_DEVICES=$count
TOLVARA_BENCH_NM_VERSION=$(NetworkManager --version 2>/dev/null || echo '?')
export TOLVARA_BENCH_DEVICES TOLVARA_BENCH_NM_VERSION
"$@"
