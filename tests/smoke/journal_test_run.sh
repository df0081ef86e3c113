#!/bin/sh
# The installed tool, started as the desktop user with no terminal, leaves
# the reason of a failed change in the user's journal. Run as root inside
# the sandbox's host namespace and a private mount namespace of its own
# (package_test.sh runs it under unshare -m), with DISPLAY set: it gives
# that namespace a systemd-journald of its own, its journal on tmpfs, since
# these machines run no systemd.
#   journal_test_run.sh RESULTS_DIR FONTCONFIG_FILE
# Prints one line per check and "N passed, N failed".
set -u
results=${1:?usage: journal_test_run.sh RESULTS_DIR FONTCONFIG_FILE}
fonts=${2:?usage: journal_test_run.sh RESULTS_DIR FONTCONFIG_FILE}
here=$(cd "$(dirname "$0")" && pwd)
as_user=$here/../../sandbox/as_desktop_user.sh
. "$here/../lib/check.sh"

journald_pid=
tool_pid=
cleanup() {
    kill -CONT "$NM_PID" 2>/dev/null
    [ -z "$tool_pid" ] || kill "$tool_pid" 2>/dev/null
    [ -z "$journald_pid" ] || kill "$journald_pid" 2>/dev/null
}
checks_cleanup=cleanup

# Only this namespace sees these: the machine's own /run and logs stay as
# they are. A journal under /var/log/journal is kept per user, as on a
# desktop, once journald has been told to write there.
for folder in /run/systemd /run/log /var/log; do
    mkdir -p "$folder"
    mount -t tmpfs tmpfs "$folder" || { echo "FAIL cannot mount a tmpfs on $folder"; exit 1; }
done
mkdir -p /run/systemd/journal /var/log/journal
# journald finds its own control group; the sandbox's sysfs has none mounted.
mountpoint -q /sys/fs/cgroup || mount -t cgroup2 cgroup2 /sys/fs/cgroup
/lib/systemd/systemd-journald >"$results/journald.log" 2>&1 &
journald_pid=$!
for _ in $(seq 1 50); do [ -S /run/systemd/journal/stdout ] && break; sleep 0.1; done
check "a journald of the test's own answers" test -S /run/systemd/journal/stdout
journalctl --flush >/dev/null 2>&1

"$as_user" allowed env FONTCONFIG_FILE="$fonts" /usr/bin/tolvara >"$results/no-terminal.log" 2>&1 &
tool_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvara$' 2>/dev/null | head -n 1)
check "the tool started with no terminal opens its window" test -n "$window"
if [ -n "$window" ]; then
    height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
    menu=$((height - 411))
    click() { xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1; }
    click 369 52
    sleep 0.5
    xdotool key Down Down Return # lan1, static
    sleep 1
    # NetworkManager stops answering: the change fails with its reason.
    kill -STOP "$NM_PID"
    click 408 138 # 変更
    box=$(timeout 40 xdotool search --sync --onlyvisible --name '^エラー$' 2>/dev/null | head -n 1)
    kill -CONT "$NM_PID"
    check "the change ends in its failure box" test -n "$box"
    [ -z "$box" ] || xdotool windowfocus --sync "$box" key Return
    sleep 0.5
fi
kill "$tool_pid" 2>/dev/null
wait "$tool_pid" 2>/dev/null
tool_pid=

"$as_user" allowed journalctl --user -t tolvara --no-pager -q >"$results/journal.txt" 2>&1
check "the user's journal holds the reason, as journalctl --user -t tolvara shows it" \
    grep -q "enableStatic.vbs: NetworkManager did not answer reading lan1 from NetworkManager within 10 s" \
    "$results/journal.txt"
check "... under the identifier tolvara" grep -q " tolvara\[[0-9]*\]: " "$results/journal.txt"
check "... and not on the standard error the desktop gave it" \
    sh -c '! grep -q "did not answer" "$1"' sh "$results/no-terminal.log"
[ "$failed" -eq 0 ] || cat "$results/journal.txt" "$results/no-terminal.log" "$results/journald.log"
finish_checks "journal"
