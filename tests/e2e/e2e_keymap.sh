#!/usr/bin/env bash
# The author card's digits come from the keymap in force, not from the key
# codes of a standard keyboard: under Xvfb, keymaps of the kind a virtual
# keyboard loads (letters on codes 10–19, where a standard keyboard has its
# digits) are put into the display while the program runs, and the card's
# sequence is typed with xdotool, which finds each key by what the keymap puts
# on it.
# Usage: e2e_keymap.sh PATH/TO/kvadriks
set -euo pipefail

exe=$1
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
. "$(dirname "$0")/keymaps.sh"
work_folder
cp "$exe" "$work/kvadriks"
start_display 1280x1024 "$work"
app=
on_exit 'stop_process "$app"'

keys() { for k in "$@"; do xdotool key "$k"; sleep 0.04; done; }
shift_k() { xdotool keydown shift; sleep 0.05; xdotool key k; xdotool keyup shift; sleep 0.04; }
step "the program, with the standard keymap"
cd "$work"
./kvadriks &
app=$!
prompt=$(window "Ввод имени" 100) || fail "no name prompt"
game=$(window "Квадрикс") || fail "no game window"
xdotool windowfocus --sync "$prompt"
sleep 0.3
# The first keys: the program reads the standard keymap now, and has to see
# the changes that follow.
xdotool type --delay 40 "Tester"
xdotool key Return
gone "Ввод имени" || fail "name prompt stays"

step "letters on codes 10-19: the card's letters are no digits"
# v a d r i k on codes 10 … 15: counted by their codes they would be 1 … 6,
# and the sequence's letters would never come.
load_keymap "$work" "v a d r i k w x y z"
sleep 0.3  # the program hears of the new keymap before the first key
xdotool windowfocus --sync "$game"
sleep 0.2
shift_k
keys v a d r i k 2 9 0 KP_9 2 0 1 3
card=$(window "Команда Квадрикс" 30) || fail "no author card with letters on codes 10-19"
xdotool windowfocus --sync "$card"
sleep 0.2
xdotool keydown shift; xdotool key Escape; xdotool keyup shift  # Shift+Esc closes the card
gone "Команда Квадрикс" || fail "card stays"

step "letters on codes 10-19 typed where the digits should be: no card"
# e f g h j l m n o p on codes 10 … 19: f o p o f p e g are the codes of
# 2 9 0 9 2 0 1 3 on a standard keyboard. The card's letters are elsewhere.
load_keymap "$work" "e f g h j l m n o p" "v a d r i k"
sleep 0.3
xdotool windowfocus --sync "$game"
sleep 0.2
shift_k
keys v a d r i k f o p o f p e g
sleep 1  # many polls of the keyboard
! window "Команда Квадрикс" 10 >/dev/null || fail "letters on codes 10-19 counted as the card's digits"
step "the real digits then still open it"
shift_k
keys v a d r i k 2 9 0 9 2 0 1 3
window "Команда Квадрикс" 30 >/dev/null || fail "no author card after the letters"
echo "PASS"
