#!/usr/bin/env bash
# The program on Wayland, played from outside: weston's desktop shell with
# its X11 back end inside a display of the test's own, so that xdotool's keys
# and clicks reach weston's seat and every screenshot is weston's output. The
# program runs on Qt's Wayland plugin with WAYLAND_DEBUG=client, whose log
# says which window each dialog names as its parent.
# Usage: e2e_wayland.sh PATH/TO/kvadriks [folder for the screenshots]
set -euo pipefail
program=$1
shots=${2:-}
[ -z "$shots" ] || mkdir -p "$shots"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/display.sh"
source "$(dirname "$0")/weston.sh"
source "$(dirname "$0")/wayland_checks.sh"
work_folder
start_display 1280x1024 "$work"

step "weston"
start_weston "$work"
app=
on_exit 'stop_process "$app"'
# The desktop without the program: what changes against it is the program's.
# The panel's clock is left out.
sleep 1.5
shoot "$work/desktop.ppm"
keep() { [ -z "$shots" ] || convert "$work/$1.ppm" "$shots/wayland-$1.png"; }
# The rectangle (W H X Y) where a picture differs from the bare desktop.
changed() {
  convert "$work/desktop.ppm" "$1" -compose difference -composite -threshold 0 -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}
# The toplevels the program made, from its own requests: id, size, title.
key() { xdotool key --delay 60 "$@"; }
# The shared settled(), keeping the last shot as NAME.ppm among the kept ones.
settled_as() { settled "$work/$1.ppm" && keep "$1"; }

step "title screen"
cp "$program" "$work/kvadriks"
cd "$work"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client ./kvadriks >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
# Screenshots as fast as they come, each with the moments it was taken
# between, for the first seconds; looked at afterwards. The title was on
# screen no longer than from the last shot before it to the first shot
# after it.
: >"$work/title-shots"
t0=$(date +%s%3N)
n=0
while [ $(($(date +%s%3N) - t0)) -lt 7000 ]; do
  before=$(date +%s%3N)
  shoot "$work/t$n.ppm"
  echo "$before $(date +%s%3N) $n" >>"$work/title-shots"
  n=$((n + 1))
done
kill -0 "$app" 2>/dev/null || fail "the program ended at start"
title_from_shots "weston's output"

step "name prompt: refused empty, then a name"
for _ in $(seq 100); do requests | grep -q 'set_title("Ввод имени")' && break; sleep 0.05; done
requests | grep -q 'set_title("Ввод имени")' || fail "no name prompt"
sleep 0.5
shoot "$work/02-name.ppm"; keep 02-name
key Return  # OK with no name
sleep 0.8
shoot "$work/03-refusal.ppm"; keep 03-refusal
key Return  # the box's OK
# weston fades the box out and gives the prompt back its focus: the screen
# is then the one before the box, the prompt's caption active again.
same=
for _ in $(seq 100); do
  shoot "$work/03b-after.ppm"
  same=$(compare -metric AE "$work/02-name.ppm" "$work/03b-after.ppm" null: 2>&1 || true)
  [ "$same" = 0 ] && break
  sleep 0.1
done
[ "$same" = 0 ] || fail "the name prompt did not come back to the front as it was ($same pixels differ)"
xdotool type --delay 60 "tESTER"
key Return
wait_name_line || fail "name line: $(history)"

step "a game"
settled_as 03c-welcome || fail "the screen did not settle after the name prompt"
key F2
sleep 0.5
shoot "$work/04-grid.ppm"; keep 04-grid
read -r gw gh gx gy <<<"$(grid_of "$work/04-grid.ppm")"
echo "grid: ${gw}x$gh at $gx,$gy"
[ "$gw" -ge 295 ] && [ "$gh" -ge 195 ] || fail "the grid is ${gw}x$gh on the screen, not 300x200"
sleep 7  # at most six flashes
xdotool mousemove --sync $((gx + 50)) $((gy + 40 + 50))
sleep 0.3
xdotool click 1
wait_lines 2 || fail "no result line: $(history)"
settled_as 05-result || fail "the screen did not settle after the click"
check_answer "$work/05-result.ppm" $((gx + 85)) $((gy + 85))

step "settings dialog, help window, author card"
key F5
for _ in $(seq 100); do requests | grep -q 'set_title("Параметры игры (настройки игры)")' && break; sleep 0.05; done
sleep 0.5
shoot "$work/06-settings.ppm"; keep 06-settings
key Tab Return  # "Отмена"
settled_as 06b-closed || fail "the screen did not settle after the settings dialog"
key F1
for _ in $(seq 100); do requests | grep -qF 'set_title("Справка по программе "Квадрикс"")' && break; sleep 0.05; done
sleep 0.5
shoot "$work/07-help.ppm"; keep 07-help
key Return
settled_as 07b-closed || fail "the screen did not settle after the help window"
type_card_keys
for _ in $(seq 100); do requests | grep -q 'set_title("Команда Квадрикс")' && break; sleep 0.05; done
sleep 0.5
shoot "$work/08-card.ppm"; keep 08-card
xdotool keydown shift; sleep 0.05; xdotool key Escape; sleep 0.05; xdotool keyup shift
settled_as 08b-closed || fail "the screen did not settle after the card"

step "every dialog belongs to the window it was opened from"
check_dialog_parents

step "closing fade"
key alt+F4  # "Выход"
sleep 0.1
: >"$work/fade-shots"
m=0
while kill -0 "$app" 2>/dev/null && [ $m -lt 60 ]; do
  shoot "$work/f$m.ppm"
  m=$((m + 1))
done
kill -0 "$app" 2>/dev/null && fail "the program did not end after the fade"
wait "$app" || fail "the program ended with status $?"
app=
# The title's pixel at one place, shot after shot: from the picture to the
# desktop through values between the two.
opaque=$(pixel "$work/01-title.ppm" $((tx + 200)) $((ty + 250)))
between=0
for i in $(seq 0 $((m - 1))); do
  box=$(changed "$work/f$i.ppm")
  [ -n "$box" ] && [ "${box%% *}" -gt 1 ] || continue
  read -r w h x y <<<"$box"
  p=$(pixel "$work/f$i.ppm" $((x + 200)) $((y + 250)))
  d=$(pixel "$work/desktop.ppm" $((x + 200)) $((y + 250)))
  [ "$p" != "$opaque" ] && [ "$p" != "$d" ] && between=$((between + 1))
  [ $i = 3 ] && { cp "$work/f$i.ppm" "$work/09-fade.ppm"; keep 09-fade; }
done
echo "fade: $between of $m shots show the title between opaque and gone"
[ "$between" -ge 3 ] || fail "the title did not fade: $between shots between opaque and gone"

step "nothing on stderr"
noise=$(grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$work/stderr.log" || true)
[ -z "$noise" ] || fail "the program printed: $noise"
[ "$(history | wc -l)" = 2 ] || fail "history has $(history | wc -l) lines"
echo "e2e_wayland: all checks passed"
