#!/bin/sh
# The command line a Debian user tries first, with the real executable:
# --help and --version answer on standard output and end with 0, with no
# display at all, without opening a window, running a script or writing a
# file; an argument the tool does not know is named as ignored, and the
# window opens as it does without it.
#   command_line_test.sh BUILD_DIR
usage="command_line_test.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
. "$here/../lib/one_adapter_start.sh"

make_one_adapter_start "$root/start"
own_runtime_folder
for script in networkAdapterList networkAdapterConfiguration; do
    printf 'echo %s >> ../runs.log\n' "$script" >"$root/start/work/$script.vbs"
done
: >"$root/start/runs.log"
listing() { (cd "$root/start" && find . -type f -printf '%p %s %T@\n' | sort); }
before=$(listing)
# The version, as debian/changelog's first entry names it.
version=$(sed -n '1s/^tolvara (\([0-9.]*\)) .*/\1/p' "$here/../../debian/changelog")

# run ARG...: the tool in the start folder with no display, timed out after
# 10 s; sets status, and leaves out.txt and err.txt.
run() {
    (cd "$root/start" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$build/tolvara" "$@") \
        >"$root/out.txt" 2>"$root/err.txt"
    status=$?
}

for option in --help -h; do
    run "$option"
    check "$option ends with 0" test "$status" -eq 0
    check "$option prints the usage on standard output" grep -q '^Usage: tolvara \[options\]' "$root/out.txt"
    check "$option lists --version" grep -q -e '--version' "$root/out.txt"
    check "$option writes nothing on standard error" test ! -s "$root/err.txt"
done
for option in --version -v; do
    run "$option"
    check "$option ends with 0" test "$status" -eq 0
    check "$option names the package's version" grep -q -x "tolvara [0-9.]*\(+deb[0-9]*\)\?" "$root/out.txt"
done
check "... which is debian/changelog's ($version)" grep -q -x "tolvara $version\(+deb[0-9]*\)\?" "$root/out.txt"
check "no script ran" test ! -s "$root/start/runs.log"
check "no file was written" test "$(listing)" = "$before"

# Any other argument is named as ignored, and the window opens all the
# same (here on Qt's offscreen platform, ended after 3 s).
while IFS='|' read -r argument named; do
    : >"$root/start/runs.log"
    (cd "$root/start" && exec env QT_QPA_PLATFORM=offscreen timeout 3 "$build/tolvara" "$argument") \
        >"$root/out.txt" 2>"$root/err.txt"
    status=$?
    check "[$argument]: the window opens and stays (ended by the timeout)" test "$status" -eq 124
    check "... the adapter list is read" grep -q -x networkAdapterList "$root/start/runs.log"
    check "... and the argument is named as ignored on standard error" \
        sh -c 'grep "^tolvara: " "$1" | grep -q -F -e "$2"' sh "$root/err.txt" "$named"
done <<'CASES'
--bogus|'bogus'
-x|'x'
extra|'extra'
file:///home/user/readme.txt|'file:///home/user/readme.txt'
CASES
finish_checks "command line"
