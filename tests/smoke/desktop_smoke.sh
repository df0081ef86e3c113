#!/bin/sh
# Smoke run of the real executable in a real X server (Xvfb): the main window
# at scale factors 1, 1.5 and 2, the About box opened from the menu, Enter and
# Esc in it, and the menu's exit. Screenshots go to ARTIFACT_DIR.
#   desktop_smoke.sh BUILD_DIR ARTIFACT_DIR
# Prints one line per check and "N passed, N failed".
usage="desktop_smoke.sh BUILD_DIR ARTIFACT_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
artifacts=${2:?usage: $usage}
mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)

for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "desktop_smoke: $tool missing" >&2; exit 1; }
done

xvfb_pid=
tool_pid=
end_started() {
    [ -z "$tool_pid" ] || kill "$tool_pid" 2>/dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
}
trap 'exit 130' INT TERM

. "$(dirname "$0")/../lib/xvfb.sh"
. "$(dirname "$0")/../lib/one_adapter_start.sh"

# One adapter with a fixed configuration, nothing changed.
make_one_adapter_start "$root/start"
own_runtime_folder
start_xvfb 91 1600x1000x24
unset QT_QPA_PLATFORM

window_for() {
    timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

size_of() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

start_tool() {
    (cd "$root/start" && exec env QT_SCALE_FACTOR="$1" "$build/tolvara") >"$root/tool.log" 2>&1 &
    tool_pid=$!
}

stop_tool() {
    kill "$tool_pid" 2>/dev/null
    wait "$tool_pid" 2>/dev/null
    tool_pid=
}

# Waits up to 5 s for no visible window to have the name.
gone() {
    for _ in $(seq 1 50); do
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

near() { [ "$1" -ge $(($2 - 2)) ] && [ "$1" -le $(($2 + 2)) ]; }

for factor in 1 1.5 2; do
    start_tool "$factor"
    window=$(window_for '^Tolvara$')
    check "main window shown at scale $factor" test -n "$window"
    [ -n "$window" ] || { stop_tool; continue; }
    sleep 0.5
    size=$(size_of "$window")
    width=${size%x*}
    height=${size#*x}
    expected=$(awk -v f="$factor" 'BEGIN { printf "%d", 739 * f + 0.5 }')
    check "width at scale $factor is 739 scaled ($size)" near "$width" "$expected"
    check "height at scale $factor holds 411 scaled and the menu ($size)" \
        test "$height" -gt "$(awk -v f="$factor" 'BEGIN { printf "%d", 411 * f }')"
    import -window "$window" "$artifacts/main-window-scale-$factor.png"
    stop_tool
done

start_tool 1
main=$(window_for '^Tolvara$')
check "main window shown for the menu" test -n "$main"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+h
sleep 0.3
xdotool key a
about=$(window_for '^本アプリケーションについて$')
check "About box opens from the menu" test -n "$about"
if [ -n "$about" ]; then
    sleep 0.3
    check "About box is 329x256" test "$(size_of "$about")" = "329x256"
    import -window "$about" "$artifacts/about-box.png"
    xdotool key --window "$about" Escape
    sleep 0.5
    check "Esc leaves the About box open" test -n "$(xdotool search --onlyvisible --name '^本アプリケーションについて$' 2>/dev/null)"
    xdotool windowfocus --sync "$about" 2>/dev/null
    xdotool key Return
    check "Enter closes the About box" gone '^本アプリケーションについて$'

fi
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
for _ in $(seq 1 50); do kill -0 "$tool_pid" 2>/dev/null || break; sleep 0.1; done
status=0
if kill -0 "$tool_pid" 2>/dev/null; then status=running; else wait "$tool_pid"; status=$?; fi
tool_pid=
check "終了 ends the tool with status 0 ($status)" test "$status" = 0

# An error at start: the standard error display, captioned with the empty
# application title on the real X server (Qt would put its own name there).
mkdir -p "$root/broken/work/data"
echo ': writes no list' >"$root/broken/work/networkAdapterList.vbs"
(cd "$root/broken" && exec "$build/tolvara") >"$root/broken.log" 2>&1 &
tool_pid=$!
error_box=$(timeout 10 xdotool search --sync --onlyvisible --class '^tolvara$' 2>/dev/null | head -n 1)
check "an error at start shows a box" test -n "$error_box"
if [ -n "$error_box" ]; then
    sleep 0.3
    check "the error box's title is empty" test "$(xprop -id "$error_box" _NET_WM_NAME WM_NAME)" = \
        "$(printf '_NET_WM_NAME(UTF8_STRING) = \nWM_NAME(STRING) = ')"
    import -window "$error_box" "$artifacts/error-box.png"
    xdotool windowfocus --sync "$error_box" 2>/dev/null
    xdotool key Return
fi
# Bounded: a tool that stays is ended after 5 s and fails the check.
(sleep 5 && kill "$tool_pid" 2>/dev/null) &
guard_pid=$!
wait "$tool_pid"
status=$?
kill "$guard_pid" 2>/dev/null
tool_pid=
check "the tool ends with status 0 after the error box ($status)" test "$status" = 0

finish_checks "desktop smoke"
