#!/bin/sh
# Runs a test program inside the sandbox as one of its desktop users, from a
# staged copy that user can read: the program and the files beside it (the
# wscript stand-in among them), and the real scripts (TOLVARA_SCRIPTS). Run
# as root inside the host namespace:
#   sandbox/sandbox.sh run tests/e2e/as_desktop_user_test.sh BUILD_DIR allowed|refused PROGRAM [ARG...]
set -eu

build=$(cd "${1:?usage: as_desktop_user_test.sh BUILD_DIR allowed|refused PROGRAM [ARG...]}" && pwd)
who=${2:?usage: as_desktop_user_test.sh BUILD_DIR allowed|refused PROGRAM [ARG...]}
program=${3:?usage: as_desktop_user_test.sh BUILD_DIR allowed|refused PROGRAM [ARG...]}
shift 3
here=$(cd "$(dirname "$0")" && pwd)

stage=$(mktemp -d "$SANDBOX_DIR/stage.XXXXXX")
chmod 755 "$stage"
for file in "${program%/*}"/*; do
    [ -f "$file" ] && cp -p "$file" "$stage/"
done
mkdir "$stage/work"
cp "$build/work/"* "$stage/work/" 2>/dev/null || true
chmod -R a+rX "$stage"

TOLVARA_SCRIPTS=$stage/work
export TOLVARA_SCRIPTS
exec "$here/../../sandbox/as_desktop_user.sh" "$who" "$stage/${program##*/}" "$@"
