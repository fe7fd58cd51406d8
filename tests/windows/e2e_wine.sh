#!/usr/bin/env bash
# The game for Windows, played under Wine on Xvfb as a player would: first
# the portable copy from its zip, then the installed copy from the
# installer, run silently into a Wine prefix of the test's own, and its
# uninstaller. Checks what the game shows and the files it writes, in
# Windows-1251, where each copy keeps them.
# Usage: e2e_wine.sh PATH/TO/kvadriks-<version>-win64.zip PATH/TO/kvadriks-<version>-win64-setup.exe [SHOTS]
set -euo pipefail
zip=$(realpath "$1")
setup=$(realpath "$2")
shots=${3:-}
work=$(mktemp -d)
[ -n "$shots" ] && mkdir -p "$shots"
app=
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr.log" ] && { echo "the program printed:" >&2; tail -n 20 "$work/stderr.log" >&2; }
  [ -n "$shots" ] && import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}
step() { echo "--- $* ($(date +%T))"; }
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../e2e/display.sh"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start_display 1280x1024 "$work"

shot() { import -window root "$work/$1.png"; [ -z "$shots" ] || cp "$work/$1.png" "$shots/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[hex:p{$2,$3}]" info:; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left [XY]:/{printf "%s ", $4}'; }
in_cp1251() { iconv -f utf-8 -t cp1251; }
settings_bytes() { printf '[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n' | in_cp1251 | od -An -tx1; }
# Waits until the program has ended; its status.
ended() {
  for _ in $(seq "${2:-300}"); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.1
  done
  fail "the program did not end"
}

step "a Wine prefix"
# Its first start makes the prefix (a minute on a busy machine); one server
# for the whole test.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
local_appdata=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')")
start_menu=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
[ -d "$local_appdata" ] || fail "no %LOCALAPPDATA% in the prefix: $local_appdata"

# Starts the program in its folder, with the flashes' times on stderr.
start_game() {
  (cd "$1" && KVADRIKS_TRACE=1 exec wine ./kvadriks.exe 2>"$work/stderr.log") &
  app=$!
}
# Answers the name prompt; the game window's id.
give_name() {
  local prompt game
  window "Квадрикс" 600 >/dev/null || fail "no title screen"
  prompt=$(window "Ввод имени" 600) || fail "no name prompt"
  shot "$1-name"
  game=$(sized_window "Квадрикс" '!400x300' 100) || fail "no game window"
  xdotool windowactivate "$prompt" 2>/dev/null || true
  xdotool windowfocus --sync "$prompt"
  sleep 0.5
  xdotool type --delay 60 "Tester"
  xdotool key Return
  gone "Ввод имени" || fail "the name prompt stays"
  echo "$game"
}
name_line() { head -n 1 "$1" | grep -qE $'^Tester :> [0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$'; }
close_game() {
  xdotool windowactivate "$1" 2>/dev/null || true
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key alt+F4
}

step "the portable copy, unpacked"
unzip -q "$zip" -d "$work/portable"
portable=$(echo "$work"/portable/kvadriks-*-win64)
[ -f "$portable/kvadriks.exe" ] || fail "no kvadriks.exe in the zip"
start_game "$portable"
game=$(give_name 01-portable)
name_line "$portable/История.txt" || fail "name line: $(iconv -f cp1251 -t utf-8 "$portable/История.txt")"
[ "$(od -An -tx1 "$portable/Программа.ini")" = "$(settings_bytes)" ] || fail "the settings file differs"

step "a game"
read -r gx gy <<<"$(origin "$game")"
sleep 0.5
shot 02-welcome
# The field is the first white row below the menu bar.
top=$(convert "$work/02-welcome.png" -crop "1x80+$((gx + 2))+$gy" txt:- | awk -F'[,:]' '/#FFFFFF/{print $2; exit}')
[ -n "$top" ] || fail "the field is not found"
fx=$gx fy=$((gy + top))
xdotool windowfocus --sync "$game"
xdotool key F2
sleep 0.3
shot 03-grid
p=$(pixel 03-grid $((fx + 150)) $((fy + 175)))
[ "$p" = 0000FF ] || [ "$p" = FF00FF ] || fail "the first square shows $p"
# Six flashes of 300 ms and pauses of 300 ms; a click before they are over
# is not an answer, so the click is made again until the answer is written.
sleep 4
xdotool mousemove $((fx + 150)) $((fy + 175))
for _ in $(seq 60); do
  xdotool click 1
  for _ in $(seq 10); do [ "$(wc -l <"$portable/История.txt")" -ge 2 ] && break 2; sleep 0.1; done
done
sleep 0.3
shot 04-result
result=$(iconv -f cp1251 -t utf-8 "$portable/История.txt" | sed -n 2p)
case "$result" in
  $'   Победа!\r') ;;
  *) grep -qE $'^   Поражение! Правильный ответ [1-5] \\([0-9]+ мс\\), а не 0 \\([0-9]+ мс\\)!\r$' <<<"$result" \
       || fail "result line: $result" ;;
esac
# Wine composites nothing and its DWM says so: every time is the sending's.
# (The C runtime ends its lines on stderr with CR LF.)
tr -d '\r' <"$work/stderr.log" | grep '^square' >"$work/flashes" || fail "no flash in the trace"
grep -qv ' sent$' "$work/flashes" && fail "a flash timed by more than its sending under Wine: $(grep -v ' sent$' "$work/flashes" | head -1)"

step "the author card, from the keys' places"
# Its letters and digits are taken by where the keys are on the board (the
# scan codes), whatever the layout.
xdotool windowfocus --sync "$game"
sleep 0.2
type_card_keys
card=$(window "Команда Квадрикс" 100) || fail "no author card"
shot 05-card
read -r cx cy <<<"$(origin "$card")"
xdotool mousemove $((cx + 97)) $((cy + 233)) click 1  # "Исчезни"
gone "Команда Квадрикс" || fail "the author card stays"

step "Alt+F4: the title fades, the program ends"
close_game "$game"
ended "$app" || fail "the program ended with status $?"
app=
[ "$(iconv -f cp1251 -t utf-8 "$portable/История.txt" | wc -l)" = 2 ] || fail "the history: $(iconv -f cp1251 -t utf-8 "$portable/История.txt")"
[ ! -e "$local_appdata/kvadriks" ] || fail "the portable copy wrote into %LOCALAPPDATA%"
# Nothing but the program's two files beside it.
unzip -Z1 "$zip" | sed 's|^[^/]*/||; /^$/d; /\/$/d' | LC_ALL=C sort >"$work/zipped"
(cd "$portable" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/there"
extra=$(LC_ALL=C comm -13 "$work/zipped" "$work/there" | tr '\n' ' ')
# (and the hidden lock file by which copies of the program take turns)
[ "$extra" = ".kvadriks.lock История.txt Программа.ini " ] || fail "beside the program after a game: $extra"

step "the installer, silently"
wine "$setup" /S >/dev/null 2>&1 || fail "the installer failed"
installed=$local_appdata/Programs/Kvadriks
[ -f "$installed/bin/kvadriks.exe" ] || fail "nothing installed in $installed"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
[ -f "$start_menu/Квадрикс.lnk" ] || fail "no Start-menu entry in $start_menu: $(ls "$start_menu" 2>&1)"

step "the installed copy keeps its files in %LOCALAPPDATA%\\kvadriks"
start_game "$installed/bin"
game=$(give_name 06-installed)
data=$local_appdata/kvadriks
name_line "$data/История.txt" || fail "name line in $data: $(iconv -f cp1251 -t utf-8 "$data/История.txt" 2>&1)"
[ "$(od -An -tx1 "$data/Программа.ini")" = "$(settings_bytes)" ] || fail "the settings file differs"
[ ! -e "$installed/bin/История.txt" ] && [ ! -e "$installed/bin/Программа.ini" ] \
  || fail "the installed copy wrote beside itself"

step "the end of the session ends the program, its history whole"
# Wine, as Windows may, ends the programs once they have answered the end of
# the session: the status says nothing, the files do.
wineboot --end-session >/dev/null 2>&1 || true
ended "$app" 300 || true
app=
name_line "$data/История.txt" || fail "the history after the end of the session"
[ "$(wc -l <"$data/История.txt")" = 1 ] || fail "the history after the end of the session: $(iconv -f cp1251 -t utf-8 "$data/История.txt")"

step "the uninstaller leaves the player's files"
wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
# It runs from a copy of itself in the temporary folder and ends on its own.
for _ in $(seq 300); do [ -e "$installed" ] || break; sleep 0.1; done
[ ! -e "$installed" ] || fail "left after the uninstaller: $(cd "$installed" && find . | head)"
[ ! -e "$start_menu/Квадрикс.lnk" ] || fail "the Start-menu entry stays"
name_line "$data/История.txt" || fail "the uninstaller took the player's history"
[ -f "$data/Программа.ini" ] || fail "the uninstaller took the player's settings"
echo "OK"
