#!/usr/bin/env bash
# Plays the real program in a fresh folder under Xvfb, as a person would,
# and checks what it writes and shows.
# Usage: e2e.sh PATH/TO/kvadriks [folder for the screenshots] [openbox]
# With "openbox" the display gets a real window manager: frames around the
# windows, minimising and restoring.
set -euo pipefail

exe=$1
shots=${2:-}
wm=${3:-}
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
work_folder
cp "$exe" "$work/kvadriks"
[ -n "$shots" ] && mkdir -p "$shots"
fail_details() { [ -s "$work/stderr.log" ] && { echo "the program printed:"; head -n 20 "$work/stderr.log"; }; }

# A display of our own.
screen_w=1280 screen_h=1024
start_display "${screen_w}x${screen_h}" "$work"
wmpid=
[ "$wm" = openbox ] && start_openbox "$work"
app=
on_exit 'stop_process "$app"'

# A dialog belongs to the window it is opened from: the window manager keeps
# it in front of that window and gives it no task-bar entry of its own.
belongs_to() {
  local owner
  owner=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/{print $NF}')
  [ -n "$owner" ] && [ "$((owner))" = "$(($2))" ] || fail "$3 is transient for '${owner:-nothing}', not for the game window $2"
}
shot() { import -window root "$work/$1.png"; [ -z "$shots" ] || cp "$work/$1.png" "$shots/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[hex:p{$2,$3}]" info:; }
# The client area's place on the screen. xwininfo, as xdotool adds the frame
# offset twice under a reparenting window manager.
origin() { xwininfo -id "$1" | awk '/Absolute upper-left [XY]:/{printf "%s ", $4}'; }
# The window's outer rectangle, frame included: x y width height. Fails when
# the window has gone.
outer() {
  local g ext l=0 r=0 t=0 b=0 X Y WIDTH HEIGHT
  g=$(xwininfo -id "$1" 2>/dev/null) || return 1
  read -r X Y WIDTH HEIGHT <<<"$(awk '/Absolute upper-left [XY]:|^ *(Width|Height):/{printf "%s ", $NF}' <<<"$g")"
  [ -n "${HEIGHT:-}" ] || return 1
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [ -z "$ext" ] || read -r l r t b <<<"$ext"
  echo "$((X - l)) $((Y - t)) $((WIDTH + l + r)) $((HEIGHT + t + b))"
}
# Waits until the window's outer rectangle is centred on the screen (the
# window manager may frame it a moment after it shows).
centred() {
  local name=$1 id=$2 o=""
  for _ in $(seq 40); do
    o=$(outer "$id") || { sleep 0.05; continue; }
    read -r ox oy ow oh <<<"$o"
    [ "$ox" = $(((screen_w - ow) / 2)) ] && [ "$oy" = $(((screen_h - oh) / 2)) ] && return 0
    sleep 0.05
  done
  fail "$name is not centred: outer x y w h = ${o:-gone}"
}
# True while the window is mapped (shown, not minimised).
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
# Minimises the window and brings it back; checks the program goes on meanwhile.
# Under the window manager: waits until it has made this window the active one
# (it has then also dealt with the window that closed before).
active() {
  [ "$wm" = openbox ] || return 0
  local want
  want=$(printf '0x%x' "$1")
  for _ in $(seq 100); do
    xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -qi "$want\$" && return 0
    sleep 0.05
  done
  return 1
}
minimise_and_restore() {
  local id=$1
  # The manager minimises only what it has taken under its care.
  for _ in $(seq 100); do
    xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state' && break
    sleep 0.05
  done
  for i in $(seq 40); do
    (( i % 10 == 1 )) && xdotool windowminimize "$id"  # again, should the manager have missed it
    viewable "$id" || break
    sleep 0.05
  done
  viewable "$id" && fail "the window was not minimised (window manager $(kill -0 "$wmpid" && echo running || echo gone; cat "$work/openbox.log")): $(xprop -id "$id" WM_STATE _NET_WM_STATE | tr -s "\n\t" "  ")"
  sleep 0.5
  kill -0 "$app" 2>/dev/null || fail "the program ended when its window was minimised"
  [ -z "$(xdotool search --onlyvisible --name '^Квадрикс$' 2>/dev/null)" ] \
    || fail "a window of the program shows while the game is minimised"
  xdotool windowactivate "$id" 2>/dev/null || xdotool windowmap "$id"
  for _ in $(seq 40); do viewable "$id" && break; sleep 0.05; done
  viewable "$id" || fail "the window did not come back"
  sleep 0.2
}
history() { iconv -f cp1251 -t utf-8 "$work/История.txt"; }
# A window goes before the line it makes is written, and on a busy machine
# the line lands a while later: the checks wait for it (eventually).
name_line() { history | grep -qE $'^Тестер :> [0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$'; }
lines_at_least() { [ "$(history | wc -l)" -ge "$1" ]; }
click() { xdotool mousemove "$1" "$2" click 1; }

step "title screen"
cd "$work"
# A desktop session has a runtime folder of its own; without one Qt says so.
mkdir -m 0700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime ./kvadriks 2>"$work/stderr.log" &
app=$!
title=$(window "Квадрикс" 100) || fail "no title screen"
sleep 0.5
read -r tx ty <<<"$(origin "$title")"
shot 01-title
size=$(xdotool getwindowgeometry "$title" | awk '/Geometry/{print $2}')
[ "$size" = "400x300" ] || fail "title screen is $size, not 400x300"
centred "the title screen" "$title"

step "settings file and empty history at start"
expected=$(printf '[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n' | iconv -f utf-8 -t cp1251 | od -An -tx1)
[ "$(od -An -tx1 "$work/Программа.ini")" = "$expected" ] || fail "settings file differs"
[ -f "$work/История.txt" ] && [ ! -s "$work/История.txt" ] || fail "no empty history file"

step "name prompt"
prompt=$(window "Ввод имени" 60) || fail "no name prompt"
centred "the name prompt" "$prompt"
shot 02-name
game=$(window "Квадрикс") || fail "no game window"
belongs_to "$prompt" "$game" "the name prompt"
centred "the game window" "$game"
if [ "$wm" = openbox ]; then
  step "minimise the game window under the name prompt"
  minimise_and_restore "$game"
  prompt=$(window "Ввод имени" 20) || fail "the name prompt is gone after the restore"
fi
# xdotool would map each Cyrillic letter onto a spare key just before typing
# it, and on a busy machine the key can reach the program before the new map
# does. The name's letters get keys of their own first, once.
free_keys=($(xmodmap -pke | awk '$1 == "keycode" && NF == 3 {print $2}' | head -n 4))
letters=("Cyrillic_te Cyrillic_TE" "Cyrillic_ie Cyrillic_IE" "Cyrillic_es Cyrillic_ES" "Cyrillic_er Cyrillic_ER")
for i in 0 1 2 3; do xmodmap -e "keycode ${free_keys[$i]} = ${letters[$i]}"; done
xdotool windowfocus --sync "$prompt"
sleep 0.5  # the new keys and the focus reach the program before the first letter
xdotool type --delay 40 "тЕСТЕР"
xdotool key Return
gone "Ввод имени" || fail "name prompt stays"
active "$game" || fail "the game window does not become active after the name prompt"
viewable "$game" || fail "the game window has gone with the name prompt"
eventually name_line || fail "name line: $(history)"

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
eventually lines_at_least 2 || fail "no result line: $(history)"
result=$(history | sed -n 2p)
case "$result" in
  $'   Победа!\r')
    [ "$(pixel 06-result $((fx + 150)) $((fy + 175)))" = 00FF00 ] || fail "the right square is not lime" ;;
  *)
    echo "$result" | grep -qE $'^   Поражение! Правильный ответ [1-5] \\(([0-9]+) мс\\), а не 0 \\([0-9]+ мс\\)!\r$' || fail "result line: $result"
    # The times are real milliseconds of a flash of at least 300: never less.
    # How much more depends on how busy the machine is (e2e_timing checks
    # each time against what the screen showed); beyond 5 s it is no time
    # of a flash at all (seconds, or a whole show). A square that never lit
    # shows 0.
    read -r right pressed <<<"$(sed -E 's/.*\(([0-9]+) мс\).*\(([0-9]+) мс\).*/\1 \2/' <<<"$result")"
    for ms in "$right" "$pressed"; do
      [ "$ms" = 0 ] && [ "$ms" = "$pressed" ] && continue
      [ "$ms" -ge 300 ] && [ "$ms" -lt 5000 ] || fail "a flash of $ms ms in: $result"
    done
    [ "$(pixel 06-result $((fx + 150)) $((fy + 175)))" = FF0000 ] || fail "the wrong square is not red" ;;
esac
if [ "$wm" = openbox ]; then
  step "minimise the game after a result"
  minimise_and_restore "$game"
  shot 06-restored
  [ "$(pixel 06-restored $((fx + 150)) $((fy + 175)))" = "$(pixel 06-result $((fx + 150)) $((fy + 175)))" ] \
    || fail "the result is not there after the restore"
  xdotool windowfocus --sync "$game"
fi

step "settings dialog"
xdotool key F5
dialog=$(window "Параметры игры \\(настройки игры\\)") || fail "no settings dialog"
belongs_to "$dialog" "$game" "the settings dialog"
centred "the settings dialog" "$dialog"
if [ "$wm" = openbox ]; then
  minimise_and_restore "$game"
  dialog=$(window "Параметры игры \\(настройки игры\\)" 20) || fail "the settings dialog is gone after the restore"
fi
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
active "$game" || fail "the game window does not become active after the settings dialog"
expected=$(printf '[Настройки пользователя программы]\r\nCount=10\r\nminSek=250\r\ninterv=1000\r\n' | iconv -f utf-8 -t cp1251 | od -An -tx1)
[ "$(od -An -tx1 "$work/Программа.ini")" = "$expected" ] || fail "settings file after OK"
eventually lines_at_least 3 || fail "no settings line: $(history)"
[ "$(history | sed -n 3p)" = $'   Параметры: Count = 10; minSek = 250; interv = 1000\r' ] || fail "settings line: $(history | sed -n 3p)"

step "Enter presses the focused button"
# Where the platform's theme lets a focused button take Enter by itself, this
# passes even without the dialogs' own rule; the window tests check the rule.
xdotool windowfocus --sync "$game"
xdotool key F5
dialog=$(window "Параметры игры \\(настройки игры\\)") || fail "no settings dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.2
xdotool key Tab Return  # OK has the focus at first; Tab moves it to "Отмена"
gone "Параметры игры \\(настройки игры\\)" || fail "Enter on Отмена left the dialog open"
[ "$(history | wc -l)" = 3 ] || fail "Enter on Отмена applied the settings: $(history | tail -n 1)"
xdotool windowfocus --sync "$game"
xdotool key F5
dialog=$(window "Параметры игры \\(настройки игры\\)") || fail "no settings dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.2
xdotool key Tab Tab Return  # "Применить" applies and the dialog stays
eventually lines_at_least 4 || fail "Enter on Применить did not apply"
[ "$(history | wc -l)" = 4 ] || fail "Enter on Применить wrote more than its line: $(history | tail -n 2)"
window "Параметры игры \\(настройки игры\\)" 5 >/dev/null || fail "Enter on Применить closed the dialog"
read -r dx dy <<<"$(origin "$dialog")"
click $((dx + 205)) $((dy + 100))  # "Отмена"
gone "Параметры игры \\(настройки игры\\)" || fail "settings dialog stays"

step "help window"
xdotool windowfocus --sync "$game"
xdotool key F1
help=$(window 'Справка по программе "Квадрикс"') || fail "no help window"
belongs_to "$help" "$game" "the help window"
centred "the help window" "$help"
read -r hx hy <<<"$(origin "$help")"
sleep 0.2
shot 08-help
click $((hx + 48)) $((hy + 380))
gone 'Справка по программе "Квадрикс"' || fail "help window stays"

step "author card"
xdotool windowfocus --sync "$game"
sleep 0.2
type_card_keys
card=$(window "Команда Квадрикс" 30) || fail "no author card"
belongs_to "$card" "$game" "the author card"
centred "the author card" "$card"
for _ in $(seq 40); do
  read -r _ _ cw _ <<<"$(outer "$card" || echo 0 0 0 0)"
  [ "$cw" = 400 ] && break
  sleep 0.05
done
[ "$cw" = 400 ] || fail "the author card is $cw wide, frame included, not 400"
centred "the author card" "$card"
read -r cx cy <<<"$(origin "$card")"
sleep 0.2
shot 09-card
click $((cx + 97)) $((cy + 233))
gone "Команда Квадрикс" || fail "card stays"
active "$game" || fail "the game window does not become active after the card"

step "closing"
# An outside observer of the title screen's opacity: every change the display
# server carries out, with the server's time of it. Changes that waited in the
# program's buffer arrive together, with one time.
stdbuf -oL xev -id "$title" -event property >"$work/opacity.log" 2>/dev/null &
spy=$!
sleep 0.3
xdotool windowfocus --sync "$game"
xdotool key alt+F4
# The game window may still be on its way out: a window that goes while we
# look at it is simply not the title screen.
back=
for _ in $(seq 50); do
  for id in $(xdotool search --onlyvisible --name '^Квадрикс$' 2>/dev/null || true); do
    size=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/{print $2}' || true)
    [ "$size" = "400x300" ] && back=$id
  done
  [ -n "$back" ] && break
  sleep 0.1
done
[ -n "$back" ] || fail "the title screen does not come back"
sleep 0.6  # the closing message shows from 500 ms on
shot 10-closing
wait_gone "$app" 100 || fail "the program did not end within 10 s of closing"
wait "$app" || fail "the program ended with an error"
app=
kill "$spy" 2>/dev/null || true
times=$(grep '_NET_WM_WINDOW_OPACITY' "$work/opacity.log" | grep -o 'time [0-9]*' | awk '{print $2}' || true)
changes=$(grep -c . <<<"$times" || true)
moments=$(sort -u <<<"$times" | grep -c . || true)
span=$(sort -n <<<"$times" | awk 'NR == 1 {first = $1} {last = $1} END {print last - first}')
echo "fade: $changes opacity changes reached the display at $moments moments over $span ms"
[ "$moments" -ge 200 ] || fail "the fade reached the display at only $moments moments"

[ "$(history | wc -l)" = 4 ] || fail "history has $(history | wc -l) lines"
[ ! -s "$work/stderr.log" ] || fail "the program printed: $(head -n 20 "$work/stderr.log")"
echo "e2e: all checks passed"
