#!/bin/sh
# The real executable on Wayland, the session Debian 13 starts by default:
# weston's headless backend and Qt's wayland platform. The window opens (its
# toplevel is titled Tolvara and drawn; a screenshot goes to ARTIFACTS), and
# a start-up error's box opens, is closed with its OK button and ends the
# tool.
#   wayland_smoke.sh BUILD_DIR ARTIFACTS
# Prints one line per check and "N passed, N failed".
usage="wayland_smoke.sh BUILD_DIR ARTIFACTS"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
artifacts=${2:?usage: $usage}
weston_pid=
end_started() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null
}
. "$here/../lib/one_adapter_start.sh"

make_one_adapter_start "$root/start"
mkdir -p "$root/broken/work/data"
echo ': writes no list' >"$root/broken/work/networkAdapterList.vbs"
mkdir -p "$artifacts" "$root/shots"

own_runtime_folder
WAYLAND_DISPLAY=tolvara-wayland
export WAYLAND_DISPLAY
unset DISPLAY
# --debug offers the screenshot protocol that weston-screenshooter uses.
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --debug \
    --width=1280 --height=800 >"$root/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
check "weston answers on its socket" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

# Succeeds once the tool's Wayland log (WAYLAND_DEBUG) shows a toplevel with
# this title that has been given a buffer, within 10 s. libwayland 1.21
# (Debian 12) logs an object as interface@id, 1.23 (Debian 13) as
# interface#id.
toplevel_drawn() {
    for _ in $(seq 1 100); do
        grep -q "xdg_toplevel[@#][0-9]*\.set_title(\"$2\")" "$1" && grep -q "wl_surface[@#][0-9]*\.attach(wl_buffer[@#]" "$1" &&
            return 0
        sleep 0.1
    done
    return 1
}

export QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1
dbus-run-session -- sh -c '
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    (cd "$1/start" && exec "$2/tolvara") >"$1/window.log" 2>&1 &
    tool=$!
    for _ in $(seq 1 100); do grep -q "set_title(\"Tolvara\")" "$1/window.log" && break; sleep 0.1; done
    sleep 1
    (cd "$1/shots" && WAYLAND_DEBUG= weston-screenshooter) >/dev/null 2>&1
    kill "$tool"
    wait "$tool"
    (cd "$1/broken" && exec "$2/tolvara") >"$1/error.log" 2>&1 &
    broken=$!
    WAYLAND_DEBUG= timeout 20 /usr/bin/python3 "$3/press_button.py" OK && echo pressed >"$1/pressed"
    for _ in $(seq 1 50); do kill -0 "$broken" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$broken" 2>/dev/null; then
        kill "$broken"
    else
        wait "$broken"
        echo "$?" >"$1/error.status"
    fi
' sh "$root" "$build" "$here" >"$root/session.log" 2>&1

check "the window opens as a toplevel titled Tolvara and is drawn" toplevel_drawn "$root/window.log" Tolvara
shot=$(ls "$root/shots"/*.png 2>/dev/null | head -n 1)
check "a screenshot of it is taken" test -n "$shot"
[ -n "$shot" ] && cp "$shot" "$artifacts/wayland-window.png"
# Qt titles a box with an empty caption after the application on Wayland;
# only X11's title properties can be emptied again.
check "the start-up error opens its box" toplevel_drawn "$root/error.log" Tolvara
check "the box's OK button is pressed" test -f "$root/pressed"
check "closing the box ends the tool normally" test "$(cat "$root/error.status" 2>/dev/null)" = 0
# Both logs must be there: a grep of missing files finds no warning either.
check "no Qt warning on Wayland" sh -c '[ -f "$1"/window.log ] && [ -f "$1"/error.log ] &&
    ! grep -v "^\[" "$1"/window.log "$1"/error.log | grep -q -i "qt\.\|warning"' sh "$root"
[ "$failed" -eq 0 ] || { grep -v '^\[' "$root/window.log" "$root/error.log"; cat "$root/session.log"; }

finish_checks "wayland"
