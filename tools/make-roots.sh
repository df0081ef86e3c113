#!/bin/sh
# Makes the two Debian 13 roots the suite uses, at the same time: the one
# tools/test-debian13.sh runs the suite in, with what the suite needs
# installed, and the one tools/test-session.sh boots. As root; a root made
# before is kept. Prints how long each took.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp -d /tmp/tolvara-roots.XXXXXX)
debian13_pid=
end_started() {
    [ -z "$debian13_pid" ] || kill "$debian13_pid" 2>/dev/null || true
    [ -z "$debian13_pid" ] || wait "$debian13_pid" 2>/dev/null || true
    rm -rf "$log"
}
trap end_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

started=$(date +%s)
(
    sh "$source_dir/tools/test-debian13.sh" --prepare >"$log/debian13" 2>&1
    echo "make-roots.sh: the Debian 13 suite's root in $(($(date +%s) - started)) s" >>"$log/debian13"
) &
debian13_pid=$!
session_status=0
sh "$source_dir/tools/test-session.sh" --prepare >"$log/session" 2>&1 || session_status=$?
echo "make-roots.sh: the session root in $(($(date +%s) - started)) s" >>"$log/session"
debian13_status=0
wait "$debian13_pid" || debian13_status=$?
debian13_pid=
tail -n 1 "$log/session"
tail -n 1 "$log/debian13"
[ "$session_status" = 0 ] || { tail -n 30 "$log/session"; echo "make-roots.sh: the session root failed" >&2; }
[ "$debian13_status" = 0 ] || { tail -n 30 "$log/debian13"; echo "make-roots.sh: the suite's root failed" >&2; }
[ "$session_status" = 0 ] && [ "$debian13_status" = 0 ]
