#!/bin/sh
# Runs COMMAND in a mount namespace of its own where the sandbox's bus is at
# the system bus's usual path, as on a desktop: polkit's setuid helper,
# which checks a password for the agent, takes no bus address from the
# environment. Run as root inside the sandbox's host namespace:
#   with_system_bus_socket.sh COMMAND [ARG...]
set -eu
exec unshare -m --propagation private sh -c '
    mkdir -p /run/dbus
    mount -t tmpfs tmpfs /run/dbus
    : >/run/dbus/system_bus_socket
    mount --bind "$SANDBOX_DIR/bus.sock" /run/dbus/system_bus_socket
    exec "$@"' sh "$@"
