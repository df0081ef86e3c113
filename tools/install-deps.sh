#!/bin/sh
# Installs, as root, the Debian packages that building and running the tool
# need ("run"), those plus what building its Debian package needs
# ("package"), or those plus everything the test suite needs ("test"). Every
# name is one that Debian 12 and Debian 13 both have.
set -eu

RUN_PACKAGES="cmake g++ make qt6-base-dev libgl-dev libxcb1-dev network-manager polkitd dnsmasq-base iproute2 dbus-daemon dbus-bin libsystemd-dev pkgconf
util-linux passwd fonts-ipafont-gothic xvfb xauth x11-utils imagemagick xdotool"
# apt-get build-dep and dpkg-buildpackage (tools/package.sh) need dpkg-dev
# and build-essential; debhelper builds the package.
PACKAGE_PACKAGES="dpkg-dev debhelper build-essential"
TEST_PACKAGES="libgtest-dev clang libclang-rt-dev desktop-file-utils locales lintian debootstrap systemd-container tmux autopkgtest ccache
at-spi2-core python3-pyatspi gir1.2-atspi-2.0 weston qt6-wayland appstream fonts-dejavu-core shellcheck systemd clang-format python3-dbusmock"

case ${1:-} in
    run) packages=$RUN_PACKAGES ;;
    package) packages="$RUN_PACKAGES $PACKAGE_PACKAGES" ;;
    test) packages="$RUN_PACKAGES $PACKAGE_PACKAGES $TEST_PACKAGES" ;;
    *)
        echo "usage: install-deps.sh run|package|test" >&2
        exit 2
        ;;
esac

if [ "$(id -u)" != 0 ]; then
    echo "install-deps.sh: run as root (it installs packages with apt-get)" >&2
    exit 1
fi

missing=
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
    apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

# The tests run in the Japanese locale as well as in C.UTF-8.
if [ "${1:-}" = test ] && ! locale -a 2>/dev/null | grep -q -i -x 'ja_JP.utf-\?8'; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
