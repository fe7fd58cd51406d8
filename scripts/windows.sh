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

# --- The game -------------------------------------------------------------
version=$(sed -n 's/^project(kvadriks VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
game=$root/build/windows-game
out=$root/build/windows
say "the game for Windows"
cmake -G Ninja -S . -B "$game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKVADRIKS_WINDOWS_QT="$qt_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DKVADRIKS_TESTS=OFF -DKVADRIKS_BENCH=OFF > /dev/null
cmake --build "$game" -j"$jobs"

# --- The portable copy ----------------------------------------------------
# Everything the program loads and the licences, nothing else: the DLLs it
# links (Qt's and MinGW's runtime), Qt's windows platform and native style,
# and Qt's own Russian texts (the line editor's menu, standard buttons).
say "the portable copy"
name=kvadriks-$version-win64
stage=$out/$name
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$stage/licenses/qt"
cp "$game/kvadriks.exe" "$stage/"
cp "$qt_prefix"/bin/Qt6{Core,Gui,Widgets}.dll "$stage/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$stage/"
done
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Every DLL the program and its plugins ask for is one shipped or one of
# Windows' own (one MinGW has an import library for).
shipped=$(cd "$stage" && find . -name '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z')
for f in $(find "$stage" \( -name '*.exe' -o -name '*.dll' \)); do
  for dll in $(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    grep -qx "$dll" <<<"$shipped" && continue
    case $dll in api-ms-win-*) continue ;; esac  # Windows' API sets
    [ -e "/usr/x86_64-w64-mingw32/lib/lib${dll%.dll}.a" ] || { echo "$f needs $dll, which is not shipped" >&2; exit 1; }
  done
done
# Text files with Windows line ends, so that Notepad shows them as written.
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
for f in "$qt_prefix"/licenses/*; do
  base=${f##*/}
  sed 's/$/\r/' "$f" > "$stage/licenses/qt/${base%.txt}.txt"
done
zip_file=$out/$name.zip
rm -f "$zip_file"
# The same bytes for the same files: the stamps of the source's last commit.
stamp=$(git log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || date +%Y%m%d%H%M.%S)
find "$stage" -exec touch -h -t "$stamp" {} +
(cd "$out" && find "$name" | LC_ALL=C sort | zip -qX -@ "$zip_file")
echo "$zip_file"

# --- The installer --------------------------------------------------------
say "the installer"
tree=$out/installed-tree
rm -rf "$tree"
mkdir -p "$tree/bin" "$tree/share/applications"
cp -r "$stage"/. "$tree/bin/"
mv "$tree/bin/LICENSE.txt" "$tree/bin/licenses" "$tree/"
# The sign of an installed copy (the same rule as on Linux).
sed -e 's/@KVADRIKS_APP_ID@/org.example.kvadriks/' packaging/kvadriks.desktop.in | sed 's/$/\r/' \
  > "$tree/share/applications/org.example.kvadriks.desktop"
# The uninstaller removes exactly the files it installed, then the folders
# it made, deepest first, each only if empty.
list=$out/uninstall-list.nsh
{
  (cd "$tree" && find . -type f | LC_ALL=C sort) | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  (cd "$tree" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
} > "$list"
setup=$out/$name-setup.exe
makensis -V2 -DVERSION="$version" -DTREE="$tree" -DICON="$root/resources/icons/kvadriks.ico" \
  -DFILELIST="$list" -DOUTFILE="$setup" packaging/windows/kvadriks.nsi
echo "$setup"
say "done"
