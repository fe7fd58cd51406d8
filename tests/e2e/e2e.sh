#!/usr/bin/env bash
# Plays the real program in a fresh folder under Xvfb, as a person would,
# and checks what it writes and shows.
# Usage: e2e.sh PATH/TO/kvadriks [folder for the screenshots]
set -euo pipefail

exe=$1
shots=${2:-}
work=$(mktemp -d)
cp "$exe" "$work/kvadriks"
[ -n "$shots" ] && mkdir -p "$shots"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

# A display of our own.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# Waits until a window with exactly this name exists; prints its id.
window() {
  local name=$1 tries=${2:-100}
  for _ in $(seq "$tries"); do
    local id
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
shot() { import -window root "$work/$1.png"; [ -z "$shots" ] || cp "$work/$1.png" "$shots/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[hex:p{$2,$3}]" info:; }
origin() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=|^Y=/{printf "%s ", $2}'; }
history() { iconv -f cp1251 -t utf-8 "$work/История.txt"; }
click() { xdotool mousemove "$1" "$2" click 1; }

step "title screen"
cd "$work"
./kvadriks &
app=$!
title=$(window "Квадрикс" 30) || fail "no title screen"
sleep 0.5
read -r tx ty <<<"$(origin "$title")"
shot 01-title
size=$(xdotool getwindowgeometry "$title" | awk '/Geometry/{print $2}')
[ "$size" = "400x300" ] || fail "title screen is $size, not 400x300"

step "settings file and empty history at start"
expected=$(printf '[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n' | iconv -f utf-8 -t cp1251 | od -An -tx1)
[ "$(od -An -tx1 "$work/Программа.ini")" = "$expected" ] || fail "settings file differs"
[ -f "$work/История.txt" ] && [ ! -s "$work/История.txt" ] || fail "no empty history file"

step "name prompt"
prompt=$(window "Ввод имени" 60) || fail "no name prompt"
shot 02-name
xdotool windowfocus --sync "$prompt"
xdotool type --delay 40 "тЕСТЕР"
xdotool key Return
gone "Ввод имени" || fail "name prompt stays"
history | grep -qE $'^Тестер :> [0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$' || fail "name line: $(history)"

game=$(window "Квадрикс") || fail "no game window"
read -r gx gy <<<"$(origin "$game")"
sleep 0.3
shot 03-welcome
# The field is the first white row below the menu bar.
top=$(convert "$work/03-welcome.png" -crop "1x80+$((gx + 2))+$gy" txt:- | awk -F'[,:]' '/#FFFFFF/{print $2; exit}')
[ -n "$top" ] || fail "field not found"
fx=$gx; fy=$((gy + top))

step "a game"
xdotool windowfocus --sync "$game"
xdotool key F2
sleep 0.2
shot 04-grid
# Six squares: columns at x 100, 200, 300, rows at y 125 and 225, cells of 100.
for c in 0 1 2; do for r in 0 1; do
  p=$(pixel 04-grid $((fx + 150 + c * 100)) $((fy + 175 + r * 100)))
  [ "$p" = 0000FF ] || [ "$p" = FF00FF ] || fail "square $c,$r shows $p"
done; done
[ "$(pixel 04-grid $((fx + 199)) $((fy + 175)))" = FFFFFF ] || fail "no white line between the squares"
sleep 7  # at most six flashes
xdotool mousemove $((fx + 150)) $((fy + 175))
sleep 0.2
shot 05-pointer
[ "$(pixel 05-pointer $((fx + 150)) $((fy + 175)))" = FFFF00 ] || fail "the square under the pointer is not yellow"
click $((fx + 150)) $((fy + 175))
sleep 0.4
shot 06-result
result=$(history | sed -n 2p)
case "$result" in
  $'   Победа!\r')
    [ "$(pixel 06-result $((fx + 150)) $((fy + 175)))" = 00FF00 ] || fail "the right square is not lime" ;;
  *)
    echo "$result" | grep -qE $'^   Поражение! Правильный ответ [1-5] \\(([0-9]+) мс\\), а не 0 \\([0-9]+ мс\\)!\r$' || fail "result line: $result"
    [ "$(pixel 06-result $((fx + 150)) $((fy + 175)))" = FF0000 ] || fail "the wrong square is not red" ;;
esac

step "settings dialog"
xdotool key F5
dialog=$(window "Параметры игры \\(настройки игры\\)") || fail "no settings dialog"
read -r dx dy <<<"$(origin "$dialog")"
xdotool windowfocus --sync "$dialog"
for field in "8 10" "32 250" "56 2000"; do
  read -r y value <<<"$field"
  click $((dx + 380)) $((dy + y + 10))
  xdotool key ctrl+a
  xdotool type "$value"
done
shot 07-settings
click $((dx + 117)) $((dy + 100))
gone "Параметры игры \\(настройки игры\\)" || fail "settings dialog stays"
expected=$(printf '[Настройки пользователя программы]\r\nCount=10\r\nminSek=250\r\ninterv=1000\r\n' | iconv -f utf-8 -t cp1251 | od -An -tx1)
[ "$(od -An -tx1 "$work/Программа.ini")" = "$expected" ] || fail "settings file after OK"
[ "$(history | sed -n 3p)" = $'   Параметры: Count = 10; minSek = 250; interv = 1000\r' ] || fail "settings line: $(history | sed -n 3p)"

step "help window"
xdotool windowfocus --sync "$game"
xdotool key F1
help=$(window 'Справка по программе "Квадрикс"') || fail "no help window"
read -r hx hy <<<"$(origin "$help")"
sleep 0.2
shot 08-help
click $((hx + 48)) $((hy + 380))
gone 'Справка по программе "Квадрикс"' || fail "help window stays"

step "author card"
xdotool windowfocus --sync "$game"
sleep 0.2
xdotool keydown shift; sleep 0.05; xdotool key k; xdotool keyup shift
for k in v a d r i k 2 9 0 KP_9 2 0 1 3; do xdotool key "$k"; sleep 0.04; done
card=$(window "Команда Квадрикс" 30) || fail "no author card"
read -r cx cy <<<"$(origin "$card")"
sleep 0.2
shot 09-card
click $((cx + 97)) $((cy + 233))
gone "Команда Квадрикс" || fail "card stays"

step "closing"
xdotool windowfocus --sync "$game"
xdotool key alt+F4
sleep 0.7  # the closing message shows from 500 ms on
shot 10-closing
back=$(window "Квадрикс" 5) || fail "the title screen does not come back"
size=$(xdotool getwindowgeometry "$back" | awk '/Geometry/{print $2}')
[ "$size" = "400x300" ] || fail "after closing a $size window shows, not the title screen"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end within 10 s of closing"
wait "$app" || fail "the program ended with an error"
app=

[ "$(history | wc -l)" = 3 ] || fail "history has $(history | wc -l) lines"
echo "e2e: all checks passed"
