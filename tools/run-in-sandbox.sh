#!/bin/sh
# Runs the tool from BUILD_DIR inside the sandbox's host namespace, from a
# fresh start folder holding a copy of the real scripts.
set -eu
build_dir=$(cd "$1" && pwd)
start=$(mktemp -d /tmp/tolvara-start.XXXXXX)
trap 'rm -rf "$start"' EXIT
mkdir "$start/work"
cp "$build_dir/work/"* "$start/work/"
cd "$start"

display_works() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if display_works; then
    "$build_dir/tolvara"
    exit 0
fi

# No display: a virtual one, a screenshot, and an end.
number=90
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$start"' EXIT
export DISPLAY=":$number"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$build_dir/tolvara" &
tool_pid=$!
sleep 3
shot=${TOLVARA_SCREENSHOT:-/tmp/tolvara-try-out.png}
import -window root "$shot"
kill "$tool_pid" 2>/dev/null || true
wait "$tool_pid" 2>/dev/null || true
echo "No display here: the tool ran under Xvfb on the sandbox network. Screenshot: $shot"
