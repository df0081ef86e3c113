#!/bin/sh
# Refuses an include that runs upward. Each folder is one library and one
# layer; the layers, lowest first, are the lines of SOURCE_DIR/LAYERS (which
# CMake reads too). A file may include headers
# of its own folder and of the folders below it, named by their folder
# ("bridge/exchange_file.h"); nothing else in quotes. work/programs, the
# scripts' programs, keeps to itself.
#   check-layers.sh SOURCE_DIR
set -u
cd "${1:?usage: check-layers.sh SOURCE_DIR}" || exit 2

LAYERS=$(cat LAYERS) || exit 2

# Sets below to the layers at or below LAYER.
layers_up_to() {
    below=
    for _layers_up_to_name in $LAYERS; do
        below="$below $_layers_up_to_name"
        [ "$_layers_up_to_name" = "$1" ] && return 0
    done
}

status=0
for layer in $LAYERS; do
    layers_up_to "$layer"
    for file in "$layer"/*.cpp "$layer"/*.h; do
        [ -f "$file" ] || continue
        while IFS= read -r included; do
            [ -n "$included" ] || continue
            case " $below " in
                *" ${included%%/*} "*) ;;
                *)
                    echo "$file: includes $included, which is not in $layer or a layer below it ($below )" >&2
                    status=1
                    ;;
            esac
        done <<INCLUDES
$(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
INCLUDES
    done
done

# The programs of work/ are a library of their own beside the layers: each
# file includes only the headers of work/programs, by their names alone, and
# no layer includes them (work is no layer).
for file in work/programs/*.cpp work/programs/*.h; do
    [ -f "$file" ] || continue
    while IFS= read -r included; do
        [ -n "$included" ] || continue
        case $included in
            */* | .*) echo "$file: includes $included, which is not a header of work/programs named alone" >&2 ;;
            *)
                [ -f "work/programs/$included" ] && continue
                echo "$file: includes $included, which work/programs does not hold" >&2
                ;;
        esac
        status=1
    done <<INCLUDES
$(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
INCLUDES
done
exit "$status"
