#!/bin/sh
# The try-out's tour without a display, on the sandbox network: it ends by
# itself with every screenshot taken, and whether it ends so or is
# interrupted with Ctrl-C (SIGINT to its process group) none of the
# processes it started (its X server, the tool) is left. Run alone (it
# compares the X servers and tools running before and after in its process
# namespace: a booted root's own are not its), as root:
#   try_out_test.sh BUILD_DIR
usage="try_out_test.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
source_dir=$(cd "$here/../.." && pwd)
tour_pid=
end_started() {
    [ -z "$tour_pid" ] || kill -INT "-$tour_pid" 2>/dev/null
}

running() {
    { pgrep --ns $$ --nslist pid -x Xvfb; pgrep --ns $$ --nslist pid -x tolvara; } | sort
}

# Processes running now that were not in the list FILE, after a moment for
# the ended ones to go.
left_since() {
    sleep 1
    running | comm -13 "$1" - | tr '\n' ' '
}

# Starts the tour in a process group of its own, as a terminal would.
start_tour() {
    env -u DISPLAY TOLVARA_SCREENSHOTS="$root/$1" \
        setsid "$source_dir/sandbox/sandbox.sh" run "$source_dir/tools/run-in-sandbox.sh" "$build" \
        >"$root/$1.log" 2>&1 &
    tour_pid=$!
}

# Waits up to SECONDS for the tour to end; sets tour_status.
tour_ends_within() {
    for _ in $(seq 1 "$(($1 * 10))"); do
        if ! kill -0 "$tour_pid" 2>/dev/null; then
            wait "$tour_pid"
            tour_status=$?
            tour_pid=
            return 0
        fi
        sleep 0.1
    done
    return 1
}

running >"$root/before"
start_tour whole
check "the tour ends by itself" tour_ends_within 120
check "... with status 0" test "${tour_status:-}" = 0
check "... having taken its screenshots" test -f "$root/whole/7-automatic-address-shown.png"
left=$(left_since "$root/before")
check "... and left none of its processes ($left)" test -z "$left"

running >"$root/before"
start_tour interrupted
for _ in $(seq 1 600); do [ -f "$root/interrupted/1-start.png" ] && break; sleep 0.1; done
check "an interrupted tour had started" test -f "$root/interrupted/1-start.png"
kill -INT "-$tour_pid"
check "... ends on Ctrl-C" tour_ends_within 60
check "... as interrupted (status ${tour_status:-}, not 0)" test "${tour_status:-0}" -ne 0
left=$(left_since "$root/before")
check "... and leaves none of its processes ($left)" test -z "$left"
[ "$failed" -eq 0 ] || cat "$root/whole.log" "$root/interrupted.log"

finish_checks "try-out"
