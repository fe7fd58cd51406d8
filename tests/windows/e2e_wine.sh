#!/usr/bin/env bash
# The game for Windows, played under Wine on Xvfb as a player would: first
# the portable copy from its zip, then the installed copy from the
# installer, run silently into a Wine prefix of the test's own, and its
# uninstaller. Checks what the game shows and the files it writes, in
# Windows-1251, where each copy keeps them.
# Usage: e2e_wine.sh ZIP SETUP WINCHILD [SHOTS]
#   ZIP       kvadriks-<version>-win64.zip
#   SETUP     kvadriks-<version>-win64-setup.exe
#   WINCHILD  the Windows tests' second process (tests/support/winchild.cpp),
#             which holds the history's folder while the session ends
set -euo pipefail
zip=$(realpath "$1")
setup=$(realpath "$2")
winchild=$(realpath "$3")
shots=${4:-}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../e2e/display.sh"
work_folder
[ -n "$shots" ] && mkdir -p "$shots"
fail_details() {
  [ -s "$work/stderr.log" ] && { echo "the program printed:"; tail -n 20 "$work/stderr.log"; }
  [ -n "$shots" ] && import -window root "$shots/failure.png" 2>/dev/null || true
}
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start_display 1280x1024 "$work"
on_exit 'wineserver -k 2>/dev/null'
app= holder=
on_exit 'stop_process "$holder"'
on_exit 'stop_process "$app"'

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

# How many answers the program has judged: the trace's "judged" lines (the C
# runtime ends its lines on stderr with CR LF).
judged() { tr -d '\r' <"$work/stderr.log" | grep -c '^judged' || true; }
# A game in the game window, answered by a click on its first square. A
# click before the flashes are over is no answer, so it is made again until
# the program has judged one.
play_a_game() {
  local game=$1 gx gy top p before
  read -r gx gy <<<"$(origin "$game")"
  sleep 0.5
  shot "$2-welcome"
  # The field is the first white row below the menu bar.
  top=$(convert "$work/$2-welcome.png" -crop "1x80+$((gx + 2))+$gy" txt:- | awk -F'[,:]' '/#FFFFFF/{print $2; exit}')
  [ -n "$top" ] || fail "the field is not found"
  fx=$gx fy=$((gy + top))
  xdotool windowfocus --sync "$game"
  xdotool key F2
  sleep 0.3
  shot "$2-grid"
  p=$(pixel "$2-grid" $((fx + 150)) $((fy + 175)))
  [ "$p" = 0000FF ] || [ "$p" = FF00FF ] || fail "the first square shows $p"
  before=$(judged)
  sleep 3.5  # six flashes of 300 ms, pauses of 300 ms
  xdotool mousemove $((fx + 150)) $((fy + 175))
  for _ in $(seq 60); do
    xdotool click 1
    for _ in $(seq 10); do [ "$(judged)" -gt "$before" ] && return 0; sleep 0.1; done
  done
  fail "no answer was taken"
}
result_line() {
  case "$1" in
    $'   Победа!\r') ;;
    *) grep -qE $'^   Поражение! Правильный ответ [1-5] \\([0-9]+ мс\\), а не 0 \\([0-9]+ мс\\)!\r$' <<<"$1" ;;
  esac
}

step "a game"
play_a_game "$game" 02
for _ in $(seq 50); do [ "$(wc -l <"$portable/История.txt")" -ge 2 ] && break; sleep 0.1; done
sleep 0.3
shot 04-result
result=$(iconv -f cp1251 -t utf-8 "$portable/История.txt" | sed -n 2p)
result_line "$result" || fail "result line: $result"
# Wine composites nothing and its DWM says so: every time is the sending's.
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

step "the end of the session writes the line that waits, before the program answers"
# Another copy holds the history's folder, so the game's result line waits in
# the program. The session ends while it waits; the other copy lets go a
# moment later. Windows (and Wine) may end a program as soon as it has
# answered the end of the session: the line is in the file only if it was
# written before the answer.
mkfifo "$work/release"
wine "$winchild" hold "$(winepath -w "$data")" <"$work/release" >"$work/holder.log" 2>&1 &
holder=$!
exec 9>"$work/release"
for _ in $(seq 300); do grep -q held "$work/holder.log" && break; sleep 0.1; done
grep -q held "$work/holder.log" || fail "the other copy did not take the folder: $(cat "$work/holder.log")"
play_a_game "$game" 07
sleep 1
[ "$(wc -l <"$data/История.txt")" = 1 ] || fail "the result line did not wait while the folder was held"
wineboot --end-session >/dev/null 2>&1 9>&- &
ending=$!
sleep 2
exec 9>&-  # the other copy lets go
wait "$holder" || true
holder=
wait "$ending" || true
ended "$app" 300 || true
app=
name_line "$data/История.txt" || fail "the history after the end of the session"
result=$(iconv -f cp1251 -t utf-8 "$data/История.txt" | sed -n 2p)
result_line "$result" || fail "the line that waited is not in the history after the end of the session: '$result'"

step "the uninstaller leaves the player's files"
wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
# It runs from a copy of itself in the temporary folder and ends on its own.
for _ in $(seq 300); do [ -e "$installed" ] || break; sleep 0.1; done
[ ! -e "$installed" ] || fail "left after the uninstaller: $(cd "$installed" && find . | head)"
[ ! -e "$start_menu/Квадрикс.lnk" ] || fail "the Start-menu entry stays"
name_line "$data/История.txt" || fail "the uninstaller took the player's history"
[ -f "$data/Программа.ini" ] || fail "the uninstaller took the player's settings"
echo "OK"
