#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks it as a desktop and a
# packager would: every file where a desktop looks for it, the program
# stripped and without a library search path, the menu entry and the
# metainfo through their validators, both manual pages without warnings, the
# release history in the changelog and the metainfo, the packages built twice
# to the same bytes, the Debian package through lintian and refused without
# dpkg-shlibdeps, and the installed program played by an ordinary user, whose
# files must land in the user's data folder.
# Usage: check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
. "$(dirname "$0")/../e2e/lib.sh"
work_folder 755
# The packages must come out the same without the builder's help.
unset SOURCE_DATE_EPOCH

id=org.example.kvadriks
version=$(sed -n 's/^project(kvadriks VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
release=$(sed -n 's/^set(KVADRIKS_RELEASE_DATE \([0-9-]*\))$/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] && [ -n "$release" ] || fail "no version or release date in CMakeLists.txt"
# A release's moment is noon UTC of its day.
moment() { LC_ALL=C TZ=UTC date -d "$1 12:00" "$2"; }

# No library search path in the program (the system's Qt is found without
# one), and no symbols or debugging information left in it.
clean_program() {
  local dynamic sections
  dynamic=$(readelf -d "$1")
  sections=$(readelf -S -W "$1")
  if grep -E '\((RPATH|RUNPATH)\)' <<<"$dynamic"; then fail "$2: the program has a library search path"; fi
  if grep -E ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then fail "$2: the program is not stripped"; fi
}

step "install into a fresh prefix, stripped (as README says)"
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
expected=(
  games/kvadriks
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man6/kvadriks.6.gz
  share/man/ru/man6/kvadriks.6.gz
  share/doc/kvadriks/copyright
  share/doc/kvadriks/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "not installed: $f"; done
for size in 16 22 24 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")" = "${size}x$size" ] ||
    fail "the ${size} px icon has another size"
done
clean_program "$prefix/games/kvadriks" "installed"
# Compressed without a name or a time in the header: the same bytes in every build.
while read -r gz; do
  [ "$(od -An -tx1 -N8 "$gz" | tr -d ' ')" = 1f8b080000000000 ] || fail "$gz keeps a name or a time stamp"
done < <(find "$prefix" -name '*.gz')

step "validators"
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
# The menu shows the entry only while TryExec names a program on the PATH.
tryexec=$(sed -n 's/^TryExec=//p' "$desktop")
[ -n "$tryexec" ] && [ -x "$prefix/games/$tryexec" ] || fail "TryExec '$tryexec' is not the installed program"
out=$(appstreamcli validate-tree --no-net --pedantic "$prefix" 2>&1) || fail "metainfo: $out"
if grep -qE '^(E|W|I): ' <<<"$out"; then fail "metainfo: $out"; fi
for page in man6 ru/man6; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page/kvadriks.6.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done

step "the options the manual pages describe"
# An option is described by a line ".BR \-h ..." of the page.
options() { zcat "$1" | grep -E '^\.BR \\-' | grep -oE '\\-(\\-)?[a-z]+(\\-[a-z]+)*' | tr -d '\\' | LC_ALL=C sort -u | tr '\n' ' '; }
english=$(options "$prefix/share/man/man6/kvadriks.6.gz")
russian=$(options "$prefix/share/man/ru/man6/kvadriks.6.gz")
[ "$english" = "$russian" ] || fail "the English page has the options $english, the Russian one $russian"
[ "$english" = "--by --csv --csv-excel --help --history --player --results --version -h -v " ] ||
  fail "the pages describe the options $english"
program() { QT_QPA_PLATFORM=offscreen timeout 20 "$prefix/games/kvadriks" "$@"; }
for option in -h --help; do
  out=$(program "$option" 2>&1) || fail "kvadriks $option: exit $?"
  grep -q -- --version <<<"$out" || fail "kvadriks $option prints no usage: $out"
done
for option in -v --version; do
  out=$(program "$option" 2>&1) || fail "kvadriks $option: exit $?"
  grep -qF "$version" <<<"$out" || fail "kvadriks $option does not print $version: $out"
done
status=0
out=$(program --no-such-option 2>&1 >/dev/null) || status=$?
[ "$status" = 2 ] && grep -q -- --version <<<"$out" || fail "an unknown option: exit $status, on stderr: $out"

step "the release history: every entry of packaging/NEWS"
entries=$(grep -cE '^[0-9]+\.[0-9]+\.[0-9]+ ' "$source/packaging/NEWS")
changelog=$work/changelog
zcat "$prefix/share/doc/kvadriks/changelog.gz" >"$changelog"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] || fail "the changelog's newest entry is not $version"
[ "$(dpkg-parsechangelog -l "$changelog" -S Date)" = "$(moment "$release" -R)" ] || fail "the changelog's newest entry is not of $release"
[ "$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 | grep -c '^Version: ')" = "$entries" ] ||
  fail "the changelog has not the $entries entries of NEWS"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
grep -q "<release version=\"$version\" date=\"$release\"" "$metainfo" || fail "metainfo without release $version of $release"
[ "$(grep -c '<release ' "$metainfo")" = "$entries" ] || fail "the metainfo has not the $entries releases of NEWS"

step "a longer history comes through whole, in order"
mkdir "$work/history"
cat >"$work/history/NEWS" <<'EOF'
# Three releases, notes with the characters that CMake, XML and the
# changelog treat specially.
2.0.0 2028-02-29
  * A semicolon; [brackets], a backslash \ and <b>&amp;</b>.
1.1.0 2027-03-01
  * One note,
    continued.
  * Another.

1.0.0 2026-12-16
  * The first.
EOF
out=$(cmake -D HISTORY="$work/history/NEWS" -D OUT="$work/history" -D APP_ID=$id \
  -P "$source/packaging/history.cmake" 2>&1) || fail "history.cmake: $out"
entries=$(dpkg-parsechangelog -l "$work/history/changelog" --all --format rfc822)
[ "$(grep '^Version: ' <<<"$entries" | tr '\n' ' ')" = "Version: 2.0.0 Version: 1.1.0 Version: 1.0.0 " ] ||
  fail "changelog entries: $(grep '^Version: ' <<<"$entries")"
# dpkg-parsechangelog does not check the day of the week: compare with date.
for day in 2028-02-29 2027-03-01 2026-12-16; do
  grep -qF -- "-- The Kvadriks team <team@example.org>  $(moment $day -R)" "$work/history/changelog" ||
    fail "no changelog entry dated $(moment $day -R)"
done
grep -qF '  * A semicolon; [brackets], a backslash \ and <b>&amp;</b>.' "$work/history/changelog" ||
  fail "a note changed on its way to the changelog"
grep -qF -- "  * One note,
    continued." "$work/history/changelog" || fail "a note's second line was lost"
xml=$work/history/$id.metainfo.xml
out=$(appstreamcli validate --no-net --pedantic "$xml" 2>&1) || fail "metainfo of three releases: $out"
[ "$(grep -o '<release version="[^"]*" date="[^"]*"' "$xml" | tr '\n' ' ')" = '<release version="2.0.0" date="2028-02-29" <release version="1.1.0" date="2027-03-01" <release version="1.0.0" date="2026-12-16" ' ] ||
  fail "metainfo releases: $(grep '<release ' "$xml")"
grep -qF '<li>A semicolon; [brackets], a backslash \ and &lt;b&gt;&amp;amp;&lt;/b&gt;.</li>' "$xml" ||
  fail "a note changed on its way to the metainfo"
grep -qF '<li>One note, continued.</li>' "$xml" || fail "a note's second line was lost in the metainfo"

step "packages, made twice (later, under another umask): the same bytes"
for run in one two; do
  mkdir "$work/$run"
  (cd "$work/$run" && { [ $run = one ] || umask 077; } &&
    cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" >cpack.log 2>&1) || fail "cpack: $(tail -5 "$work/$run/cpack.log")"
done
deb=$(ls "$work"/one/kvadriks_"$version"_*.deb) || fail "no Debian package"
tgz=$(ls "$work"/one/kvadriks-"$version"-*.tar.gz) || fail "no archive"
cmp "$deb" "$work/two/${deb##*/}" || fail "two builds, two different Debian packages"
cmp "$tgz" "$work/two/${tgz##*/}" || fail "two builds, two different archives"
stamp=$(moment "$release" '+%Y-%m-%d %H:%M:%S')
for listing in "$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time)" "$(TZ=UTC tar -tvzf "$tgz" --full-time)"; do
  others=$(grep -vF " $stamp " <<<"$listing" || true)
  [ -z "$others" ] || fail "files not of the release's moment, $stamp: $others"
  others=$(grep -vE '^[-d]rw[-x]r-[-x]r-[-x] root/root ' <<<"$listing" || true)
  [ -z "$others" ] || fail "files not root's, or not readable by all, or writable by others: $others"
done
# The archive lists each folder's files sorted by name, not in the order this
# file system happens to keep them.
mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
sorted=$(cd "$work/tgz" && tar -c --sort=name ./* | tar -t | sed 's|^\./||')
[ "$(tar -tzf "$tgz")" = "$sorted" ] || fail "the archive's files are not sorted by name: $(tar -tzf "$tgz")"

step "the Debian package"
depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6 libxkbcommon0 libxkbcommon-x11-0 libwayland-client0 qt6-wayland; do
  grep -q "$d" <<<"$depends" || fail "the package does not depend on $d: $depends"
done
# The program uses Qt's private API: it is held to the build of Qt it links,
# by the name and version that Qt's Core package gives its private ABI here
# (qt6-base-abi in Debian 12, qt6-base-private-abi from 13 on).
qt_core=$(ldd "$build/src/app/kvadriks" | sed -n 's/^\s*libQt6Core\.so\.6 => \(\S*\) .*/\1/p')
qt_package=$(dpkg-query -S "$(realpath "$qt_core")" | sed -n '1s/: .*//p')
abi=$(dpkg-query -W -f='${Provides}' "$qt_package" | grep -oE 'qt6-base(-private)?-abi \(= [^)]+\)') ||
  fail "$qt_package ($qt_core) provides no private ABI of Qt's"
held=$(grep -oE 'qt6-base[a-z-]*-abi( \([^)]*\))?' <<<"$depends" | sort -u)
[ "$held" = "$abi" ] || fail "the package should be held to $abi, its Depends: $depends"
root=$work/deb-root
mkdir "$root"
dpkg-deb -x "$deb" "$root"
clean_program "$root/usr/games/kvadriks" "in the Debian package"
if command -v lintian >/dev/null; then
  tags=$(lintian --pedantic -I "$deb" 2>/dev/null || true)
  echo "$tags"
  if grep -qE '^(E|W): ' <<<"$tags"; then fail "lintian"; fi
fi

step "no Debian package without dpkg-shlibdeps or without file"
# This system's commands, less one; cpack is told to look for commands on
# the PATH alone (find_program would find them in /usr/bin as well).
path_without() {
  local dir=$work/path-without-$1 d f
  mkdir "$dir"
  IFS=: read -ra dirs <<<"$PATH"
  for d in "${dirs[@]}"; do
    for f in "$d"/*; do
      [ "${f##*/}" != "$1" ] && [ -x "$f" ] && [ ! -e "$dir/${f##*/}" ] && ln -s "$f" "$dir/${f##*/}"
    done
  done
  echo "$dir"
}
cpack_bin=$(command -v cpack)
for tool in dpkg-shlibdeps file; do
  mkdir "$work/without-$tool"
  path=$(path_without $tool)
  status=0
  out=$(cd "$work/without-$tool" && PATH=$path "$cpack_bin" --config "$build/CPackConfig.cmake" -G DEB \
    -D CMAKE_SYSTEM_PREFIX_PATH="$work/nowhere" -D CMAKE_SYSTEM_PROGRAM_PATH="$work/nowhere" 2>&1) || status=$?
  [ "$status" != 0 ] || fail "a Debian package was made without $tool: $(dpkg-deb -f "$work"/without-$tool/*.deb Depends)"
  grep -q "missing: .*$tool (package" <<<"$(tr -s '\n ' ' ' <<<"$out")" ||
    fail "without $tool cpack does not say what is missing: $out"
done

step "the packaged program, played by an ordinary user"
"$(dirname "$0")/../e2e/e2e_files.sh" "$root/usr/games/kvadriks" --installed
echo PASS
