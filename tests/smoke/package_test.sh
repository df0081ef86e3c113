#!/bin/sh
# The Debian package: built from debian/ by tools/package.sh, clean for lintian,
# installed with apt (which pulls its dependencies in), its launcher started
# by a desktop user on the sandbox network under Xvfb (the window appears and
# the list holds the sandbox's links), then purged: nothing of it is left
# outside the user's own folder. Runs as root inside the sandbox:
#   sandbox/sandbox.sh run tests/smoke/package_test.sh BUILD_DIR
usage="package_test.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
xvfb_pid=
tool_pid=
installs=
end_started() {
    [ -z "$tool_pid" ] || kill "$tool_pid" 2>/dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    [ -z "$installs" ] || ! dpkg-query -W tolvara >/dev/null 2>&1 || apt-get purge -y -q tolvara >/dev/null 2>&1
}
. "$here/../lib/xvfb.sh"
# A tolvara the machine already has is not this test's to remove.
if dpkg-query -W -f='${Status}' tolvara 2>/dev/null | grep -q installed; then
    echo "package: tolvara is installed on this machine already; not touched"
    finish_checks package
    exit 0
fi
# From here on the package is the test's own, purged at the end.
installs=yes

# Built from the sources the way README's "Installing it" builds it.
env -u SUDO_USER sh "$here/../../tools/package.sh" "$root/package" >"$root/package.log" 2>&1
package=$(ls "$root"/package/tolvara_*.deb 2>/dev/null | head -n 1)
check "tools/package.sh builds the package with dpkg-buildpackage" test -n "$package"
[ -n "$package" ] || tail -n 20 "$root/package.log"
[ -n "$package" ] || { finish_checks "package"; exit 1; }
# The release the package is built on is in its version and file name.
release=$(. /etc/os-release && echo "$VERSION_ID")
check "named tolvara, version 1.0.0.0+deb$release, the build's architecture" test \
    "$(dpkg-deb -f "$package" Package Version Architecture | tr '\n' ' ')" = \
    "Package: tolvara Version: 1.0.0.0+deb$release Architecture: $(dpkg --print-architecture) "
check "its file name says the release" test "${package##*/}" = \
    "tolvara_1.0.0.0+deb${release}_$(dpkg --print-architecture).deb"
check "depends on NetworkManager, iproute2 and a Japanese font" sh -c 'dpkg-deb -f "$1" Depends |
    grep -q "network-manager, iproute2, fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic"' sh "$package"
check "and on libsystemd, which the reader asks NetworkManager through" sh -c 'dpkg-deb -f "$1" Depends |
    grep -q "libsystemd0"' sh "$package"
lintian --tag-display-limit 0 "$package" >"$root/lintian.log" 2>&1
lintian_status=$?
# A lintian that did not run reports nothing either.
check "lintian reports nothing" sh -c '[ "$2" -eq 0 ] && ! grep -q "^[EWI]:" "$1"' sh "$root/lintian.log" "$lintian_status"
grep "^[EWI]:" "$root/lintian.log"

cp "$package" "$root/tolvara.deb"
chmod 644 "$root/tolvara.deb"
chmod 755 "$root"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$root/tolvara.deb" >"$root/apt.log" 2>&1
check "apt installs it" dpkg-query -W tolvara
dpkg -L tolvara >"$root/files"
check "launcher, desktop entry and icons under /usr" test -x /usr/bin/tolvara -a \
    -f /usr/share/applications/tolvara.desktop -a -f /usr/share/icons/hicolor/48x48/apps/tolvara.png
metainfo=/usr/share/metainfo/org.example.tolvara.Tolvara.metainfo.xml
(cd "$root" && appstreamcli validate --no-net "$metainfo") >"$root/appstream.log" 2>&1
check "appstreamcli validates the metadata" test "$?" -eq 0
check "... which names the desktop entry" grep -q '<launchable type="desktop-id">tolvara.desktop</launchable>' "$metainfo"
check "the manual page is there" sh -c 'man -l /usr/share/man/man1/tolvara.1.gz 2>/dev/null | grep -q "TOLVARA_HOME"'

# A desktop with a Latin font and what the package depends on: fontconfig
# finds a font that draws the window's Japanese, as Qt asks it to.
latin_only=$root/fonts-latin.conf
with_dependency=$root/fonts-dependency.conf
font_config() {
    {
        echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
        for folder in "$@"; do echo "<dir>$folder</dir>"; done
        echo "<cachedir>$root/fontcache</cachedir></fontconfig>"
    }
}
japanese_font_folders=$(for font_package in fonts-ipafont-gothic fonts-noto-cjk fonts-vlgothic; do
    dpkg-query -W -f='${Status}' "$font_package" 2>/dev/null | grep -q "install ok installed" || continue
    dpkg -L "$font_package" | grep -E '\.(ttf|otf|ttc)$' | sed 's,/[^/]*$,,'
done | sort -u)
# shellcheck disable=SC2086
font_config /usr/share/fonts/truetype/dejavu >"$latin_only"
# shellcheck disable=SC2086
font_config /usr/share/fonts/truetype/dejavu $japanese_font_folders >"$with_dependency"
# ネットワーク, code point by code point.
network_chars=':charset=30cd 30c3 30c8 30ef 30fc 30af'
check "with only the Latin font nothing draws ネットワーク" test -z \
    "$(FONTCONFIG_FILE=$latin_only fc-list "$network_chars" family)"
drawn_by=$(FONTCONFIG_FILE=$with_dependency fc-list "$network_chars" family)
check "with the dependency a font draws ネットワーク ($drawn_by)" test -n "$drawn_by"

# The installed launcher, as the sandbox's desktop user, under Xvfb.
start_xvfb 97 1280x800x24
unset QT_QPA_PLATFORM
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
home=$(getent passwd "$SANDBOX_ALLOWED_USER" | cut -d: -f6)
chmod 755 "$root"
chmod 644 "$with_dependency"
mkdir -p "$root/fontcache"
chmod 777 "$root/fontcache"
"$here/../../sandbox/as_desktop_user.sh" allowed env FONTCONFIG_FILE="$with_dependency" /usr/bin/tolvara \
    >"$root/tool.log" 2>&1 &
tool_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvara$' 2>/dev/null | head -n 1)
check "the installed tool's window appears" test -n "$window"
if [ -n "$window" ]; then
    sleep 0.5
    mkdir -p "$build/artifacts"
    import -window "$window" "$build/artifacts/package-window-$release.png" 2>/dev/null
fi
list=$home/.local/share/tolvara/work/data/networkAdapterList.dat
check "its list holds the sandbox's links" grep -q "^lan0 - " "$list"
kill "$tool_pid" 2>/dev/null
wait "$tool_pid" 2>/dev/null
tool_pid=

# Started as from the desktop, with no terminal: a failed change's reason
# goes to the user's journal (a journald of the test's own, in a mount
# namespace of its own).
unshare -m --propagation private sh "$here/journal_test_run.sh" "$root" "$with_dependency" >"$root/journal-checks.log" 2>&1
journal_status=$?
cat "$root/journal-checks.log"
check "the reason of a failed change reaches the user's journal" test "$journal_status" -eq 0

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tolvara >>"$root/apt.log" 2>&1
check "purged" sh -c '! dpkg-query -W -f="\${Status}" tolvara 2>/dev/null | grep -q installed'
left=
while IFS= read -r path; do
    [ -f "$path" ] && left="$left $path"
done <"$root/files"
check "no file of it is left ($left)" test -z "$left"
check "the user's own folder stays theirs" test -d "$home/.local/share/tolvara/work/data"

finish_checks "package"
