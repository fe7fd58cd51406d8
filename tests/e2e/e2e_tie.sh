#!/usr/bin/env bash
# Equal times played from outside: the real program under Xvfb, games
# played one after another, each answered with the last square, until one
# is lost on a square lit exactly as long as the right one, so that the
# history's line names two equal times (short flashes at the pace of the
# field's checks tie often). The program's own account of each game
# (KVADRIKS_TRACE) tells the times after the answer; the screenshot must
# then show every equal square marked (the right one lime, the others
# framed in lime with "=" before their time), the key hints the rule in a
# line of their own, and the history its classic line. A game on the way
# without equal times must show no frame and no such line.
# Usage: e2e_tie.sh PATH/TO/kvadriks [folder for the screenshots]
set -euo pipefail
export LC_ALL=C.UTF-8

exe=$1
shots=${2:-}
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
work_folder
cp "$exe" "$work/kvadriks"
[ -n "$shots" ] && mkdir -p "$shots"
fail_details() {
  [ -s "$work/stderr.log" ] && { echo "the program printed:"; grep -v '^square \|^judged \|^screen ' "$work/stderr.log" | head -n 20; }
}
start_display 1280x1024 "$work"
app=
on_exit 'stop_process "$app"'

# Five squares, the shortest flashes and pauses the settings dialog allows:
# 3 to 5 flashes a game (5 in three games of five), each lit 50 ms and up
# to the check that puts it out, 10 ms later at most.
count=5
printf '[Настройки пользователя программы]\r\nCount=%d\r\nminSek=50\r\ninterv=50\r\n' "$count" \
  | iconv -f utf-8 -t cp1251 >"$work/Программа.ini"
history() { iconv -f cp1251 -t utf-8 "$work/История.txt"; }
history_grew() { [ "$(history | wc -l)" -gt "$lines_before" ]; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left [XY]:/{printf "%s ", $4}'; }
# Pixels of a clear red (the key hints' colour, antialiased letters
# included) in a rectangle of the shot: W H X Y.
reds() {
  convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage txt:- \
    | awk -F'[()]' 'NR > 1 {split($2, c, ","); if (c[1] > 180 && c[2] < 120 && c[3] < 120) n++} END {print n + 0}'
}

# The grid of the field: columns, rows, cell and origin, as the game lays
# it out on its 500 x 450 field.
cols=1
while [ $((cols * cols)) -lt "$count" ]; do cols=$((cols + 1)); done
rows=$(((count + cols - 1) / cols))
cell=$((450 / rows)); [ "$cell" -gt 100 ] && cell=100
x0=$(((500 - cols * cell) / 2)) y0=$(((450 - rows * cell) / 2))
left() { echo $((x0 + ($1 / rows) * cell)); }
top_of() { echo $((y0 + ($1 % rows) * cell)); }

step "start, with the trace of each game"
cd "$work"
KVADRIKS_TRACE=1 ./kvadriks 2>"$work/stderr.log" &
app=$!
prompt=$(window "Ввод имени" 150) || fail "no name prompt"
game=$(window "Квадрикс") || fail "no game window"
xdotool windowfocus --sync "$prompt"
sleep 0.5
xdotool type --delay 40 "Tie"
xdotool key Return
gone "Ввод имени" || fail "name prompt stays"
name_line() { history | tail -n 1 | grep -q '^Tie :> '; }
eventually name_line || fail "no name line: $(history | tail -n 1)"
read -r gx gy <<<"$(origin "$game")"
sleep 0.3
import -window root "$work/welcome.png"
# The field is the first white row below the menu bar.
bar=$(convert "$work/welcome.png" -crop "1x80+$((gx + 2))+$gy" txt:- | awk -F'[,:]' '/#FFFFFF/{print $2; exit}')
[ -n "$bar" ] || fail "field not found"
fx=$gx fy=$((gy + bar))
# The key hints stand at (504, 64), two lines of 22 pixels; the rule is
# their fourth line.
rule_box="296 22 $((fx + 504)) $((fy + 64 + 3 * 22))"

# Where a caption's letters end: the last column of yellow in the caption's
# row of a square, counted from its left edge (the "=" makes an equal
# square's caption longer than the right one's, of the same time).
caption_end() {
  convert "$work/$1.png" -crop "$((cell - 4))x22+$(($2 + 3))+$(($3 + 5))" +repage txt:- \
    | awk -F'[,:()]' 'NR > 1 {if ($4 > 200 && $5 > 200 && $6 < 120 && $1 > m) m = $1} END {print m + 0}'
}
# Checks the shot against the judged game; prints what is wrong, nothing
# when all is as it should be.
wrong() {
  local shot=$1 i l t want rule format=""
  local -a got
  for i in $(seq 0 $((count - 1))); do
    l=$((fx + $(left "$i"))) t=$((fy + $(top_of "$i")))
    format+="%[hex:p{$((l + cell / 2)),$((t + cell / 2))}] %[hex:p{$((l + 1)),$((t + cell / 2))}] "
  done
  format+="%[hex:p{$((fx + 6)),$((fy + 1))}]"
  read -r -a got <<<"$(convert "$work/$shot.png" -format "$format" info:)"
  if [ "$right" = "$clicked" ]; then want=00FF00; else want=FF0000; fi
  [ "${got[$((2 * count))]}" = "$want" ] || { echo "no result banner yet"; return; }
  for i in $(seq 0 $((count - 1))); do
    if [ "$i" = "$right" ]; then want=00FF00; elif [ "$i" = "$clicked" ]; then want=FF0000; else want=0000FF; fi
    [ "${got[$((2 * i))]}" = "$want" ] || { echo "square $i shows ${got[$((2 * i))]}, not $want"; return; }
    if [[ " $equal" == *" $i "* ]]; then
      [ "${got[$((2 * i + 1))]}" = 00FF00 ] || { echo "square $i, lit as long as the right one, has no frame: ${got[$((2 * i + 1))]}"; return; }
      [ "$(caption_end "$shot" $((fx + $(left "$i"))) $((fy + $(top_of "$i"))))" -ge $((right_end + 5)) ] \
        || { echo "square $i, lit as long as the right one, has no sign before its time"; return; }
    else
      [ "${got[$((2 * i + 1))]}" = "$want" ] || { echo "square $i is framed in ${got[$((2 * i + 1))]} with no equal time"; return; }
    fi
  done
  rule=$(reds "$shot" $rule_box)
  if [ -n "$equal" ]; then
    [ "$rule" -gt 30 ] || echo "equal times, and the key hints say no rule ($rule red pixels)"
  else
    [ "$rule" = 0 ] || echo "no equal times, and a line below the key hints ($rule red pixels)"
  fi
}

# Games until one is lost on an equal square, 40 at most: on an idle
# machine about every other game is, on a busy one the times spread and
# fewer are. Each game on the way is checked too, with equal times or
# without.
games=0 ties=0 named=0
while [ "$games" -lt 40 ] && [ "$named" -lt 1 ]; do
  games=$((games + 1))
  judged_before=$(grep -c '^judged ' "$work/stderr.log" || true)
  lines_before=$(history | wc -l)
  xdotool windowfocus --sync "$game"
  xdotool key F2
  # The last square: whenever it ties for the longest, a lower one is
  # right. A press counts only once the flashes are over: press every
  # 0.3 s until the game has judged one.
  pick=$((count - 1))
  xdotool mousemove $((fx + $(left "$pick") + cell / 2)) $((fy + $(top_of "$pick") + cell / 2))
  for _ in $(seq 200); do
    sleep 0.3
    [ "$(grep -c '^judged ' "$work/stderr.log" || true)" -gt "$judged_before" ] && break
    xdotool click 1
  done
  [ "$(grep -c '^judged ' "$work/stderr.log" || true)" -gt "$judged_before" ] || fail "game $games was never judged"

  # This game's flashes: the lines after the last judging.
  trace=$(awk -v n="$judged_before" '/^judged /{j++; next} j == n && /^square /' "$work/stderr.log")
  read -r _ squares right clicked <<<"$(grep '^judged ' "$work/stderr.log" | sed -n "$((judged_before + 1))p")"
  [ "$squares" = "$count" ] || fail "game $games judged $squares squares"
  longest=$(awk '{if ($3 > m) m = $3} END {print m + 0}' <<<"$trace")
  equal=$(awk -v m="$longest" -v r="$right" '$3 == m && $2 != r {print $2}' <<<"$trace" | sort -n | tr '\n' ' ')
  echo "game $games: times $(awk '{printf "%s:%s ", $2, $3}' <<<"$trace")| right $right, pressed $clicked, equal to it: ${equal:-none}"

  # The history's line, as ever: the equal times show in it as equal.
  eventually history_grew || fail "game $games: no result line: $(history | tail -n 1)"
  line=$(history | tail -n 1 | tr -d '\r')
  if [ "$right" = "$clicked" ]; then
    [ "$line" = "   Победа!" ] || fail "game $games: won, and the history says: $line"
  else
    right_ms=$(awk -v r="$right" '$2 == r {print $3}' <<<"$trace")
    clicked_ms=$(awk -v c="$clicked" '$2 == c {print $3}' <<<"$trace")
    [ "$line" = "   Поражение! Правильный ответ $right ($right_ms мс), а не $clicked (${clicked_ms:-0} мс)!" ] \
      || fail "game $games: the history says: $line"
  fi

  # The screen, once it shows the judged field and its banner (later on a
  # busy machine; 10 s at most).
  shot=game$games problem=
  for _ in $(seq 50); do
    import -window root "$work/$shot.png"
    right_end=$(caption_end "$shot" $((fx + $(left "$right"))) $((fy + $(top_of "$right"))))
    problem=$(wrong "$shot")
    [ -z "$problem" ] && break
    sleep 0.2
  done
  [ -z "$problem" ] || fail "game $games: $problem ($shot.png)"
  if [ -n "$equal" ]; then
    ties=$((ties + 1))
    [[ " $equal" == *" $clicked "* ]] && named=$((named + 1))
    [ -z "$shots" ] || cp "$work/$shot.png" "$shots/equal-times.png"
  else
    [ -z "$shots" ] || cp "$work/$shot.png" "$shots/no-equal-times.png"
  fi
done
[ "$named" -ge 1 ] || fail "no game of $games was lost on an equal square ($ties had equal times)"

xdotool windowfocus --sync "$game"
xdotool key alt+F4
wait_gone "$app" 100 || true
echo "equal times: $ties of $games games had them, each marked on the field and explained, the last lost on one; the others marked nothing"
