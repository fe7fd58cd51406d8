#!/usr/bin/env bash
# Plays games on the real program under Xvfb (no window manager, so the root
# window's pixels are the screen) while screen_observer, a separate X client,
# watches the squares' centres. For every flash it writes the time the program
# reported (its trace at judging) beside the time the screen showed.
# Usage: observe_flash.sh KVADRIKS SCREEN_OBSERVER SQUARES GAMES OUT_FILE
# With OBSERVER_RT=1 the observer runs in the real-time class (chrt, where
# allowed), so that its own scheduling blurs less; with OBSERVER_RT=2 the
# display server too. The program and any load stay where they are.
# With HIDE_AFTER_MS and HIDE_FOR_MS the game window is taken off the screen
# (unmapped) that long into each show, for that long, and put back; with
# HIDE_BY=minimise too, the display gets openbox and the window is minimised
# and restored through it, as a player would.
# With COMPOSITOR=picom a compositing manager runs on the display (picom's
# xrender back end, vsync by the Present extension: Xvfb has no GLX or DRM
# vsync) from before the program starts; with COMPOSITOR_GAMES=N too it is
# stopped after game N, and the games after it are played on a bare server
# again.
# With COMPOSITOR=mutter it is mutter as an X11 window and compositing
# manager (mutter --x11, GL by Mesa's llvmpipe), in a D-Bus session of its
# own; COMPOSITOR_GAMES works the same.
# With SHOTS=FOLDER the screen after each judging is kept there
# (result-GAME.png).
# OUT_FILE gets one line per flash and one per game:
#   flash GAME INDEX REPORTED_MS EXACT_MS SEEN_MS HALF_WIDTH_MS LIT_EDGE_MS SOURCE
# LIT_EDGE_MS: the program's moment of the lit picture less the observer's
# (both on CLOCK_MONOTONIC); SOURCE: how the program says it knows the time
# (server, presented or sent).
#   game GAME RIGHT CLICKED FLASHES_REPORTED FLASHES_SEEN
#   between GAME WHAT   (what the program saw between it and the screen:
#                        x11 bare, x11 composited, xwayland …)
# and the observer's own lines, each after "seen GAME".
set -euo pipefail

exe=$(realpath "$1") observer=$(realpath "$2") squares=$3 games=$4 out=$(realpath "$5")
. "$(dirname "$0")/../tests/e2e/lib.sh"
. "$(dirname "$0")/../tests/e2e/display.sh"
work_folder
cp "$exe" "$work/kvadriks"

rt=() xrt=()
[ -n "${OBSERVER_RT:-}" ] && chrt -f 10 true 2>/dev/null && rt=(chrt -f 10)
[ "${OBSERVER_RT:-}" = 2 ] && xrt=("${rt[@]}")
start_display 1280x1024 "$work" "${xrt[@]}"
app= obs= wmpid= cmpid=
on_exit 'stop_process "$app"'
on_exit 'stop_process "$obs"'
[ "${HIDE_BY:-}" = minimise ] && start_openbox "$work"
if [ "${COMPOSITOR:-}" = picom ]; then
  picom --experimental-backends --backend xrender --vsync >"$work/picom.log" 2>&1 &
  cmpid=$!
  on_exit 'stop_process "$cmpid"'
  # picom names the window that holds its selection after itself.
  for _ in $(seq 200); do xdotool search --name '^picom$' >/dev/null 2>&1 && break; sleep 0.05; done
  xdotool search --name '^picom$' >/dev/null 2>&1 || fail "picom did not start: $(cat "$work/picom.log")"
elif [ "${COMPOSITOR:-}" = mutter ]; then
  # setsid: the D-Bus session and mutter end together, by the group.
  setsid dbus-run-session -- mutter --x11 --replace --sm-disable >"$work/mutter.log" 2>&1 &
  cmpid=$!
  on_exit 'stop_group "$cmpid"'
  # mutter manages the screen once it names itself on the root window.
  for _ in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "mutter did not start: $(cat "$work/mutter.log")"
fi

alive() { kill -0 "$app" 2>/dev/null || fail "the program has ended"; }

printf '[Настройки пользователя программы]\r\nCount=%d\r\nminSek=300\r\ninterv=300\r\n' "$squares" \
  | iconv -f utf-8 -t cp1251 >"$work/Программа.ini"
cd "$work"
KVADRIKS_TRACE=1 QT_QPA_PLATFORM=xcb ./kvadriks 2>"$work/trace" &
app=$!
prompt=$(window "Ввод имени" 100) || fail "no name prompt"
game=$(window "Квадрикс") || fail "no game window"
timeout 5 xdotool windowfocus --sync "$prompt" 2>/dev/null || true
sleep 0.3
xdotool type --delay 20 bench
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "^Ввод имени\$" >/dev/null 2>&1 || break
  sleep 0.1
done
alive

# The field is the first white row below the menu bar.
read -r gx gy <<<"$(xwininfo -id "$game" | awk '/Absolute upper-left [XY]:/{printf "%s ", $4}')"
[ -n "${gy:-}" ] || fail "the game window has gone"
sleep 0.3
import -window root "$work/welcome.png"
top=$(convert "$work/welcome.png" -crop "1x80+$((gx + 2))+$gy" txt:- | awk -F'[,:]' '/#FFFFFF/{print $2; exit}')
[ -n "$top" ] || fail "field not found"
fx=$gx fy=$((gy + top))

: >"$out"
for g in $(seq "$games"); do
  alive
  "${rt[@]}" "$observer" "$fx" "$fy" "$squares" >"$work/seen" &
  obs=$!
  for _ in $(seq 100); do grep -q '^ready' "$work/seen" && break; sleep 0.05; done
  grep -q '^ready' "$work/seen" || fail "the observer does not start"
  judged=$(grep -c '^judged' "$work/trace" || true)
  timeout 5 xdotool windowfocus --sync "$game" 2>/dev/null || fail "the game window has gone"
  xdotool key F2
  if [ -n "${HIDE_AFTER_MS:-}" ]; then
    sleep "$(awk -v ms="$HIDE_AFTER_MS" 'BEGIN {print ms / 1000}')"
    if [ "${HIDE_BY:-}" = minimise ]; then
      xdotool windowminimize --sync "$game"
      sleep "$(awk -v ms="${HIDE_FOR_MS:-1000}" 'BEGIN {print ms / 1000}')"
      xdotool windowactivate --sync "$game"
    else
      xdotool windowunmap --sync "$game"
      sleep "$(awk -v ms="${HIDE_FOR_MS:-1000}" 'BEGIN {print ms / 1000}')"
      xdotool windowmap --sync "$game"
    fi
  fi
  # A click during the show changes nothing; the first one in the answer judges.
  for _ in $(seq 240); do
    sleep 0.25
    alive
    xdotool mousemove $((fx + 2)) $((fy + 2)) click 1 2>/dev/null || true
    [ "$(grep -c '^judged' "$work/trace" || true)" -gt "$judged" ] && break
  done
  [ "$(grep -c '^judged' "$work/trace" || true)" -gt "$judged" ] || fail "game $g was never judged"
  sleep 0.1
  # With SHOTS=FOLDER, the screen after each judging.
  [ -z "${SHOTS:-}" ] || import -window root "$SHOTS/result-$g.png"
  kill "$obs"
  wait "$obs" || true
  obs=
  # This game's trace lines: the squares printed after the previous judging.
  awk -v g="$g" -v want=$((judged + 1)) '
    /^judged/ { ++n; if (n == want) { print "judged", $3, $4; exit } next }
    n == want - 1 && /^(square|screen)/ { print }' "$work/trace" >"$work/reported"
  awk -v g="$g" '
    FNR == NR {
      print "seen", g, $0
      # A square lit twice on the screen counts twice: the later one stands.
      if ($1 == "flash") { seen[$2] = $3; half[$2] = $4; start[$2] = $5; nseen++ }
      next
    }
    $1 == "square" {
      nrep++
      if ($2 in seen) printf "flash %d %d %d %.3f %s %s %.3f %s\n", g, $2, $3, $4, seen[$2], half[$2], $5 - start[$2], $6
      else printf "flash %d %d %d %.3f nan nan nan %s\n", g, $2, $3, $4, $6
    }
    $1 == "screen" { $1 = ""; printf "between %d%s\n", g, $0 }
    $1 == "judged" { printf "game %d %d %d %d %d\n", g, $2, $3, nrep, nseen }' "$work/seen" "$work/reported" >>"$out"
  if [ -n "$cmpid" ] && [ "$g" = "${COMPOSITOR_GAMES:-}" ]; then
    kill -- -"$cmpid" 2>/dev/null || kill "$cmpid"
    wait "$cmpid" 2>/dev/null || true
    cmpid=
    for _ in $(seq 100); do xdotool search --name '^picom$' >/dev/null 2>&1 || break; sleep 0.05; done
  fi
done
