#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, where missing.
# Usage: scripts/deps.sh [play|package|windows|test]
#   play     build and play the game (the default)
#   package  also make its Debian package (README, "Установка")
#   windows  the game for Windows: Qt and the game cross-built, zip, installer
#   test     everything the tests need, the packaging tools and Windows included
set -euo pipefail

mode=${1:-play}
case $mode in
  play | package | windows | test) ;;
  *) echo "usage: $0 [play|package|windows|test]" >&2; exit 2 ;;
esac

# libxcb lets the field wait for the display server to show each flash, and
# its RandR part tells Xwayland by its outputs' names, its SYNC part marks the
# field's frames for a compositing manager to time (MIT, as libxcb);
# qt6-wayland lets the game run natively on a Wayland desktop.
packages=(g++ cmake make pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-randr0-dev libxcb-sync-dev
  fonts-liberation qt6-translations-l10n qt6-wayland)
# The keymap in force, from the X server or the Wayland compositor (XKB), and
# Qt's private headers: what no Qt hands out publicly (a window's Wayland
# surface, the events Qt has queued on its X connection), and Qt 6.4 its
# Wayland display.
packages+=(libxkbcommon-dev libxkbcommon-x11-dev libwayland-dev qt6-base-private-dev)
# When the compositor showed each flash: the presentation-time protocol.
packages+=(wayland-protocols libwayland-bin)
if [ "$mode" != play ]; then
  # cpack's Debian package: dpkg-shlibdeps names the libraries the program
  # needs, file tells it which installed files are programs.
  packages+=(dpkg-dev file)
fi
if [ "$mode" = test ]; then
  packages+=(libgtest-dev xvfb xdotool x11-utils imagemagick openbox x11-xserver-utils)
  # Wayland: weston, whose X11 back end runs in Xvfb and takes xdotool's input.
  packages+=(weston)
  # A compositing manager on Xvfb (picom, MIT and MPL-2.0, run by the tests
  # only): no flash may be said to be timed by the server under it.
  packages+=(picom)
  # XWayland under weston (xwayland: MIT), the X server the game must not
  # take for a bare one.
  packages+=(xwayland)
  # GNOME's compositor, headless on a virtual monitor (mutter: GPL-2+), in a
  # D-Bus session of the test's own (dbus-daemon: AFL-2.1 or GPL-2+; gdbus of
  # libglib2.0-bin: LGPL-2.1+); PipeWire and WirePlumber (MIT) carry its
  # screen cast, GStreamer's PipeWire source, tools and base and good
  # plugins (LGPL-2.1+) turn it into screenshots, and Debian's Python
  # bindings (python3-dbus: MIT; python3-gi: LGPL-2.1+) hold its remote
  # desktop session. All are tools the tests run, none is linked.
  packages+=(mutter dbus-daemon libglib2.0-bin pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good python3-dbus python3-gi)
  # mutter as an X11 compositing manager on Xvfb (mutter: GPL-2.0-or-later,
  # run by the tests only), in a D-Bus session of its own (dbus: AFL-2.1 or
  # GPL-2.0), GL by Mesa's llvmpipe (libgl1-mesa-dri: MIT): the frames it
  # tells the field's window of.
  packages+=(mutter dbus libgl1-mesa-dri)
  # KDE's compositor on its virtual back end (kwin-wayland: GPL-2+, run by the
  # tests only; about 130 packages, 175 MB), in a D-Bus session of the test's
  # own (dbus-daemon); the XML of its fake input protocol for the tests'
  # input client (plasma-wayland-protocols: LGPL-2.1+, its client code made
  # by wayland-scanner into a test tool); wayland-info (wayland-utils: MIT)
  # lists what it offers; its screenshots come through D-Bus (python3-dbus:
  # MIT).
  packages+=(kwin-wayland plasma-wayland-protocols wayland-utils dbus-daemon python3-dbus)
  # The Present extension's client library for bench/xwayland_present_probe
  # (libxcb-present-dev: MIT, as libxcb), what Xwayland tells of a window.
  packages+=(libxcb-present-dev)
  # The installed tree and the packages: validators and lintian.
  packages+=(desktop-file-utils appstream lintian man-db)
  # FUSE mounts for the file tests: faultfs (chosen errors, on libfuse3) and bindfs.
  packages+=(fuse3 libfuse3-dev bindfs pkg-config)
  # strace (LGPL-2.1+ and GPL-2+, run by the tests only) ends a file call's
  # process at a chosen system call, and shows which folder a save syncs.
  packages+=(strace)
  # The fuzzers: clang 14 with its libFuzzer and sanitizer runtimes.
  packages+=(clang-14 libclang-rt-14-dev)
  # The Windows cross build of the layers below the windows, run under Wine
  # (GoogleTest is built there from the sources libgtest-dev brings along).
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi
if [ "$mode" = windows ] || [ "$mode" = test ]; then
  # Qt for Windows from Debian's source package (dpkg-source unpacks it),
  # built with Ninja against Debian's host tools of the same version
  # (qt6-base-dev-tools, from qt6-base-dev); the portable zip and the NSIS
  # installer (nsis: zlib licence, its stubs carry no further terms).
  packages+=(g++-mingw-w64-x86-64-posix qt6-base-dev dpkg-dev ninja-build xz-utils zip nsis
    qt6-translations-l10n)
fi
if [ "$mode" = test ]; then
  # The Windows game played under Wine, and unpacked to be checked.
  packages+=(unzip)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
else
  echo "Не хватает пакетов / missing packages. Установите их так / install them with:" >&2
  echo "  sudo apt-get update && sudo ${cmd[*]}" >&2
  exit 1
fi
