#!/bin/sh
# Refuses an include that runs upward. The layers, lowest first: platform,
# bridge, widgets, about (the About box), the window (app/Unit1 with the
# handlers in adapter/ and the menu commands in about/), and start-up
# (app/startup, app/main), which composes them. A file may include its own
# layer and those below; the window's files also include app/Unit1.h, the
# class they define together.
#   check-layers.sh SOURCE_DIR
set -u
cd "${1:?usage: check-layers.sh SOURCE_DIR}" || exit 2

# The layers a file may include, by its path.
allowed_for() {
    case $1 in
        platform/*) allowed="platform" ;;
        bridge/*) allowed="bridge platform" ;;
        widgets/*) allowed="widgets platform" ;;
        about/menu_commands.cpp) allowed="window about widgets bridge platform" ;;
        about/*) allowed="about widgets platform" ;;
        adapter/* | app/Unit1.*) allowed="window widgets bridge platform" ;;
        app/startup.* | app/main.cpp) allowed="startup window about widgets bridge platform" ;;
        *) allowed="" ;;
    esac
}

# The layer of an included path.
layer_of() {
    case $1 in
        platform/*) layer=platform ;;
        bridge/*) layer=bridge ;;
        widgets/*) layer=widgets ;;
        about/ABOUT.h) layer=about ;;
        adapter/* | app/Unit1.h) layer=window ;;
        app/startup.h) layer=startup ;;
        *) layer=other ;;
    esac
}

status=0
for file in platform/* bridge/* widgets/* about/* adapter/* app/*; do
    case $file in *.cpp | *.h) ;; *) continue ;; esac
    allowed_for "$file"
    while IFS= read -r included; do
        layer_of "$included"
        [ "$layer" = other ] && continue
        case " $allowed " in
            *" $layer "*) ;;
            *)
                echo "$file: includes $included ($layer), above what this layer may use ($allowed)" >&2
                status=1
                ;;
        esac
    done <<INCLUDES
$(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
INCLUDES
done
exit "$status"
