#!/bin/sh
# Runs a unit, window or script test sealed from the machine it runs on (a
# contributor's laptop): no NetworkManager, polkit or network of the
# machine's can be reached, whatever the test runs.
#   sealed.sh COMMAND [ARG...]
# - The system bus is looked for where nothing listens, and an nmcli that
#   refuses every call stands first on PATH: a script that reaches for the
#   real ones fails at once, saying so.
# - As root (as CI runs the suite), the command also gets a network
#   namespace of its own (no device but a loopback that is down) and a
#   mount namespace in which the system bus's folder is empty, so that not
#   even a program that ignores DBUS_SYSTEM_BUS_ADDRESS reaches the bus,
#   and a process namespace of its own: whatever the test started, a bus
#   daemon that forked away included, ends with it, also when the test is
#   killed.
# The end-to-end and smoke tests, which meet a real NetworkManager in a
# sandbox of their own, do not run through this.
set -eu
[ "$#" -gt 0 ] || {
    echo "usage: sealed.sh COMMAND [ARG...]" >&2
    exit 2
}
refusing=$(cd "$(dirname "$0")/sealed" && pwd)
DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/tolvara-sealed/system_bus_socket
PATH=$refusing:$PATH
TOLVARA_SEALED=1
export DBUS_SYSTEM_BUS_ADDRESS PATH TOLVARA_SEALED
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null 2>&1; then
    # The shell stays as the namespace's first process, which reaps what
    # the test leaves orphaned, and the test runs as its child.
    exec unshare --net --mount --pid --fork --kill-child --mount-proc sh -c '
        [ ! -d /run/dbus ] || mount -t tmpfs -o mode=755 tmpfs /run/dbus
        "$@"' sh "$@"
fi
exec "$@"
