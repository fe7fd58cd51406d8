#!/usr/bin/env bash
# The program natively on Wayland under KWin, played from outside: KWin's
# virtual back end on a session bus of the test's own (kwin.sh), keys and
# clicks through its fake input protocol (fakeinput), every screenshot
# through its D-Bus screenshot service. The program runs on Qt's Wayland
# plugin with WAYLAND_DEBUG=client, whose log says which window each dialog
# names as its parent, and with KVADRIKS_TRACE=1, which prints the game's
# times. KWin 5.27 offers no presentation feedback (wp_presentation): every
# flash must be timed by its sending, and the answer must mark those times.
# Skipped (77) where KWin or a tool it needs is missing.
# Usage: e2e_kwin.sh PATH/TO/kvadriks PATH/TO/fakeinput|none [folder for the screenshots]
set -euo pipefail
program=$1
fakeinput=$2
shots=${3:-}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/kwin.sh"
source "$(dirname "$0")/wayland_checks.sh"
missing=$(kwin_missing "$fakeinput")
[ -z "$missing" ] || skip "$missing: the game under KWin is not tested"
# KWin serves a session bus: one of the test's own, which ends with it.
if [ -z "${KVADRIKS_KWIN_BUS:-}" ]; then
  exec env KVADRIKS_KWIN_BUS=1 dbus-run-session -- "$0" "$@"
fi
[ -z "$shots" ] || mkdir -p "$shots"
work_folder
play() { hands "$@" || fail "the orders $* did not reach KWin"; }

step "KWin"
start_kwin "$work" 1280 1024
start_hands "$fakeinput"
app=
on_exit 'stop_process "$app"'
# The seat has its pointer, away from where the windows come.
play "move 5 5"
# What KWin offers, by another client: KWin 5.27 has no presentation
# feedback, and then every flash is timed by its sending; a KWin that has it
# must have every flash timed by its presentation.
wayland-info >"$work/globals" 2>&1 || fail "wayland-info: $(cat "$work/globals")"
if grep -q "'wp_presentation'" "$work/globals"; then
  timed=presented
else
  timed=sent
fi
echo "KWin $("$work/kwin_wayland" --version 2>/dev/null | awk '{print $2}'): flashes timed $timed"
# The desktop without the program: what changes against it is the program's.
shoot "$work/desktop.ppm"
keep() { [ -z "$shots" ] || convert "$work/$1.ppm" "$shots/kwin-$1.png"; }
# The rectangle (W H X Y) where a picture differs from the bare desktop.
changed() {
  convert "$work/desktop.ppm" "$1" -compose difference -composite -threshold 0 -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}
# The toplevels the program made, from its own requests: id, size, title.
settled_as() { settled "$work/$1.ppm" && keep "$1"; }
# Waits until the program has named COUNT windows (1 unless told) so.
# Usage: await_title TITLE [COUNT]
titled() { requests | grep -cF "set_title(\"$1\")" || true; }
await_title() {
  for _ in $(seq 200); do [ "$(titled "$1")" -ge "${2:-1}" ] && return 0; sleep 0.05; done
  fail "no window \"$1\""
}

step "title screen"
cp "$program" "$work/kvadriks"
cd "$work"
# Told nothing, with WAYLAND_DISPLAY set and no X display, the program runs
# on Wayland.
env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE WAYLAND_DEBUG=client KVADRIKS_TRACE=1 ./kvadriks \
  >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
# Screenshots as fast as they come for the first seconds, each with the
# moments it was taken between. The title was on screen no longer than from
# the last shot before it to the first shot after it.
"$kwin_dir/kwin_shot.py" --burst "$work/t" 7000 >"$work/title-shots" || fail "no screenshots of the title"
kill -0 "$app" 2>/dev/null || fail "the program ended at start"
title_from_shots "KWin's screen"

step "name prompt: refused empty, then a name"
await_title "Ввод имени"
settled_as 02-name || fail "the screen did not settle with the name prompt"
boxes=$(titled "Квадрикс")
play "key Return"  # OK with no name
await_title "Квадрикс" $((boxes + 1))
settled_as 03-refusal || fail "the screen did not settle with the refusal"
play "key Return"  # the box's OK
# The box goes and the prompt has its focus back: the screen is the one
# before the box.
same=
for _ in $(seq 100); do
  shoot "$work/03b-after.ppm"
  same=$(compare -metric AE "$work/02-name.ppm" "$work/03b-after.ppm" null: 2>&1 || true)
  [ "$same" = 0 ] && break
  sleep 0.1
done
[ "$same" = 0 ] || fail "the name prompt did not come back as it was ($same pixels differ)"
play "type tESTER" "key Return"
wait_name_line || fail "name line: $(history)"

step "a game"
settled_as 03c-welcome || fail "the screen did not settle after the name prompt"
play "key F2"
sleep 0.5
shoot "$work/04-grid.ppm"; keep 04-grid
# The six squares (the default count) fill the field of 300x200, each 99
# pixels wide with a line of the field between them: blue, and magenta
# where one is lit.
read -r gw gh gx gy <<<"$(convert "$work/04-grid.ppm" -fuzz 0 -fill black -opaque '#FFFFFF' \
  -fill white -opaque '#0000FF' -opaque '#FF00FF' -fill black +opaque '#FFFFFF' \
  -trim -format '%w %h %X %Y' info: | tr -d '+')"
echo "grid: ${gw}x$gh at $gx,$gy"
[ "$gw" = 299 ] && [ "$gh" = 199 ] || fail "the grid is ${gw}x$gh on the screen, not 299x199"
# A click during the show changes nothing; the first one in the answer
# judges. Square 0 is the top left one.
play "move $((gx + 50)) $((gy + 50))"
judged() { grep -c '^judged' "$work/stderr.log" || true; }
for _ in $(seq 120); do
  sleep 0.25
  kill -0 "$app" 2>/dev/null || fail "the program ended during the game"
  play "click"
  [ "$(judged)" -gt 0 ] && break
done
[ "$(judged)" -gt 0 ] || fail "the game was never judged"
wait_lines 2 || fail "no result line: $(history)"
settled_as 05-result || fail "the screen did not settle after the click"
check_answer "$work/05-result.ppm" $((gx + 85)) $((gy + 85))

step "every flash timed $timed"
grep -E '^(screen|square|judged) ' "$work/stderr.log"
grep -q '^square ' "$work/stderr.log" || fail "the program reported no flash"
# Without presentation feedback no time may say it is presented, nor the
# server's: all the program knows is when it sent each picture.
awk -v timed="$timed" '/^square/ && $6 != timed { printf "square %d: its time is said to be %s\n", $2, $6; bad = 1 } END { exit bad }' \
  "$work/stderr.log" >&2 || fail "a flash under KWin is not said to be timed $timed"
[ "$(grep '^screen ' "$work/stderr.log" | sort -u)" = "screen wayland $timed" ] \
  || fail "the program did not see Wayland with flashes timed $timed: $(grep '^screen' "$work/stderr.log" | sort -u)"
# The answer marks every time only sent with a "~" before its number. Each
# caption is yellow, at 3,5 in its square; its glyphs stand apart, so the
# first run of columns with ink is its first glyph. A digit spans the
# caption's whole height, the mark less than half of it. The squares that
# did not flash say "0" with no mark, as every time that is more than sent.
# A square lit exactly as long as the right one says "=" first: the mark,
# where there is one, is its second glyph.
flashed=$(awk '/^square/ { printf "%s ", $2 }' "$work/stderr.log")
equal=$(awk '/^square/ { ms[$2] = $3 } /^judged/ { right = $3 }
  END { for (i in ms) if (i != right && ms[i] > 0 && ms[i] == ms[right]) printf "%s ", i }' "$work/stderr.log")
for i in 0 1 2 3 4 5; do
  sx=$((gx + i / 2 * 100)) sy=$((gy + i % 2 * 100))
  skip=0
  [[ " $equal" = *" $i "* ]] && skip=1
  first=$(convert "$work/05-result.ppm" -crop "94x40+$((sx + 1))+$((sy + 1))" +repage -depth 8 txt:- | awk -v skip="$skip" '
    NR == 1 { next }
    {
      split($1, xy, /[,:]/); x = xy[1] + 0; y = xy[2] + 0
      s = $2; gsub(/[()]/, "", s); split(s, c, ",")
      # Yellow ink on blue, red or lime: red and green both bright.
      if (c[1] >= 160 && c[2] >= 160) { ink[x] = 1; if (!(x in top) || y < top[x]) top[x] = y; if (y > bottom[x]) bottom[x] = y
        if (!any || y < t) t = y; if (!any || y > b) b = y; any = 1 }
    }
    END {
      if (!any) { print "none"; exit }
      for (x = 0; x < 94 && !(x in ink); x++);
      for (; skip > 0; skip--) {
        for (; x < 94 && (x in ink); x++);
        for (; x < 94 && !(x in ink); x++);
      }
      ft = top[x]; fb = bottom[x]
      for (; x < 94 && (x in ink); x++) { if (top[x] < ft) ft = top[x]; if (bottom[x] > fb) fb = bottom[x] }
      print ((fb - ft + 1) * 2 < (b - t + 1) ? "mark" : "digit"), fb - ft + 1, b - t + 1
    }')
  echo "square $i: caption begins with a ${first}$([ "$skip" = 1 ] && echo ' after its "="')"
  if [[ " $flashed" = *" $i "* ]] && [ "$timed" = sent ]; then
    [ "${first%% *}" = mark ] || fail "square $i's time was only sent, but its caption has no mark ($first)"
  else
    [ "${first%% *}" = digit ] || fail "square $i's caption has a mark, but its time is not only sent ($first)"
  fi
done

step "settings dialog, help window, author card"
play "key F5"
await_title "Параметры игры (настройки игры)"
settled_as 06-settings || fail "the screen did not settle with the settings dialog"
play "key Tab Return"  # "Отмена"
settled_as 06b-closed || fail "the screen did not settle after the settings dialog"
play "key F1"
await_title 'Справка по программе "Квадрикс"'
settled_as 07-help || fail "the screen did not settle with the help window"
play "key Return"
settled_as 07b-closed || fail "the screen did not settle after the help window"
play "key shift+k" "type vadrik29092013"
await_title "Команда Квадрикс"
settled_as 08-card || fail "the screen did not settle with the card"
play "key shift+Escape"
settled_as 08b-closed || fail "the screen did not settle after the card"

step "every dialog belongs to the window it was opened from"
check_dialog_parents

step "closing fade"
play "key alt+F4"  # KWin closes the game window: "Выход"
# Shots as fast as they come until the program has ended (or 20 s).
"$kwin_dir/kwin_shot.py" --burst "$work/f" 20000 --pid "$app" >"$work/fade-shots" || fail "no screenshots of the fade"
kill -0 "$app" 2>/dev/null && fail "the program did not end within 20 s of its window's closing"
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || fail "the program ended with status $status"
m=$(wc -l <"$work/fade-shots")
# The title's pixel at one place, shot after shot: from the picture to the
# desktop through values between the two. KWin animates nothing here
# (kwin.sh), so what fades is the program's own.
opaque=$(pixel "$work/01-title.ppm" $((tx + 200)) $((ty + 250)))
between=0
shown=
while read -r _ _ i; do
  [ "$i" != "$shown" ] || continue  # the same picture as the shot before
  shown=$i
  box=$(changed "$work/f$i.ppm")
  [ -n "$box" ] && [ "${box%% *}" -gt 1 ] || continue
  read -r w h x y <<<"$box"
  [ "$w" = 400 ] && [ "$h" = 300 ] || continue
  p=$(pixel "$work/f$i.ppm" $((x + 200)) $((y + 250)))
  d=$(pixel "$work/desktop.ppm" $((x + 200)) $((y + 250)))
  if [ "$p" != "$opaque" ] && [ "$p" != "$d" ]; then
    between=$((between + 1))
    [ "$between" = 3 ] && { cp "$work/f$i.ppm" "$work/09-fade.ppm"; keep 09-fade; }
  fi
done <"$work/fade-shots"
echo "fade: $between of $m shots show the title between opaque and gone, each another picture"
[ "$between" -ge 3 ] || fail "the title did not fade: $between shots between opaque and gone"

step "nothing else on stderr"
noise=$(grep -vE '^\[ *[0-9]+\.[0-9]+\] |^(screen|square|judged) ' "$work/stderr.log" || true)
[ -z "$noise" ] || fail "the program printed: $noise"
[ "$(history | wc -l)" = 2 ] || fail "history has $(history | wc -l) lines"
echo "e2e_kwin: all checks passed"
