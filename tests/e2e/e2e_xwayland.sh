#!/usr/bin/env bash
# The real program on X11 through XWayland: weston (its X11 back end inside
# Xvfb) runs Xwayland, and the program is told xcb on Xwayland's display.
# A Wayland compositor stands between that X server and the screen, so no
# flash may be said to be timed by the server (nor presented: X11 tells no
# presentation). xdotool types and clicks on Xvfb, whose input weston passes
# to its seat and so to Xwayland's windows.
# Usage: e2e_xwayland.sh PATH/TO/kvadriks
set -euo pipefail
program=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/display.sh"
source "$(dirname "$0")/weston.sh"
work_folder
fail_details() { [ -f "$work/trace" ] && cat "$work/trace"; }
start_display 1280x1024 "$work"
start_weston "$work" --xwayland
app=
on_exit 'stop_process "$app"'
# weston names the X display it listens on for Xwayland.
xdisplay=
for _ in $(seq 200); do
  xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
  [ -n "$xdisplay" ] && break
  sleep 0.05
done
[ -n "$xdisplay" ] || fail "weston runs no Xwayland: $(cat "$work/weston.log")"
# What the program tells it by: Xwayland names its RandR outputs after
# itself (and Debian 12's offers no XWAYLAND extension yet).
for _ in $(seq 100); do xdpyinfo -display "$xdisplay" >/dev/null 2>&1 && break; sleep 0.1; done
xrandr --display "$xdisplay" | grep -q '^XWAYLAND' || fail "Xwayland on $xdisplay has no output named XWAYLAND"

cp "$program" "$work/kvadriks"
printf '[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n' \
  | iconv -f utf-8 -t cp1251 >"$work/Программа.ini"
cd "$work"
env -u WAYLAND_DISPLAY DISPLAY="$xdisplay" QT_QPA_PLATFORM=xcb KVADRIKS_TRACE=1 ./kvadriks >/dev/null 2>"$work/trace" &
app=$!
alive() { kill -0 "$app" 2>/dev/null || fail "the program has ended"; }
judged() { grep -c '^judged' "$work/trace" || true; }

step "name"
for _ in $(seq 100); do
  DISPLAY=$xdisplay xdotool search --onlyvisible --name '^Ввод имени$' >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$xdisplay xdotool search --onlyvisible --name '^Ввод имени$' >/dev/null 2>&1 || fail "no name prompt on Xwayland"
settled "$work/prompt.ppm" || fail "the screen does not settle"
xdotool type --delay 60 "bench"
xdotool key Return
settled "$work/welcome.ppm" || fail "the screen does not settle after the name"
alive

step "game"
# weston gives the keyboard back to the game window only when it is clicked:
# a click on the welcome field changes nothing in the game.
read -r fx fy <<<"$(convert "$work/welcome.ppm" -fill black +opaque '#FFFFFF' -fill white -opaque '#FFFFFF' -scale 5% -threshold 99% -trim -format '%X %Y' info: | tr -d '+')"
xdotool mousemove --sync $((fx * 20 + 30)) $((fy * 20 + 40 + 30)) click 1
settled "$work/focused.ppm" || fail "the screen does not settle after the click"
gw=0
for _ in $(seq 20); do
  xdotool key F2
  sleep 0.5
  shoot "$work/grid.ppm"
  read -r gw gh gx gy <<<"$(grid_of "$work/grid.ppm" 2>/dev/null)"
  [ "${gw:-0}" -ge 295 ] && [ "${gh:-0}" -ge 195 ] && break
done
[ "${gw:-0}" -ge 295 ] && [ "${gh:-0}" -ge 195 ] || fail "no grid of 300x200 on the screen (${gw:-?}x${gh:-?})"
xdotool mousemove --sync $((gx + 50)) $((gy + 40 + 50))
for _ in $(seq 120); do
  sleep 0.25
  alive
  xdotool click 1
  [ "$(judged)" -gt 0 ] && break
done
[ "$(judged)" -gt 0 ] || fail "the game was never judged"
grep '^square' "$work/trace"
[ "$(grep -c '^square' "$work/trace")" -ge 3 ] || fail "fewer than three flashes reported"
# square INDEX DURATION_MS LIT_MS SHOWN_AT_MS SOURCE
awk '/^square/ && $6 != "sent" { printf "square %d: timed as %s through Xwayland\n", $2, $6; bad = 1 } END { exit bad }' \
  "$work/trace" >&2 || fail "a flash through Xwayland is said to be timed by more than its sending"
grep -qx 'screen xwayland' "$work/trace" || fail "the program did not see Xwayland: $(grep '^screen' "$work/trace")"
echo "e2e_xwayland: every flash through Xwayland is timed as sent"
