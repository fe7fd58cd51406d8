#!/usr/bin/env bash
# The real program installed where a player may not write, run as an
# ordinary user under Xvfb: its files go to the user's data folder, copied
# once from beside the program, and when nothing can be written it says so.
# A logout while the name prompt stands ends it in order, with no line for
# a run nobody played; one while another user holds its folder ends it
# within seconds, the name line kept.
# Usage: e2e_files.sh PATH/TO/kvadriks [--installed]
# With --installed the program is played where it is (an installed copy in a
# folder of root's); otherwise a copy of it is put in such a folder.
set -euo pipefail

exe=$1
installed=${2:-}
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
work_folder 755
start_display 1280x800 "$work"
app=
on_exit 'stop_process "$app"'

cp1251() { printf "$1" | iconv -f utf-8 -t cp1251; }
bytes() { od -An -tx1 "$1"; }
as_player() { exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$1" QT_QPA_PLATFORM=xcb "${@:2}"; }

# Installed by root: the program and the files of an earlier portable copy.
mkdir "$work/home"
chown nobody "$work/home"
if [ "$installed" = --installed ]; then
  inst=$(dirname "$(readlink -f "$exe")")
  program=$inst/$(basename "$exe")
  [ ! -e "$inst/Программа.ini" ] && [ ! -e "$inst/История.txt" ] || fail "files of a player beside the installed program"
  on_exit 'rm -f "$inst/Программа.ini" "$inst/История.txt"'
else
  inst=$work/inst
  mkdir "$inst"
  program=$inst/kvadriks
  cp "$exe" "$program"
fi
[ "$(stat -c %U "$inst")" = root ] || fail "the program's folder is not root's"
cp1251 '[Настройки пользователя программы]\r\nCount=9\r\nminSek=300\r\ninterv=300\r\n' >"$inst/Программа.ini"
cp1251 'Старый :> 01.01.2026 10:00:00\r\n' >"$inst/История.txt"
settings_before=$(bytes "$inst/Программа.ini")
history_before=$(bytes "$inst/История.txt")
data="$work/home/.local/share/kvadriks"

step "installed copy: the files move to the player's folder"
as_player "$work/home" "$program" &
app=$!
prompt=$(window "Ввод имени" 100) || fail "no name prompt"
# Every window says whose it is: the class the menu entry names, and the icon.
for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
  props=$(xprop -id "$id" WM_CLASS _NET_WM_ICON 2>/dev/null | head -c 300 || true)
  [ -n "$props" ] || continue  # gone meanwhile
  grep -q 'WM_CLASS(STRING) = "kvadriks", "kvadriks"' <<<"$props" || fail "window $id: $props"
  grep -q '_NET_WM_ICON(CARDINAL)' <<<"$props" || fail "window $id has no icon"
done
xdotool windowfocus --sync "$prompt" 2>/dev/null || true
xdotool type --delay 40 "тЕСТЕР"
xdotool key Return
for _ in $(seq 50); do
  [ "$(grep -c . "$data/История.txt" 2>/dev/null || echo 0)" = 2 ] && break
  sleep 0.1
done
kill "$app"; wait "$app" 2>/dev/null || true; app=
[ "$(bytes "$data/Программа.ini")" = "$settings_before" ] || fail "settings not copied as they were"
name_line=$(iconv -f cp1251 -t utf-8 "$data/История.txt" | sed -n 2p)
# What the name itself became is the main test's business; here the line must be there.
[[ $name_line =~ ^.+\ :\>\ [0-9]{2}\.[0-9]{2}\.[0-9]{4} ]] || fail "no name line in the player's history: $name_line"
[ "$(head -c "$(stat -c %s "$inst/История.txt")" "$data/История.txt" | od -An -tx1)" = "$history_before" ] ||
  fail "the old history was not carried over"
[ "$(bytes "$inst/Программа.ini")" = "$settings_before" ] || fail "the original settings changed"
[ "$(bytes "$inst/История.txt")" = "$history_before" ] || fail "the original history changed"

step "a logout at the name prompt: the program ends in order, and no run is written for nobody"
mkdir "$work/home2"
chown nobody "$work/home2"
as_player "$work/home2" "$program" &
app=$!
window "Ввод имени" 100 >/dev/null || fail "no name prompt"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=
[ "$status" = 143 ] || fail "the program ended with status $status after SIGTERM"
[ "$(bytes "$work/home2/.local/share/kvadriks/История.txt")" = "$history_before" ] ||
  fail "the history changed: $(iconv -f cp1251 -t utf-8 "$work/home2/.local/share/kvadriks/История.txt")"

step "another user holds the player's data folder: the program still ends soon after a logout, and keeps the name line"
# A data folder as older copies made it, which any local user may open and lock.
mkdir -p "$work/home3/.local/share/kvadriks"
chown -R nobody "$work/home3"
chmod 755 "$work/home3" "$work/home3/.local" "$work/home3/.local/share" "$work/home3/.local/share/kvadriks"
# Its own process group, so that the sleep under flock goes with it.
setsid setpriv --reuid=4242 --regid=4242 --clear-groups flock "$work/home3/.local/share/kvadriks" sleep 600 \
  </dev/null >/dev/null 2>&1 &
holder=$!
on_exit 'stop_group "$holder"'
as_player "$work/home3" "$program" &
app=$!
prompt=$(window "Ввод имени" 100) || fail "no name prompt"
xdotool windowfocus --sync "$prompt" 2>/dev/null || true
xdotool type --delay 40 "Держатель"
xdotool key Return
gone "Ввод имени" 100 || fail "the name prompt stayed"
kill -TERM "$app"
wait_gone "$app" || fail "the program still ran 30 s after SIGTERM while another user held its folder"
status=0
wait "$app" || status=$?
app=
[ "$status" = 143 ] || fail "the program ended with status $status after SIGTERM"
stop_group "$holder"
holder=
iconv -f cp1251 -t utf-8 "$work/home3/.local/share/kvadriks/История.txt" | grep -q '^Держатель :> ' ||
  fail "the name line was lost: $(iconv -f cp1251 -t utf-8 "$work/home3/.local/share/kvadriks/История.txt")"

step "nowhere to write: said once, then the game goes on"
rm -f "$inst/Программа.ini" "$inst/История.txt"
as_player /nonexistent "$program" &
app=$!
box=$(window "Квадрикс" 100) || fail "no box"
size=$(xdotool getwindowgeometry "$box" 2>/dev/null | awk '/Geometry/{print $2}' || true)
[ "$size" != "400x300" ] || fail "the title came before the box"
# Without a window manager the box may not have the keyboard yet: keep asking.
for _ in $(seq 20); do
  xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return || true
  sized_window "Квадрикс" "400x300" 5 >/dev/null && break
done
sized_window "Квадрикс" "400x300" 10 >/dev/null || fail "no title screen after the box"
kill "$app"; wait "$app" 2>/dev/null || true; app=
[ "$(ls -A "$inst")" = "$(basename "$program")" ] || fail "something was written beside the program: $(ls -A "$inst")"
echo "PASS"
