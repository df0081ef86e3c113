# Sourced by the scripts that make Debian roots with debootstrap: where the
# archive is, making a root, and running a command in it.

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

# Runs debootstrap with the arguments given, its output in LOG (its last
# lines on standard error when it fails), in a process namespace of its
# own: the packages it includes are configured in the root, see
# in_own_root.
#   bootstrap_root LOG DEBOOTSTRAP_ARG...
bootstrap_root() {
    _bootstrap_root_log=$1
    shift
    unshare --pid --fork --kill-child --mount-proc debootstrap "$@" >"$_bootstrap_root_log" 2>&1 || {
        tail -n 20 "$_bootstrap_root_log" >&2
        return 1
    }
}

# Runs COMMAND chrooted in ROOT with a clean environment (a PATH, LANG
# C.UTF-8, apt's questions off, and the NAME=VALUE words given before it),
# in a process namespace of its own with its own /proc: a maintainer script
# stops a daemon by its program's path (polkitd's, with start-stop-daemon
# --exec), and through the machine's /proc that path names the machine's own
# daemons too, a sandbox's polkitd among them, while a suite runs beside.
#   in_own_root ROOT [NAME=VALUE...] COMMAND [ARG...]
in_own_root() {
    _in_own_root=$1
    shift
    unshare --pid --fork --kill-child --mount-proc="$_in_own_root/proc" \
        chroot "$_in_own_root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
