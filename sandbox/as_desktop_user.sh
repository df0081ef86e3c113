#!/bin/sh
# Runs COMMAND inside the sandbox as a desktop user would start it: the
# sandbox's allowed or refused user (or a named one), no capabilities, a
# desktop user's PATH, a HOME and runtime folder of its own, and only the
# variables a desktop session passes on. Run as root inside the host
# namespace (sandbox.sh run sets the variables used here).
#   as_desktop_user.sh allowed|refused|USER COMMAND [ARG...]
set -eu

case ${1:?usage: as_desktop_user.sh allowed|refused|USER COMMAND [ARG...]} in
    allowed) user=${SANDBOX_ALLOWED_USER:?not inside the sandbox} ;;
    refused) user=${SANDBOX_REFUSED_USER:?not inside the sandbox} ;;
    *) user=$1 ;;
esac
shift
home=$(getent passwd "$user" | cut -d: -f6)
[ -n "$home" ] || { echo "as_desktop_user: no user $user" >&2; exit 1; }
runtime=$home/.runtime
if [ ! -d "$runtime" ]; then
    mkdir -p "$runtime"
    chmod 700 "$runtime"
    chown "$user:" "$runtime"
fi

# Variables passed through when set: the display, the locale, and the
# sandbox's own description for the tests. Each goes before the command as
# NAME=VALUE for env.
for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY LANG LANGUAGE LC_ALL QT_QPA_PLATFORM QT_SCALE_FACTOR \
    TOLVARA_BENCH_DEVICES TOLVARA_BENCH_PROFILES TOLVARA_BENCH_NM_VERSION TOLVARA_BENCH_SCALING_ONLY \
    TOLVARA_BENCH_CHANGES_ONLY \
    TOLVARA_SCRIPTS TOLVARA_INSTALLED SANDBOX_DIR SANDBOX_PEER_ADDRESS SANDBOX_ALLOWED_USER SANDBOX_REFUSED_USER \
    SANDBOX_ADMIN_USER SANDBOX_ADMIN_PASSWORD TOLVARA_PROMPT_ANSWER TOLVARA_PROMPT_DELAY TOLVARA_PROMPT_DIR \
    HOST_NS DHCP_NS PEER_NS NM_PID; do
    if value=$(printenv "$name"); then
        set -- "$name=$value" "$@"
    fi
done

cd "$home"
# No capability of its own (a change of user clears them; none inherited),
# and the full bounding set a desktop session has: setuid programs such as
# polkit's password helper work as on a desktop.
exec setpriv --reuid="$user" --regid="$user" --init-groups --inh-caps=-all \
    env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/sh PATH=/usr/local/bin:/usr/bin:/bin \
    XDG_RUNTIME_DIR="$runtime" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SANDBOX_DIR/bus.sock" "$@"
