#!/usr/bin/env bash
# The author card's digits from the keymap the Wayland compositor sends: weston
# on its X11 backend inside Xvfb takes the X display's keymap, here one with
# letters on codes 10–19 (where a standard keyboard has its digits), and hands
# it to its clients; the program runs on Qt's Wayland platform and the card's
# sequence is typed into weston's window with xdotool. Whether the card opened
# is read from the program's Wayland requests (WAYLAND_DEBUG), as no X tool
# sees a Wayland window.
# Usage: e2e_keymap_wayland.sh PATH/TO/kvadriks
set -euo pipefail

exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
. "$(dirname "$0")/keymaps.sh"
work_folder
mkdir -m 0700 "$work/runtime"
mkdir "$work/game"
cp "$exe" "$work/game/kvadriks"
start_display 1280x1024 "$work"
# Xvfb goes back to its own keymap when its last client leaves: one stays.
xprop -root -spy >/dev/null 2>&1 &
holder=$!
on_exit 'stop_process "$holder"'
weston= app=
export XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=kvadriks-e2e XDG_CONFIG_HOME=$work

keys() { for k in "$@"; do xdotool key "$k"; sleep 0.04; done; }
shift_k() { xdotool keydown shift; sleep 0.05; xdotool key k; xdotool keyup shift; sleep 0.04; }
# How many windows of this title the program has made so far.
titled() { grep -ac "set_title(\"$1\")" "$work/wayland.log" || true; }
# Waits until the program has made a window of this title the n-th time.
made() {
  local title=$1 n=$2
  for _ in $(seq 100); do
    [ "$(titled "$title")" -ge "$n" ] && return 0
    sleep 0.1
  done
  return 1
}

# The program's windows have the keyboard, given to them after line FROM of
# the log (Qt's keyboard and the program's own hear the same).
lines() { wc -l <"$work/wayland.log"; }
keyboard_since() {
  local from=$1 events
  for _ in $(seq 100); do
    events=$(tail -n +"$from" "$work/wayland.log" | grep -aE 'wl_keyboard@[0-9]+\.(enter|leave)\(' || true)
    [ -n "$events" ] && [[ $(tail -1 <<<"$events") == *.enter\(* ]] && return 0
    sleep 0.1
  done
  return 1
}

# weston's X11 backend compiles its keymap when it starts: each keymap gets a
# compositor and a program of its own.
start() {
  stop_process "$app"; stop_process "$weston"; app= weston=
  weston --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" --width=800 --height=600 --idle-time=0 \
    >"$work/weston.log" 2>&1 &
  weston=$!
  on_exit 'stop_process "$weston"'
  for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start: $(cat "$work/weston.log")"
  local output=
  for _ in $(seq 100); do
    output=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -1 || true)
    [ -n "$output" ] && break
    sleep 0.1
  done
  [ -n "$output" ] || fail "no weston window on the X display: $(tail -5 "$work/weston.log")"
  # weston's keyboard is its window's on the X display.
  xdotool windowfocus --sync "$output"
  xdotool mousemove --window "$output" 400 300
  (cd "$work/game" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec ./kvadriks >"$work/wayland.log" 2>&1) &
  app=$!
  on_exit 'stop_process "$app"'
  made "Ввод имени" 1 || fail "no name prompt: $(tail -5 "$work/wayland.log")"
  keyboard_since "$(grep -an 'set_title("Ввод имени")' "$work/wayland.log" | cut -d: -f1)" \
    || fail "the name prompt does not get the keyboard"
  keys v a d r i k  # a name in the keymap's letters
  local before
  before=$(lines)
  xdotool key Return
  keyboard_since $((before + 1)) || fail "the game window does not get the keyboard after the name prompt"
}

step "letters on codes 10-19: the card's letters are no digits"
load_keymap "$work" "v a d r i k w x y z"
start
shift_k
keys v a d r i k 2 9 0 KP_9 2 0 1 3
made "Команда Квадрикс" 1 || fail "no author card with letters on codes 10-19"

step "letters on codes 10-19 typed where the digits should be: no card"
# f o p o f p e g are on the codes of 2 9 0 9 2 0 1 3 on a standard keyboard.
load_keymap "$work" "e f g h j l m n o p" "v a d r i k"
start
shift_k
keys v a d r i k f o p o f p e g
sleep 1  # many polls of the keyboard
[ "$(titled "Команда Квадрикс")" = 0 ] || fail "letters on codes 10-19 counted as the card's digits"
step "the real digits then still open it"
shift_k
keys v a d r i k 2 9 0 9 2 0 1 3
made "Команда Квадрикс" 1 || fail "no author card after the letters"
echo "PASS"
