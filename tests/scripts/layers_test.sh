#!/bin/sh
# tools/check-layers.sh accepts the tree as it is and refuses an include that
# runs upward, on a copy of the sources with one such include added.
#   layers_test.sh SOURCE_DIR
set -u
source=$(cd "${1:?usage: layers_test.sh SOURCE_DIR}" && pwd)
root=$(mktemp -d /tmp/tolvara-layers.XXXXXX)
trap 'rm -rf "$root"' EXIT
. "$(dirname "$0")/../lib/check.sh"
check "the tree as it is" sh "$source/tools/check-layers.sh" "$source"

refused() {
    rm -rf "$root/tree"
    mkdir "$root/tree"
    cp "$source/LAYERS" "$root/tree/LAYERS"
    while IFS= read -r folder; do
        cp -R "$source/$folder" "$root/tree/$folder"
    done <"$source/LAYERS"
    printf '#include "%s"\n' "$2" >>"$root/tree/$1"
    ! sh "$source/tools/check-layers.sh" "$root/tree" 2>/dev/null
}
while read -r file included; do
    check "$file may not include $included" refused "$file" "$included"
done <<'CASES'
platform/process.cpp bridge/exchange_file.h
bridge/script_runner.cpp widgets/error_display.h
widgets/outcome_box.cpp about/ABOUT.h
about/ABOUT.cpp window/Unit1.h
window/static_change.cpp app/startup.h
window/Unit1.cpp adapter/outcome_box.h
CASES
finish_checks "layers"
