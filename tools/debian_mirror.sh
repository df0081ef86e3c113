# Sourced by the scripts that make Debian roots with debootstrap.

# The archive named by this machine's own apt sources (deb822 or one-line).
debian_mirror() {
    for _mirror_file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
        [ -r "$_mirror_file" ] || continue
        _mirror=$(sed -n -e 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)\/*\([[:space:]].*\)\{0,1\}$/\1/p' \
            -e 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]*\)\{0,1\}\([^[:space:]]*\/debian\)\/*[[:space:]].*/\2/p' \
            "$_mirror_file" | head -n 1)
        if [ -n "$_mirror" ]; then
            echo "$_mirror"
            return 0
        fi
    done
    echo http://deb.debian.org/debian
}
