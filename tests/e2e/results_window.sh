#!/usr/bin/env bash
# The record's window in the real program under Xvfb: a history of a few
# weeks of games beside the program, a game played, then "Мои результаты..."
# (F3) from the menu. The window shows the player who just played, with
# the game just played counted, and both plots; the history keeps every
# byte while it is open; Escape gives the game back. Its screenshot is the
# README's.
# Usage: results_window.sh PATH/TO/kvadriks [folder for the screenshot]
set -euo pipefail
export LC_ALL=C.UTF-8

exe=$1
shots=${2:-}
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
work_folder
cp "$exe" "$work/kvadriks"
[ -n "$shots" ] && mkdir -p "$shots"
start_display 1280x1024 "$work"
app=
on_exit 'stop_process "$app"'

# Three weeks of Тестер up to yesterday (Count 6, the second week 9,
# winning more and missing by less as the days go), a guest on one day, and
# a line the game never writes. The same games every time: bash's
# generator, seeded; the days end yesterday, so that this week and the last
# have games and the progress runs up to today's.
{
  RANDOM=7
  for day in $(seq 1 21); do
    printf 'Тестер :> %s 19:%02d:00\r\n' "$(date -d "$((22 - day)) days ago" +%d.%m.%Y)" "$((day % 60))"
    [ "$day" = 8 ] && printf '   Параметры: Count = 9; minSek = 300; interv = 300\r\n'
    [ "$day" = 15 ] && printf '   Параметры: Count = 6; minSek = 300; interv = 300\r\n'
    for _ in $(seq 1 $((8 + day % 5))); do
      if [ $((RANDOM % 100)) -lt $((15 + day * 2)) ]; then
        printf '   Победа!\r\n'
      else
        printf '   Поражение! Правильный ответ 2 (%d мс), а не 4 (%d мс)!\r\n' $((330 + 50 - day * 2 + RANDOM % 9)) 330
      fi
    done
    if [ "$day" = 10 ]; then
      printf 'Гость :> %s 21:00:00\r\n   Победа!\r\n   Поражение! Правильный ответ 1 (350 мс), а не -1 (0 мс)!\r\n' \
        "$(date -d '12 days ago' +%d.%m.%Y)"
      printf 'строка, которой игра не пишет\r\n'
    fi
  done
} | iconv -f utf-8 -t cp1251 >"$work/История.txt"
history() { iconv -f cp1251 -t utf-8 "$work/История.txt"; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left [XY]:/{printf "%s ", $4}'; }
size() { xwininfo -id "$1" | awk '/^ *(Width|Height):/{printf "%s ", $2}'; }

step "a game, as Тестер"
cd "$work"
./kvadriks &
app=$!
prompt=$(window "Ввод имени" 150) || fail "no name prompt"
game=$(window "Квадрикс") || fail "no game window"
# Keys of their own for the name's letters (see e2e.sh).
free_keys=($(xmodmap -pke | awk '$1 == "keycode" && NF == 3 {print $2}' | head -n 4))
letters=("Cyrillic_te Cyrillic_TE" "Cyrillic_ie Cyrillic_IE" "Cyrillic_es Cyrillic_ES" "Cyrillic_er Cyrillic_ER")
for i in 0 1 2 3; do xmodmap -e "keycode ${free_keys[$i]} = ${letters[$i]}"; done
xdotool windowfocus --sync "$prompt"
sleep 0.5
xdotool type --delay 40 "тЕСТЕР"
xdotool key Return
gone "Ввод имени" || fail "name prompt stays"
# The prompt's window goes before its line is written, and on a busy
# machine the line lands a while later.
name_line() { history | tail -n 1 | grep -q '^Тестер :> '; }
eventually name_line || fail "no name line: $(history | tail -n 1)"
read -r gx gy <<<"$(origin "$game")"
xdotool windowfocus --sync "$game"
xdotool key F2
# Six squares, as the settings file is made afresh with Count 6 (and the
# history's last settings line says 6 too); the first one's centre is
# (150, 175) below the menu bar, whose height the field's first white row tells.
sleep 0.3
import -window root "$work/grid.png"
top=$(convert "$work/grid.png" -crop "1x80+$((gx + 2))+$gy" txt:- | awk -F'[,:]' '/#FFFFFF/{print $2; exit}')
[ -n "$top" ] || fail "field not found"
lines=$(history | wc -l)
# A press counts only once the flashes are over: press once a second until
# the game's line is there, however long a busy machine makes the show.
xdotool mousemove $((gx + 150)) $((gy + top + 175))
for _ in $(seq 120); do
  sleep 1
  [ "$(history | wc -l)" -gt "$lines" ] && break
  xdotool click 1
done
played=$(history | tail -n 1)
case "$played" in
  $'   Победа!\r') won=1 ;;
  $'   Поражение! '*) won=0 ;;
  *) fail "no result line after the game: $played" ;;
esac

step "the record's window from the menu"
before=$(md5sum <"$work/История.txt")
xdotool windowfocus --sync "$game"
xdotool key F3
results=$(window "Мои результаты") || fail "no results window"
sleep 0.5
read -r rx ry <<<"$(origin "$results")"
read -r rw rh <<<"$(size "$results")"
import -window root -crop "${rw}x${rh}+${rx}+${ry}" +repage "$work/results.png"
[ -z "$shots" ] || cp "$work/results.png" "$shots/results.png"
[ "$(md5sum <"$work/История.txt")" = "$before" ] || fail "the history changed while the window read it"
# The plots hold their marks: the game's blue points and red chance line,
# the green line of the last 50 games over the days, and the fuchsia bars
# of the margins.
marks() {
  local colours count
  colours=$(convert "$1" -format %c histogram:info:- )
  for c in '#0000FF' '#FF0000' '#008000' '#FF00FF'; do
    count=$(awk -v c="$c" 'index($0, c) {gsub(":", "", $1); n += $1} END {print n + 0}' <<<"$colours")
    [ "$count" -gt 20 ] || fail "no $c in $1 (a plot is empty)"
  done
}
marks "$work/results.png"

step "the rows by Count"
# The player's list has the focus; the rows' list is the next, and Down
# moves it on: by run, then by Count.
xdotool key Tab Down Down
sleep 0.5
import -window root -crop "${rw}x${rh}+${rx}+${ry}" +repage "$work/results-count.png"
[ -z "$shots" ] || cp "$work/results-count.png" "$shots/results-count.png"
marks "$work/results-count.png"
[ "$(md5sum <"$work/results.png")" != "$(md5sum <"$work/results-count.png")" ] || fail "the view by Count looks as the view by day"
# The day just played is today's row: what --results says of it, the window
# counts too (the last line of the report for Тестер is today's).
today=$(date +%d.%m.%Y)
row=$(./kvadriks --results --player Тестер | tail -n 1)
echo "$row" | grep -qE "^  $today +1 +$won " || fail "--results does not show the game just played: $row"
xdotool key Escape
gone "Мои результаты" || fail "Escape left the results window open"
[ "$(md5sum <"$work/История.txt")" = "$before" ] || fail "the history changed when the window closed"
xdotool windowfocus --sync "$game"
xdotool key alt+F4
wait_gone "$app" 100 || true
echo "results window: opened by F3 after a game, its plots drawn by day and by Count, the history untouched"
