# Sourced by the tools that copy the sources somewhere else to build or
# test them:
#   copy_sources SOURCE_DIR DEST   into DEST, which must exist: a checkout's
#                                  files as git lists them (tracked and new
#                                  ones not ignored; those deleted but not
#                                  committed left out), or of a folder that
#                                  is no checkout (the sources copied into a
#                                  root) everything but the build folders
copy_sources() {
    if command -v git >/dev/null 2>&1 && git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$1" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
            tar --null -T - -cf -) | tar -xf - -C "$2"
    else
        (cd "$1" && find . -mindepth 1 -maxdepth 1 ! -name build ! -name 'build-*' ! -name .git -print0 |
            xargs -0 tar -cf -) | tar -xf - -C "$2"
    fi
}
