#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks it as a desktop and a
# packager would: every file where a desktop looks for it, the menu entry and
# the metainfo through their validators, the manual page without warnings,
# the Debian package through lintian, and the installed program played by an
# ordinary user, whose files must land in the user's data folder.
# Usage: check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

step "install into a fresh prefix"
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.example.kvadriks
expected=(
  games/kvadriks
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man6/kvadriks.6.gz
  share/doc/kvadriks/copyright
  share/doc/kvadriks/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "not installed: $f"; done
for size in 16 22 24 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")" = "${size}x$size" ] ||
    fail "the ${size} px icon has another size"
done

step "validators"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
out=$(appstreamcli validate-tree --no-net --pedantic "$prefix" 2>&1) || fail "metainfo: $out"
if grep -qE '^(E|W|I): ' <<<"$out"; then fail "metainfo: $out"; fi
version=$(sed -n 's/^project(kvadriks VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo without release $version"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/kvadriks.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"

step "packages"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" >/dev/null) || fail "cpack"
deb=$(ls "$work"/kvadriks_"$version"_*.deb) || fail "no Debian package"
ls "$work"/kvadriks-"$version"-*.tar.gz >/dev/null || fail "no archive"
depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -q "$d" <<<"$depends" || fail "the package does not depend on $d: $depends"
done
if command -v lintian >/dev/null; then
  tags=$(lintian --pedantic -I "$deb" 2>/dev/null || true)
  echo "$tags"
  if grep -qE '^(E|W): ' <<<"$tags"; then fail "lintian"; fi
fi

step "the packaged program, played by an ordinary user"
root=$work/deb-root
mkdir "$root"
dpkg-deb -x "$deb" "$root"
"$(dirname "$0")/../e2e/e2e_files.sh" "$root/usr/games/kvadriks" --installed
echo PASS
