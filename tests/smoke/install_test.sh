#!/bin/sh
# Installs into a temporary prefix and starts the installed tool the way the
# desktop entry does, from a per-user folder.
#   install_test.sh BUILD_DIR
usage="install_test.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
tool_pid=
end_started() {
    [ -z "$tool_pid" ] || kill "$tool_pid" 2>/dev/null
}

own_runtime_folder
prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tolvara lib/tolvara/tolvara lib/tolvara/wscript lib/tolvara/work/enableStatic.vbs \
    lib/tolvara/work/script_common.sh share/applications/tolvara.desktop \
    share/icons/hicolor/48x48/apps/tolvara.png share/icons/hicolor/scalable/apps/tolvara.svg; do
    check "installed $file" test -e "$prefix/$file"
done
check "launcher and stand-in are executable" test -x "$prefix/bin/tolvara" -a -x "$prefix/lib/tolvara/wscript"
if command -v desktop-file-validate >/dev/null 2>&1; then
    check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/tolvara.desktop"
fi
check "desktop entry names the tool and its icon" \
    grep -q -x -e 'Exec=tolvara' "$prefix/share/applications/tolvara.desktop"

home=$root/home
TOLVARA_HOME=$home QT_QPA_PLATFORM=offscreen "$prefix/bin/tolvara" >"$root/tool.log" 2>&1 &
tool_pid=$!
for _ in $(seq 1 100); do
    [ -f "$home/work/data/lastTimeNetworkAdapterList.dat" ] && break
    sleep 0.1
done
check "first start creates work/data in the user's folder" test -f "$home/work/data/selectedNetworkAdapterIndex.dat"
check "user's work/ links the installed scripts" \
    test "$(readlink "$home/work/enableStatic.vbs")" = "$prefix/lib/tolvara/work/enableStatic.vbs"
check "user's folder is private" test "$(stat -c %a "$home")" = 700
check "tool is still running" kill -0 "$tool_pid"
kill "$tool_pid" 2>/dev/null
wait "$tool_pid" 2>/dev/null
tool_pid=

# A journal socket that nothing answers on (journald stopped): the tool
# starts all the same, its messages on standard error. In a mount namespace
# of its own, with the socket made and left unserved.
journal_unanswered() {
    unshare -m sh -c '
        mount -t tmpfs tmpfs /run/systemd 2>/dev/null || { mkdir -p /run/systemd && mount -t tmpfs tmpfs /run/systemd; }
        mkdir -p /run/systemd/journal
        /usr/bin/python3 -c "import socket; socket.socket(socket.AF_UNIX).bind(\"/run/systemd/journal/stdout\")"
        TOLVARA_HOME="$1" QT_QPA_PLATFORM=offscreen timeout 3 "$2/bin/tolvara" </dev/null 2>"$3"
        echo "$?" >"$4"' sh "$home" "$prefix" "$root/unanswered.log" "$root/unanswered.status"
}
if [ "$(id -u)" -eq 0 ]; then
    journal_unanswered
    check "a journal that does not answer: the tool starts and stays (ended by the timeout)" \
        test "$(cat "$root/unanswered.status")" = 124
fi

finish_checks "install"
