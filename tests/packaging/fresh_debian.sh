#!/usr/bin/env bash
# The Debian package on a Debian that has nothing else: a minimal bookworm
# made with debootstrap, the package installed there with apt-get (which
# must find every library the program needs from the package's Depends), the
# desktop's files checked, and one game played by an ordinary user under
# Xvfb, whose files must land in the user's data folder.
# Needs root, debootstrap and a Debian mirror; takes two or three minutes,
# so it is run by hand after a change to the package, not by the tests.
# Usage: fresh_debian.sh PATH/TO/kvadriks_VERSION_amd64.deb [MIRROR]
set -euo pipefail
deb=$(realpath "$1")
mirror=${2:-http://deb.debian.org/debian}
here=$(dirname "$(realpath "$0")")
. "$here/../e2e/lib.sh"
. "$here/../e2e/display.sh"
[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and chroot)"

work_folder 755
root=$work/debian

step "a minimal Debian"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  fail "debootstrap: $(tail -3 "$work/debootstrap.log")"
mount --bind /proc "$root/proc"
on_exit 'umount "$root/proc" 2>/dev/null'

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
chroot "$root" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb")" \
  >"$work/apt.log" 2>&1 || fail "apt-get: $(tail -5 "$work/apt.log")"

step "what a desktop looks for"
id=org.example.kvadriks
for f in /usr/games/kvadriks /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/$id.png /usr/share/man/man6/kvadriks.6.gz; do
  [ -f "$root$f" ] || fail "not installed: $f"
done
missing=$(chroot "$root" ldd /usr/games/kvadriks | grep "not found" || true)
[ -z "$missing" ] || fail "libraries missing: $missing"

step "one game, played by nobody"
start_display 1024x768 "$work"
mkdir -p "$root/tmp/.X11-unix" "$root/tmp/player"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
on_exit 'umount "$root/tmp/.X11-unix" 2>/dev/null'
chown nobody "$root/tmp/player"
chmod 700 "$root/tmp/player"
chroot "$root" setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env DISPLAY="$DISPLAY" HOME=/tmp/player XDG_RUNTIME_DIR=/tmp/player /usr/games/kvadriks >"$work/game.log" 2>&1 &
game=$!
on_exit 'stop_process "$game"'
prompt=
for _ in $(seq 200); do
  prompt=$(xdotool search --onlyvisible --name "^Ввод имени\$" 2>/dev/null | head -n 1 || true)
  [ -n "$prompt" ] && break
  sleep 0.1
done
[ -n "$prompt" ] || fail "no name prompt: $(cat "$work/game.log")"
xdotool type --delay 30 Tester
xdotool key Return
sleep 1
xdotool key F2
sleep 6  # the squares light up: six of them, 300 ms lit and 300 ms apart by default
field=$(xdotool search --onlyvisible --name "^Квадрикс\$" 2>/dev/null | head -n 1 || true)
[ -n "$field" ] || fail "no game window"
xdotool mousemove --window "$field" 260 150 click 1
history=$root/tmp/player/.local/share/kvadriks/История.txt
for _ in $(seq 50); do grep -qa "Tester :>" "$history" 2>/dev/null && grep -qaE "Победа|Поражение" <(iconv -f cp1251 -t utf-8 "$history") && break; sleep 0.1; done
text=$(iconv -f cp1251 -t utf-8 "$history" 2>/dev/null) || fail "no history in the user's data folder"
echo "$text"
grep -q "^Tester :> " <<<"$text" || fail "no name line"
grep -qE "^   (Победа!|Поражение!)" <<<"$text" || fail "no result line"
[ -f "$root/tmp/player/.local/share/kvadriks/Программа.ini" ] || fail "no settings in the user's data folder"
echo PASS
