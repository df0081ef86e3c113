#!/bin/sh
# Runs the tool from BUILD_DIR inside the sandbox's host namespace as a
# desktop user (the person who called sudo, else the sandbox's allowed user),
# from a fresh start folder of theirs holding a copy of the real scripts.
set -eu
build_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
user=${SANDBOX_ALSO_ALLOW:-$SANDBOX_ALLOWED_USER}

start=$(mktemp -d "$SANDBOX_DIR/start.XXXXXX")
chmod 755 "$start"
cp "$build_dir/tolvara" "$build_dir/wscript" "$start/"
mkdir -p "$start/run/work"
cp "$build_dir/work/"* "$start/run/work/" 2>/dev/null || true
chown -R "$user:" "$start/run"

as_user() {
    exec "$here/../sandbox/as_desktop_user.sh" "$user" sh -c 'cd "$1" && shift && exec "$@"' sh "$start/run" "$@"
}

display_works() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if display_works; then
    as_user "$start/tolvara"
    exit 0
fi

# No display: a virtual one, a screenshot, and an end.
number=90
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
DISPLAY=":$number"
export DISPLAY
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
as_user "$start/tolvara" &
tool_pid=$!
sleep 3
shot=${TOLVARA_SCREENSHOT:-/tmp/tolvara-try-out.png}
import -window root "$shot"
kill "$tool_pid" 2>/dev/null || true
wait "$tool_pid" 2>/dev/null || true
echo "No display here: the tool ran under Xvfb on the sandbox network. Screenshot: $shot"
