#!/bin/sh
# One window per start folder, with the real executable on Qt's offscreen
# platform: a second start in the folder of a running tool runs no script,
# writes nothing, asks the first window to come forward and ends with 0
# within a second; a start in another folder runs beside it; once the first
# is killed with SIGKILL, a new start opens a window again.
#   one_window_test.sh BUILD_DIR
usage="one_window_test.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
pids=
end_started() {
    for pid in $pids; do kill -9 "$pid" 2>/dev/null; done
}
. "$here/../lib/one_adapter_start.sh"

# The one-adapter start folder (lan0, static on 192.0.2.10/24, remembered)
# with each script's run logged to runs.log.
make_start() {
    make_one_adapter_start "$1"
    for script in networkAdapterList networkAdapterConfiguration; do
        { echo "echo $script >> ../runs.log"; cat "$1/work/$script.vbs"; } >"$1/work/$script.new"
        mv "$1/work/$script.new" "$1/work/$script.vbs"
    done
    : >"$1/runs.log"
}

# Succeeds once FILE has N lines, within 10 s.
lines_within() {
    for _ in $(seq 1 100); do
        [ "$(wc -l <"$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# Every file of a start folder but the logs, with its size and time.
files_of() {
    (cd "$1" && find . -type f ! -name '*.log' -printf '%p %s %T@\n' | sort)
}

# Starts the tool in FOLDER in the background, logging to FOLDER/NAME.log; sets started.
start_tool() {
    (cd "$1" && exec "$build/tolvara") >"$1/$2.log" 2>&1 &
    started=$!
    pids="$pids $started"
}

export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tolvara.window.info=true"
own_runtime_folder
make_start "$root/a"
make_start "$root/b"

start_tool "$root/a" first
first=$started
check "the first start opens its window (list and configuration run)" lines_within "$root/a/runs.log" 2
listing_before=$(files_of "$root/a")

begin=$(date +%s%N)
(cd "$root/a" && exec timeout 5 "$build/tolvara") >"$root/a/second.log" 2>&1
status=$?
took_ms=$((($(date +%s%N) - begin) / 1000000))
check "a second start in the folder ends with 0" test "$status" -eq 0
check "... within a second (${took_ms} ms)" test "$took_ms" -lt 1000
check "... having run no script" test "$(wc -l <"$root/a/runs.log")" -eq 2
check "... and written no file" test "$(files_of "$root/a")" = "$listing_before"
sleep 0.3
check "the first window is asked to come forward" grep -q "asked the window to come forward" "$root/a/first.log"
check "the first is still running" kill -0 "$first"

start_tool "$root/b" other
other=$started
check "a start in another folder opens its own window" lines_within "$root/b/runs.log" 2
check "... and keeps running" kill -0 "$other"

kill -9 "$first"
wait "$first" 2>/dev/null
start_tool "$root/a" after
check "after the first was killed, a new start opens a window" lines_within "$root/a/runs.log" 4
check "... and keeps running" kill -0 "$started"

# A first start whose start-up ends in its error box (a data folder without
# its last list): a second start brings that box forward.
make_start "$root/c"
rm "$root/c/work/data/lastTimeNetworkAdapterList.dat"
start_tool "$root/c" failing
failing=$started
check "a start without its last list runs its list script" lines_within "$root/c/runs.log" 1
sleep 1
check "... and shows its error box (still running)" kill -0 "$failing"
(cd "$root/c" && exec timeout 5 "$build/tolvara") >"$root/c/second.log" 2>&1
check "a second start beside the error box ends with 0" test "$?" -eq 0
sleep 0.3
check "... and the error box comes forward" grep -q "brought forward: QMessageBox" "$root/c/failing.log"

finish_checks "one window"
