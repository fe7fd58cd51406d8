#!/usr/bin/env bash
# The game for Windows, made on Debian: Qt built for MinGW-w64 from Debian's
# own source package (the same Qt version the Linux build uses), then the
# game against it, a portable zip and an NSIS installer.
#
#   scripts/windows.sh          Qt (once, cached), the game, the zip, the installer
#   scripts/windows.sh qt       only Qt
#
# Qt is kept in ${XDG_CACHE_HOME:-~/.cache}/kvadriks/, in a folder named by
# its version and build options; it is built again only when they change.
# Results: build/windows/kvadriks-<version>-win64.zip and
#          build/windows/kvadriks-<version>-win64-setup.exe
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
what=${1:-all}
case $what in
  all | qt) ;;
  *) echo "usage: $0 [qt]" >&2; exit 2 ;;
esac
scripts/deps.sh windows
jobs=$(nproc)
say() { echo "=== $1 ($(date +%T))"; }

# --- Qt -------------------------------------------------------------------
# The host tools (moc, rcc, uic) are Debian's, so the Windows Qt must be the
# very version they are.
qt_deb=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
qt_version=${qt_deb%%+*}
# Only what the game uses: Core, Gui, Widgets and the windows platform.
# Shared libraries, so that Qt's LGPL is met simply (the player may swap the
# DLLs). Tablets are off: Debian's source leaves out Wintab's headers, whose
# licence forbids changes. With OpenGL off, the dynamic GL loader must be off
# too (Qt 6.4's windows platform would still ask for it).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kvadriks
toolchain=$root/cmake/mingw-w64-dlls.cmake
# The folder's name changes with the version, the options, the toolchain and
# the compiler, so a stale Qt is never reused.
qt_key=$( { echo "$qt_deb"; printf '%s\n' "${qt_options[@]}"; cat "$toolchain" cmake/mingw-w64.cmake
            x86_64-w64-mingw32-g++-posix --version | head -1; } | sha256sum | cut -c1-12)
qt_prefix=$cache/qt-$qt_version-mingw-$qt_key

build_qt() {
  local work=$cache/work-$qt_key
  rm -rf "$work" "$qt_prefix"
  mkdir -p "$work/lists/partial"
  say "Qt $qt_deb: the source"
  # Debian's own source package, from the archive the system already uses:
  # its entries for binary packages, read as entries for sources, in a list
  # of our own (the system's apt settings stay as they are).
  mkdir -p "$work/sources"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
    [ -f "$f" ] || continue
    case $f in
      *.sources) sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/sources/${f##*/}" ;;
      *.list) sed -n 's/^deb\([[:space:]]\)/deb-src\1/p' "$f" > "$work/sources/${f##*/}" ;;
    esac
  done
  local apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
                  -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
  (cd "$work" && apt-get "${apt_opts[@]}" -qq update &&
     apt-get "${apt_opts[@]}" -qq source --download-only "qt6-base=$qt_deb")
  # Debian's patches applied (its fixes for known faults included).
  (cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc src >/dev/null)

  say "Qt $qt_version for MinGW-w64: configure"
  cmake -G Ninja -S "$work/src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}" > "$work/configure.log" 2>&1 || { tail -40 "$work/configure.log"; exit 1; }
  say "Qt $qt_version for MinGW-w64: build"
  cmake --build "$work/build" -j"$jobs" > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" > /dev/null
  # Qt's licence texts, shipped beside its DLLs: the LGPL (with the GPL it
  # builds on) and Debian's record of every file's licence, the bundled
  # libraries' included.
  mkdir -p "$qt_prefix/licenses"
  cp "$work/src/LICENSES/LGPL-3.0-only.txt" "$work/src/LICENSES/GPL-3.0-only.txt" "$qt_prefix/licenses/"
  cp "$work/src/debian/copyright" "$qt_prefix/licenses/copyright"
  # Last: only a finished Qt carries this.
  echo "$qt_deb" > "$qt_prefix/kvadriks-built"
  rm -rf "$work"
}

if [ -e "$qt_prefix/kvadriks-built" ]; then
  say "Qt $qt_version for MinGW-w64: cached in $qt_prefix"
else
  build_qt
fi
[ "$what" = qt ] && exit 0
