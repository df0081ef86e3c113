#!/bin/sh
# The command line a Debian user tries first, with the real executable and
# no display at all: --help and --version answer on standard output and end
# with 0, an argument the tool does not know ends with a line naming it and
# status 2; none of them opens a window, runs a script or writes a file.
#   command_line_test.sh BUILD_DIR
usage="command_line_test.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
. "$here/../lib/one_adapter_start.sh"

make_one_adapter_start "$root/start"
for script in networkAdapterList networkAdapterConfiguration; do
    printf 'echo %s >> ../runs.log\n' "$script" >"$root/start/work/$script.vbs"
done
: >"$root/start/runs.log"
listing() { (cd "$root/start" && find . -type f -printf '%p %s %T@\n' | sort); }
before=$(listing)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake" 2>/dev/null)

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
    check "$option names the package's version" grep -q -x "tolvara 1\.0\.0\.0\(+deb[0-9]*\)\?" "$root/out.txt"
done
[ -z "$version" ] || check "... which is the project's" grep -q "tolvara $version" "$root/out.txt"
while IFS='|' read -r argument named; do
    run "$argument"
    check "[$argument] ends with 2" test "$status" -eq 2
    check "[$argument] is named in one line on standard error" \
        sh -c '[ "$(wc -l <"$1")" -eq 1 ] && grep -q -F -e "$2" "$1"' sh "$root/err.txt" "$named"
    check "[$argument] prints nothing on standard output" test ! -s "$root/out.txt"
done <<'CASES'
--bogus|'bogus'
-x|'x'
extra|'extra'
--version=3|'--version'
CASES
check "no script ran" test ! -s "$root/start/runs.log"
check "no file was written" test "$(listing)" = "$before"
finish_checks "command line"
