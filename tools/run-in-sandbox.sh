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

# No display: a short tour under Xvfb, driven as a person would with the
# mouse and keys: choose lan0 (on DHCP), set a static address and confirm the
# box, switch back to automatic addressing and confirm. A screenshot of each
# step; their paths are printed in order.
number=90
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
tool_pid=
# Whichever way the tour ends (its end, an error, Ctrl-C), each process it
# started is ended by its own id.
end_tour() {
    [ -z "$tool_pid" ] || kill "$tool_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap end_tour EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
DISPLAY=":$number"
export DISPLAY
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
shots=${TOLVARA_SCREENSHOTS:-/tmp/tolvara-try-out}
mkdir -p "$shots"
QT_SCALE_FACTOR=1
export QT_SCALE_FACTOR
as_user "$start/tolvara" &
tool_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvara$' | head -n 1)
[ -n "$window" ] || { echo "try-out: the window did not appear" >&2; exit 1; }
# The client area is 739 x 411 below the menu bar.
height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
menu=$((height - 411))
step=0
shoot() {
    step=$((step + 1))
    sleep 0.6
    import -window root "$shots/$step-$1.png"
    echo "$shots/$step-$1.png"
}
click() {
    xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1
}
# Waits up to 30 s for an outcome box, shoots it, and confirms it with Enter.
confirm_box() {
    box=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
    [ -n "$box" ] || { echo "try-out: no box \"$1\"" >&2; return 1; }
    shoot "$2"
    xdotool windowfocus --sync "$box" key Return
    sleep 0.5
}

shoot start
click 369 52            # the adapter list
sleep 0.5
xdotool key Down Return # its first adapter: lan0
shoot lan0-on-dhcp
click 307 138           # the last octet
sleep 0.5
xdotool key Down Down Down Return
shoot new-address-chosen
click 408 138           # 変更
confirm_box 情報 static-address-set
shoot static-address-shown
click 648 138           # 自動取得
confirm_box 情報 automatic-again
shoot automatic-address-shown
kill "$tool_pid" 2>/dev/null || true
wait "$tool_pid" 2>/dev/null || true
tool_pid=
echo "No display here: the tour above ran under Xvfb on the sandbox network; screenshots in order."
