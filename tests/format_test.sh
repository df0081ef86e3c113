#!/bin/sh
# clang-format, with the project's .clang-format, changes no C++ source of
# the tree: a file it would change fails the test, named with the lines.
#   format_test.sh SOURCE_DIR
set -u
source=$(cd "${1:?usage: format_test.sh SOURCE_DIR}" && pwd)
. "$(dirname "$0")/lib/check.sh"
cd "$source" || exit 2
command -v clang-format >/dev/null 2>&1 || { echo "format: clang-format missing" >&2; exit 1; }

formatted() {
    clang-format --style=file "$1" | diff -u "$1" - >"${TMPDIR:-/tmp}/tolvara-format.diff" && return 0
    sed -n '1,40p' "${TMPDIR:-/tmp}/tolvara-format.diff" | sed 's/^/     /'
    return 1
}

files=$(find platform bridge widgets about window app work/programs tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
for file in $files; do
    check "$file as clang-format writes it" formatted "$file"
done
rm -f "${TMPDIR:-/tmp}/tolvara-format.diff"
finish_checks "format"
