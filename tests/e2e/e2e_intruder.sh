#!/usr/bin/env bash
# The real program where somebody else had a hand in its files, and on a
# disk that fails, under Xvfb:
#  - a portable copy in a games folder the group shares (sticky, 1775
#    root:games), where another member planted links under the files'
#    names: root plays, no byte of what the links point at changes, and a
#    box at the start names the links;
#  - the same folder with root's own files, and another member's look-alikes
#    of them (ИсТория.txt, 0666) that the folder lists first: root's own are
#    played and written, the look-alikes keep every byte, a box names them;
#  - a portable copy on a file system that answers EIO to fsync (faultfs,
#    the tests' own FUSE pass-through): the failed name line is told in a
#    box and on standard error, waits, and reaches the history once the disk
#    works again; a settings change that cannot be saved is told, changes
#    nothing and writes no settings line.
# Usage: e2e_intruder.sh PATH/TO/kvadriks PATH/TO/faultfs
set -euo pipefail

exe=$1
faultfs=$2
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/display.sh"
work_folder 755
start_display 1280x800 "$work"
app=
on_exit 'stop_process "$app"'

# Types into the window, asking for the keyboard until it has it: without
# a window manager a new window may not have it yet.
type_into() {
  local id=$1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool type --delay 40 "$2"
}
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}
# Answers a box (OK), asking again while it stands.
answer_box() {
  local id=$1
  for _ in $(seq 30); do
    xdotool windowfocus --sync "$id" 2>/dev/null && xdotool key Return 2>/dev/null || true
    xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# Another member of the games group, with a uid of its own.
intruder() { setpriv --reuid=4242 --regid=games --clear-groups "$@"; }
cp1251() { printf "$1" | iconv -f utf-8 -t cp1251; }
utf8() { iconv -f cp1251 -t utf-8 "$1"; }
stop_app() {
  kill -TERM "$app" 2>/dev/null || true
  local status=0
  wait "$app" || status=$?
  app=
  [ "$status" = 143 ] || fail "the program ended with status $status after SIGTERM"
}

step "links an intruder planted in a shared games folder: root plays, nothing they point at changes"
shared=$work/shared
mkdir "$shared" "$work/victims" "$work/roothome"
cp "$exe" "$shared/kvadriks"
chown root:games "$shared"
chmod 1775 "$shared"
printf 'root only\n' >"$work/victims/settings"
printf 'root only too\n' >"$work/victims/history"
chmod 600 "$work/victims/settings" "$work/victims/history"
intruder ln -s "$work/victims/settings" "$shared/Программа.ini"
intruder ln -s "$work/victims/history" "$shared/История.txt"
[ "$(stat -c %u "$shared/Программа.ini")" = 4242 ] || fail "the intruder's link is not the intruder's"
HOME=$work/roothome QT_QPA_PLATFORM=xcb "$shared/kvadriks" 2>"$work/stderr1" &
app=$!
# Before the title, a box says whose the files beside the program are.
box=$(sized_window "Квадрикс" "!400x300" 100) || fail "no box naming the intruder's links: $(cat "$work/stderr1")"
answer_box "$box" || fail "no box naming the intruder's links (the game came instead), or it does not go"
prompt=$(window "Ввод имени" 100) || fail "no name prompt: $(cat "$work/stderr1")"
type_into "$prompt" "тестер"
press "$prompt" Return
data=$work/roothome/.local/share/kvadriks
for _ in $(seq 50); do
  grep -q ':>' "$data/История.txt" 2>/dev/null && break
  sleep 0.1
done
stop_app
[ "$(cat "$work/victims/settings")" = "root only" ] || fail "the settings went through the intruder's link"
[ "$(cat "$work/victims/history")" = "root only too" ] || fail "the history went through the intruder's link"
[ -L "$shared/Программа.ini" ] && [ -L "$shared/История.txt" ] || fail "a link was replaced"
grep -q '^Тестер :> ' <(utf8 "$data/История.txt") || fail "the name line is not in root's own history"
grep -q 'Count=6' <(utf8 "$data/Программа.ini") || fail "root's settings are not the defaults"
! grep -q 'root only' "$data/Программа.ini" "$data/История.txt" || fail "a linked file was copied to root's folder"

step "look-alikes an intruder planted beside root's own files: root's own are played and written, a box names them"
shared=$work/lookalikes
mkdir "$shared" "$work/roothome2"
cp "$exe" "$shared/kvadriks"
chown root:games "$shared"
chmod 1775 "$shared"
cp1251 '[Настройки пользователя программы]\r\nCount=5\r\nminSek=300\r\ninterv=300\r\n' >"$work/theirs.ini"
printf 'the intruder\x27s own\r\n' >"$work/theirs.txt"
chmod 644 "$work/theirs.ini" "$work/theirs.txt"
# As the intruder: case variants of the name, until the folder lists one
# before the file of that very spelling (one planted before root's file
# covers a file system that lists in the order of making).
plant_lookalikes() (
  export LC_ALL=C.UTF-8  # letters and their case by character
  name=$1
  for ((bits = 1; bits < 1024; bits++)); do
    spelt= letter=0
    for ((i = 0; i < ${#name}; i++)); do
      c=${name:i:1}
      if [[ $c == [[:alpha:]] ]]; then
        ((bits >> letter & 1)) && c=${c~}
        letter=$((letter + 1))
      fi
      spelt+=$c
    done
    intruder sh -c 'cat "$1" >"$2" && chmod 666 "$2"' - "$2" "$shared/$spelt" || exit 2
    first=$(ls -U "$shared" | while IFS= read -r e; do [ "${e,,}" = "${name,,}" ] && { echo "$e"; break; }; done)
    [ -n "$first" ] && [ "$first" != "$name" ] && exit 0
  done
  exit 1
)
plant_lookalikes Программа.ini "$work/theirs.ini" || fail "could not plant"
plant_lookalikes История.txt "$work/theirs.txt" || fail "could not plant"
cp1251 '[Настройки пользователя программы]\r\nCount=8\r\nminSek=300\r\ninterv=300\r\n' >"$shared/Программа.ini"
cp1251 'Старый :> 01.01.2026 10:00:00\r\n' >"$shared/История.txt"
plant_lookalikes Программа.ini "$work/theirs.ini" || fail "no look-alike is listed before root's settings"
plant_lookalikes История.txt "$work/theirs.txt" || fail "no look-alike is listed before root's history"
HOME=$work/roothome2 QT_QPA_PLATFORM=xcb "$shared/kvadriks" 2>"$work/stderr1" &
app=$!
box=$(sized_window "Квадрикс" "!400x300" 100) || fail "no box naming the look-alikes: $(cat "$work/stderr1")"
answer_box "$box" || fail "no box naming the look-alikes (the game came instead), or it does not go"
prompt=$(window "Ввод имени" 100) || fail "no name prompt: $(cat "$work/stderr1")"
type_into "$prompt" "тестер"
press "$prompt" Return
for _ in $(seq 300); do
  grep -q '^Тестер :>' <(utf8 "$shared/История.txt") && break
  sleep 0.1
done
stop_app
grep -q '^Тестер :> ' <(utf8 "$shared/История.txt") || fail "the name line is not in root's own history"
grep -q '^Старый :> ' <(utf8 "$shared/История.txt") || fail "root's old games are gone"
grep -q 'Count=8' <(utf8 "$shared/Программа.ini") || fail "root's settings are not its own: $(utf8 "$shared/Программа.ini")"
for f in "$shared"/*; do
  case $(basename "$f") in kvadriks | Программа.ini | История.txt) continue ;; esac
  case ${f,,} in *.ini) cmp -s "$f" "$work/theirs.ini" ;; *) cmp -s "$f" "$work/theirs.txt" ;; esac ||
    fail "a look-alike changed: $f"
done
[ ! -e "$work/roothome2/.local/share/kvadriks" ] || fail "root was sent to its data folder"

[ -x "$faultfs" ] || fail "faultfs not built (libfuse3-dev): the failing disk was not tried"
# A machine without FUSE cannot have the disk that fails: said, and counted
# as skipped (77), never as passed.
if ! { exec 9<>/dev/fuse; } 2>/dev/null; then
  skip "/dev/fuse cannot be opened here: the failing disk was not tried"
fi
exec 9>&-
step "a disk that fails fsync: told once, the line waits and is written when the disk works"
store=$work/store
disk=$work/disk
control=$work/control
mkdir "$store" "$disk"
: >"$control"
FAULTFS_CONTROL=$control "$faultfs" "$store" "$disk" || fail "faultfs did not start"
# The program goes before the disk it runs from, the disk before the folder.
on_exit 'fusermount3 -u -z "$disk" 2>/dev/null'
on_exit 'stop_process "$app"'
for _ in $(seq 100); do
  [ "$(stat -c %d "$disk")" != "$(stat -c %d "$work")" ] && break
  sleep 0.1
done
[ "$(stat -c %d "$disk")" != "$(stat -c %d "$work")" ] || fail "faultfs did not mount"
cp "$exe" "$disk/kvadriks"
HOME=$work/roothome QT_QPA_PLATFORM=xcb "$disk/kvadriks" 2>"$work/stderr2" &
app=$!
prompt=$(window "Ввод имени" 100) || fail "no name prompt: $(cat "$work/stderr2")"
[ -f "$disk/Программа.ini" ] && [ -f "$disk/История.txt" ] || fail "the files are not beside the program"
game=$(sized_window "Квадрикс" "!400x300" 50) || fail "no game window under the prompt"
echo "fsync EIO" >"$control"
type_into "$prompt" "тестер"
press "$prompt" Return
box=$(sized_window "Квадрикс" "!400x300" 100 "$game") || fail "no box for the history that could not be written"
grep -q 'Не удалось записать историю игр' "$work/stderr2" || fail "nothing on standard error: $(cat "$work/stderr2")"
[ ! -s "$disk/История.txt" ] || fail "the history holds a line the disk refused: $(utf8 "$disk/История.txt")"
answer_box "$box" || fail "the box does not go"
: >"$control"
for _ in $(seq 50); do
  grep -q ':>' "$disk/История.txt" 2>/dev/null && break
  sleep 0.1
done
grep -q '^Тестер :> ' <(utf8 "$disk/История.txt") || fail "the waiting line never reached the history"

# F5, Count 5, OK: the save fails, so nothing changes and nothing is logged.
echo "fsync EIO" >"$control"
press "$game" F5
dialog=$(window "Параметры игры \\(настройки игры\\)" 100) || fail "no settings dialog"
# OK holds the focus; three steps on is the first field.
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.2
xdotool key Tab Tab Tab ctrl+a
xdotool type "5"
xdotool key Return
box=$(sized_window "Квадрикс" "!400x300" 100 "$game") || fail "no box for the settings that could not be saved"
grep -q 'Не удалось сохранить параметры' "$work/stderr2" || fail "the settings' fault is not on standard error"
answer_box "$box" || true
: >"$control"
sleep 1.5  # a retry's time: a settings line would have reached the history by now
stop_app
grep -q 'Count=6' <(utf8 "$disk/Программа.ini") || fail "the settings file changed: $(utf8 "$disk/Программа.ini")"
! grep -q 'Параметры:' <(utf8 "$disk/История.txt") || fail "a settings line for values never saved"
[ "$(grep -c 'Не удалось записать историю игр' "$work/stderr2")" = 1 ] || fail "the history's fault was told more than once"
echo "PASS"
