#!/usr/bin/env bash
# A whole game on GNOME's compositor: mutter as a native Wayland display
# server (headless, one virtual monitor) in a D-Bus session of the test's
# own, the program on Qt's Wayland plugin. The player's keys and clicks go
# through mutter's remote desktop API, the screenshots come from its screen
# cast of the monitor (tests/e2e/mutter.sh). The program's WAYLAND_DEBUG log
# says which window each dialog names as its parent and what mutter said of
# each picture's presentation; every flash edge the program reports must be
# one of those presentations.
# Usage: e2e_mutter.sh PATH/TO/kvadriks [folder for the screenshots]
set -eEuo pipefail
# Whatever ends the test says where.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
here=$(dirname "$0")
source "$here/lib.sh"
# weston.sh for grid_of (the squares' rectangle in a shot: this rig's shots
# are the whole monitor, so their coordinates are the pointer's); mutter.sh,
# read after it, has this rig's shoot and settled.
source "$here/weston.sh"
source "$here/mutter.sh"
source "$here/wayland_checks.sh"
missing=$(mutter_rig_missing || true)
[ -z "$missing" ] || skip "$missing is not installed: no game on mutter (scripts/deps.sh test installs it)"
in_own_bus "$0" "$@"
program=$1
shots=${2:-}
[ -z "$shots" ] || mkdir -p "$shots"
work_folder

step "mutter"
start_mutter "$work" 1280x1024
app=
on_exit 'stop_process "$app"'
keep() { [ -z "$shots" ] || convert "$work/$1" "$shots/mutter-${1%.*}.png"; }
# The rectangle (W H X Y) where a picture differs from the bare desktop.
# Differences within mutter's redrawing of its desktop (alike) are none.
# Usage: changed PICTURE [DESKTOP, the whole monitor's unless given]
changed() {
  convert "${2:-$work/desktop.png}" "$1" -compose difference -composite -threshold 3% -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+' || true  # nothing for a picture cut short
}

# The program's requests (the toplevels it made, their titles and parents).
alive() { kill -0 "$app" 2>/dev/null || fail "the program has ended"; }
# How many windows of this title the program has made so far; waits up to
# 60 s for more than BEFORE of them.
# Usage: titles TITLE / titled TITLE [BEFORE]
titles() { requests | grep -cF "set_title(\"$1\")" || true; }
titled() {
  for _ in $(seq 1200); do [ "$(titles "$1")" -gt "${2:-0}" ] && return 0; alive; sleep 0.05; done
  fail "no new window '$1' in the program's requests"
}
settled_as() { settled "$work/$1" && keep "$1"; }

step "title screen"
cp "$program" "$work/kvadriks"
cd "$work"
# Every picture mutter makes of the monitor while the title comes: its first
# is the bare desktop, which the others are compared with.
start_recording "$work" title
cp "$work/title-0000.png" "$work/desktop.png"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client KVADRIKS_TRACE=1 ./kvadriks >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
titled "Ввод имени"
stop_recording
# mutter fades and scales a window in as it comes: the title stands as
# drawn in the last picture of the first run at its full size.
title_box=
for f in "$work"/title-*.png; do
  box=$(changed "$f")
  read -r w h _ _ <<<"$box"
  if [ "${w:-0}" = 400 ] && [ "${h:-0}" = 300 ]; then
    title_box=$box
    cp "$f" "$work/01-title.png"
  elif [ -n "$title_box" ]; then
    break
  fi
done
[ -n "$title_box" ] || fail "no title screen of 400x300 on mutter's monitor ($(ls "$work"/title-*.png | wc -l) pictures)"
read -r _ _ tx ty <<<"$title_box"
keep 01-title.png
echo "title at $tx,$ty"
# The title's red name on its white band, as drawn (within a step of
# mutter's fading in, should the recorder have missed its last picture).
[[ "$(pixel "$work/01-title.png" $((tx + 120)) $((ty + 60)))" =~ ^F[0-9A-F]0[0-9A-F]0[0-9A-F]$ ]] \
  || fail "the title's name is not red: $(pixel "$work/01-title.png" $((tx + 120)) $((ty + 60)))"

step "name prompt: refused empty, then a name"
settled_as 02-name.png || fail "the screen did not settle under the name prompt"
boxes=$(titles "Квадрикс")
key Return  # OK with no name
titled "Квадрикс" "$boxes"  # the box has the program's name for its title
settled_as 03-refusal.png || fail "the screen did not settle under the refusal"
key Return  # the box's OK
settled_as 03b-prompt-again.png || fail "the screen did not settle after the refusal"
# The box gone, mutter gives the prompt back its focus: the screen is the
# one before the box, the prompt's caption active again.
alike "$work/02-name.png" "$work/03b-prompt-again.png" \
  || fail "the name prompt did not come back to the front as it was ($(compare -fuzz 3% -metric AE "$work/02-name.png" "$work/03b-prompt-again.png" null: 2>&1) pixels differ)"
tell type tESTER
key Return
wait_name_line || fail "name line: $(history)"

step "a game"
settled_as 04-welcome.png || fail "the screen did not settle after the name prompt"
judged() { grep -c '^judged' "$work/stderr.log" || true; }
key F2
sleep 0.5
shoot "$work/05-grid.png"
keep 05-grid.png
read -r gw gh gx gy <<<"$(grid_of "$work/05-grid.png")"
echo "grid: ${gw}x$gh at $gx,$gy"
[ "${gw:-0}" -ge 295 ] && [ "${gh:-0}" -ge 195 ] || fail "the grid is ${gw:-?}x${gh:-?} on the screen, not 300x200"
# A click during the show changes nothing; the first one in the answer judges.
tell move $((gx + 50)) $((gy + 50))
sleep 0.3
for _ in $(seq 240); do
  sleep 0.25
  alive
  tell click
  [ "$(judged)" -gt 0 ] && break
done
[ "$(judged)" -gt 0 ] || fail "the game was never judged"
wait_lines 2 || fail "no result line: $(history)"
settled_as 06-result.png || fail "the screen did not settle after the click"
check_answer "$work/06-result.png" $((gx + 85)) $((gy + 85))
echo "result: ${result%$'\r'}"

step "settings dialog and help window"
key F5
titled "Параметры игры (настройки игры)"
settled_as 07-settings.png || fail "the screen did not settle under the settings dialog"
key Tab Return  # "Отмена"
settled "$work/07b-closed.png" || fail "the screen did not settle after the settings dialog"
key F1
titled 'Справка по программе "Квадрикс"'
settled_as 08-help.png || fail "the screen did not settle under the help window"
key Return
settled "$work/08b-closed.png" || fail "the screen did not settle after the help window"

step "closing fade"
# Only the title's place and a margin are recorded: mutter's own animations
# scale a window that comes or goes, beyond its rectangle.
cx=$((tx > 20 ? tx - 20 : 0)) cy=$((ty > 20 ? ty - 20 : 0))
cw=$((tx - cx + 420)) ch=$((ty - cy + 320))
[ $((cx + cw)) -le 1280 ] || cw=$((1280 - cx))
[ $((cy + ch)) -le 1024 ] || ch=$((1024 - cy))
convert "$work/desktop.png" -crop "${cw}x$ch+$cx+$cy" +repage "$work/fade-desktop.png"
start_recording "$work" fade "${cw}x$ch+$cx+$cy"
# mutter's own keybinding: Alt+F4 closes the focused window, the game's.
key alt+F4
wait_gone "$app" 600 || fail "the program did not end within 60 s of Alt+F4"
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || fail "the program ended with status $status"
sleep 0.5  # mutter's last pictures of the closing windows
stop_recording
# The title's brightness (its rectangle's mean grey), picture after
# picture, from the first picture in which it stands whole where it stood
# (mutter fades and scales a window in as it comes, the title as the game
# window goes): from the picture's to the desktop's through values between.
# The blinking "Программа закрывается..." moves it by well under a step.
mean() { convert "$1" -crop "400x300+$2+$3" -colorspace gray -format '%[fx:mean*255]' info:; }
opaque=$(mean "$work/01-title.png" "$tx" "$ty")
desk=$(mean "$work/desktop.png" "$tx" "$ty")
between=0 pictures=0 whole= last=
for f in "$work"/fade-[0-9]*.png; do
  pictures=$((pictures + 1))
  if [ -z "$whole" ]; then
    [ "$(changed "$f" "$work/fade-desktop.png")" = "400 300 $((tx - cx)) $((ty - cy))" ] || continue
    whole=$f
  fi
  last=$(mean "$f" $((tx - cx)) $((ty - cy)) 2>/dev/null) || continue
  if awk -v m="$last" -v a="$opaque" -v b="$desk" 'BEGIN {
       lo = a < b ? a : b; hi = a < b ? b : a; exit !(m > lo + 2 && m < hi - 2) }'; then
    between=$((between + 1))
    [ "$between" = 5 ] && { cp "$f" "$work/09-fade.png"; keep 09-fade.png; }
  fi
done
echo "fade: $between of $pictures pictures show the title between opaque ($opaque) and gone ($desk)"
[ -n "$whole" ] || fail "the title never stood whole where it stood at the end: no fade to see"
[ "$between" -ge 5 ] || fail "the title did not fade: $between pictures between opaque and gone"
awk -v m="$last" -v b="$desk" 'BEGIN { exit !(m - b < 1 && b - m < 1) }' \
  || fail "the title's place does not end as the desktop ($last against $desk)"

step "every dialog belongs to the window it was opened from"
# (the author card is not opened here)
check_dialog_parents "Параметры игры (настройки игры)" 'Справка по программе "Квадрикс"'

step "every flash edge is a presentation mutter told"
# The observer is mutter's own word as the program received it: each
# wp_presentation_feedback.presented event in the program's WAYLAND_DEBUG
# log, on the clock wp_presentation.clock_id named. Without a capture of the
# monitor's output that is the best word there is on when a picture was
# shown, and it is not the program's: the program only converts it.
grep '^screen ' "$work/stderr.log" | grep -vqx 'screen wayland presented' \
  && fail "the program did not see Wayland with presentation feedback: $(grep '^screen' "$work/stderr.log" | sort -u)"
grep -q '^screen wayland presented$' "$work/stderr.log" || fail "no screen line in the program's trace"
awk '/^square/ && $6 != "presented" { printf "square %d: its time is said to be %s\n", $2, $6; bad = 1 } END { exit bad }' \
  "$work/stderr.log" >&2 || fail "a flash on mutter is not timed by its presentation"
clock=$(sed -nE 's/^\[ *[0-9.]+\] wp_presentation@[0-9]+\.clock_id\(([0-9]+)\)$/\1/p' "$work/stderr.log" | sort -u)
[ -n "$clock" ] && [ "$(echo "$clock" | wc -l)" = 1 ] || fail "no single presentation clock: '$clock'"
# CLOCK_MONOTONIC (1), mutter's, is the program's own; any other is moved
# onto it by the two clocks read side by side, as the program does.
offset=$(/usr/bin/python3 -c "import time,sys; c=int(sys.argv[1]); print(0 if c == time.CLOCK_MONOTONIC else
  (time.clock_gettime_ns(time.CLOCK_MONOTONIC) - time.clock_gettime_ns(c)) / 1e6)" "$clock")
echo "presentation clock $clock (moved by $offset ms)"
sed -nE 's/^\[ *[0-9.]+\] wp_presentation_feedback@[0-9]+\.presented\(([0-9]+), ([0-9]+), ([0-9]+), .*/\1 \2 \3/p' \
  "$work/stderr.log" | awk -v d="$offset" '{ printf "%.6f\n", ($1 * 4294967296 + $2) * 1000 + $3 / 1e6 + d }' \
  | sort -n -u >"$work/presented"
[ -s "$work/presented" ] || fail "mutter told no presentation"
# Edges: the lit picture shown at SHOWN_AT_MS, the dark one LIT_MS later.
result=
status=0
result=$(awk -v m=1 '
  FNR == NR { p[++np] = $1; next }
  /^square/ { n++; idx[n] = $2; on[n] = $5; off[n] = $5 + $4 }
  function nearest(t,    lo, hi, mid) {
    lo = 1; hi = np
    while (hi - lo > 1) { mid = int((lo + hi) / 2); if (p[mid] <= t) lo = mid; else hi = mid }
    return (t - p[lo] < p[hi] - t) ? p[lo] : p[hi]
  }
  function err(t,    q) { q = nearest(t); return t > q ? t - q : q - t }
  END {
    if (n == 0) { print "no flash in the trace"; exit 1 }
    bad = 0; worst = 0; sum = 0
    for (i = 1; i <= n; i++) {
      a = err(on[i]); b = err(off[i])
      printf "square %d: lit at %.3f (%.3f ms from a presentation), dark at %.3f (%.3f ms)\n", idx[i], on[i], a, off[i], b
      if (a > m || b > m) bad++
      if (a > worst) worst = a; if (b > worst) worst = b
      sum += a + b
    }
    printf "edges: %d, off a presentation by %.4f ms on average, %.4f ms at most; %d presentations told\n",
      2 * n, sum / (2 * n), worst, np
    exit bad > 0
  }' "$work/presented" "$work/stderr.log") || status=$?
echo "$result"
[ "$status" = 0 ] || fail "a reported flash edge is no presentation mutter told"

step "nothing else on stderr"
noise=$(grep -vE '^\[ *[0-9]+\.[0-9]+\] |^(screen|square|judged) ' "$work/stderr.log" || true)
[ -z "$noise" ] || fail "the program printed: $noise"
[ "$(history | wc -l)" = 2 ] || fail "history has $(history | wc -l) lines"
echo "e2e_mutter: all checks passed"
