#!/usr/bin/env bash
# The real program under Xvfb started with its standard streams closed, as
# some launchers start it, and without XDG_RUNTIME_DIR (as after su), so
# that Qt warns on standard error at once: the name prompt comes and takes
# the name, the game window answers its keys, and the program ends when its
# window closes and on SIGTERM. Text meant for a closed standard error must
# not reach whatever took its number (the display connection).
# Usage: closed_streams.sh PATH/TO/kvadriks
set -euo pipefail
export LC_ALL=C.UTF-8

exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
work_folder
cp "$exe" "$work/kvadriks"
start_display 1280x1024 "$work"
app=
on_exit 'stop_process "$app" KILL'
cd "$work"
history() { iconv -f cp1251 -t utf-8 "$work/История.txt"; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left [XY]:/{printf "%s ", $4}'; }
names() { [ "$(history | grep -c '^Tester :> ')" = "$1" ]; }
# Waits up to 30 s for the program to end; its status in ended.
ended=
wait_end() {
  wait_gone "$app" || return 1
  ended=0
  wait "$app" || ended=$?
  app=
}

# Usage: play WHICH STREAMS... (the numbers of the streams to close)
play() {
  local which=$1 fd
  shift
  step "$which closed"
  (
    unset XDG_RUNTIME_DIR
    for fd in "$@"; do eval "exec $fd>&-"; done
    exec ./kvadriks
  ) &
  app=$!
  local prompt help hx hy
  prompt=$(window "Ввод имени" 300) || fail "$which closed: no name prompt"
  for fd in "$@"; do
    [ "$(readlink "/proc/$app/fd/$fd")" = /dev/null ] || fail "$which closed: stream $fd is $(readlink "/proc/$app/fd/$fd")"
  done
  game=$(window "Квадрикс") || fail "$which closed: no game window"
  xdotool windowfocus --sync "$prompt"
  sleep 0.3
  xdotool type --delay 40 "Tester"
  xdotool key Return
  gone "Ввод имени" || fail "$which closed: the name prompt stays"
  eventually names "$runs" || fail "$which closed: no name line: $(history | tail -n 1)"
  xdotool windowfocus --sync "$game"
  xdotool key F1
  help=$(window 'Справка по программе "Квадрикс"' 300) || fail "$which closed: F1 shows no help"
  read -r hx hy <<<"$(origin "$help")"
  sleep 0.2
  xdotool mousemove $((hx + 48)) $((hy + 380)) click 1  # its button
  gone 'Справка по программе "Квадрикс"' || fail "$which closed: the help's button leaves it open"
}

runs=1
play "standard error" 2
xdotool windowfocus --sync "$game"
xdotool key alt+F4
wait_end || fail "standard error closed: the program did not end within 30 s of closing its window"
[ "$ended" = 0 ] || fail "standard error closed: the program ended with $ended"

runs=2
play "every standard stream" 0 1 2
kill -TERM "$app"
wait_end || fail "every standard stream closed: the program did not end within 30 s of SIGTERM"
[ "$ended" = 143 ] || fail "every standard stream closed: SIGTERM ended the program with $ended"
[ "$(history | grep -vc '^Tester :> ')" = 0 ] || fail "the history holds more than the name lines: $(history)"
echo "closed streams: the name prompt, the game's keys, the end by its window and by SIGTERM"
