#!/bin/sh
# tools/check-layers.sh accepts the tree as it is and refuses an include that
# runs upward, on a copy of the sources with one such include added.
#   layers_test.sh SOURCE_DIR
set -u
source=$(cd "${1:?usage: layers_test.sh SOURCE_DIR}" && pwd)
root=$(mktemp -d /tmp/tolvara-layers.XXXXXX)
remove_root() { rm -rf "$root"; }
checks_cleanup=remove_root
. "$(dirname "$0")/../lib/check.sh"
check "the tree as it is" sh "$source/tools/check-layers.sh" "$source"

# Copies the sources' layers into a tree of their own and adds to FILE an
# include of INCLUDED; CHECK-LAYERS's words go to $root/said.
tree_with() {
    rm -rf "$root/tree"
    mkdir "$root/tree"
    cp "$source/LAYERS" "$root/tree/LAYERS"
    while IFS= read -r folder; do
        cp -R "$source/$folder" "$root/tree/$folder"
    done <"$source/LAYERS"
    mkdir "$root/tree/work"
    cp -R "$source/work/programs" "$root/tree/work/programs"
    printf '#include "%s"\n' "$2" >>"$root/tree/$1"
    sh "$source/tools/check-layers.sh" "$root/tree" 2>"$root/said"
}
# Refused, naming the file and what it includes.
refused() {
    ! tree_with "$1" "$2" && grep -q -F -e "$1: includes $2," "$root/said"
}
accepted() {
    tree_with "$1" "$2" || { sed 's/^/     /' "$root/said"; return 1; }
}
while read -r file included; do
    check "$file may not include $included" refused "$file" "$included"
done <<'CASES'
platform/process.cpp bridge/exchange_file.h
bridge/script_runner.cpp widgets/error_display.h
widgets/outcome_box.cpp about/ABOUT.h
about/ABOUT.cpp window/Unit1.h
window/static_change.cpp app/startup.h
platform/code_page.cpp app/command_line.h
bridge/script_runner.cpp work/programs/exit_status.h
work/programs/nm_read.cpp bridge/exchange_file.h
work/programs/nm_write.cpp platform/process.h
work/programs/nm_write.cpp missing_header.h
CASES
# Includes of the file's own layer and of those below it stay allowed.
while read -r file included; do
    check "$file may include $included" accepted "$file" "$included"
done <<'CASES'
window/Unit1.cpp widgets/outcome_box.h
window/static_change.cpp window/Unit1.h
app/startup.cpp platform/process.h
bridge/script_runner.cpp platform/process.h
work/programs/nm_write.cpp nm_bus.h
CASES
finish_checks "layers"
