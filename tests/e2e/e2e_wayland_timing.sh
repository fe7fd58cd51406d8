#!/usr/bin/env bash
# Games on Qt's Wayland plugin inside weston, with weston's own record of
# every repaint as the observer: weston --debug streams its timeline (each
# surface's commits, the damage flushed into each repaint, and the moment of
# each repaint's refresh), and a commit is presented at the refresh of the
# first repaint that takes its damage. Every flash edge the program reports
# must be one of those moments, within 1 ms, and every lit time the time
# between two of them. The two clocks may differ (weston's may be
# CLOCK_MONOTONIC_RAW): they are matched by one offset for the whole run.
# Usage: e2e_wayland_timing.sh PATH/TO/kvadriks [GAMES] [OUT_FILE]
# OUT_FILE gets one line per flash:
#   flash GAME INDEX REPORTED_MS LIT_MS PRESENTED_LIT_MS EDGE_ERROR_MS
# and one per game: game GAME RIGHT RIGHT_AS_PRESENTED
set -euo pipefail
program=$1
games=${2:-1}
out=${3:-}
margin=1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/display.sh"
source "$(dirname "$0")/weston.sh"
work_folder
start_display 1280x1024 "$work"
start_weston "$work" --debug
weston-debug timeline >"$work/timeline.json" 2>"$work/timeline.err" &
timeline=$!
on_exit 'stop_process "$timeline"'
app=
on_exit 'stop_process "$app"'
sleep 1

cp "$program" "$work/kvadriks"
printf '[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n' \
  | iconv -f utf-8 -t cp1251 >"$work/Программа.ini"
cd "$work"
# The player's choice stands: told X11, the program's name prompt is a window
# on the X server (on Wayland it would be inside weston's).
step "QT_QPA_PLATFORM=xcb on Wayland"
QT_QPA_PLATFORM=xcb ./kvadriks >/dev/null 2>"$work/xcb.err" &
app=$!
window "Ввод имени" 150 >/dev/null || fail "told xcb, the program shows no window on the X server: $(cat "$work/xcb.err")"
kill "$app"
wait "$app" 2>/dev/null || true
app=
# Told nothing, with WAYLAND_DISPLAY set (weston.sh), the program runs on
# Wayland (it asks for it, and Debian's Qt would try it first anyway); on
# X11 (DISPLAY is set too) its times would be the server's, not presented.
step "no QT_QPA_PLATFORM on Wayland"
env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE KVADRIKS_TRACE=1 ./kvadriks >/dev/null 2>"$work/trace" &
app=$!
alive() { kill -0 "$app" 2>/dev/null || fail "the program has ended: $(cat "$work/trace")"; }
judged() { grep -c '^judged' "$work/trace" || true; }

step "name"
for _ in $(seq 200); do grep -q "top-level window 'Ввод имени'" "$work/timeline.json" && break; sleep 0.05; done
grep -q "top-level window 'Ввод имени'" "$work/timeline.json" || fail "no name prompt in weston's record"
settled "$work/prompt.ppm" || fail "the screen does not settle"
xdotool type --delay 60 "bench"
xdotool key Return
settled "$work/welcome.ppm" || fail "the screen does not settle after the name"
alive

for g in $(seq "$games"); do
  step "game $g"
  before=$(judged)
  xdotool key F2
  sleep 0.5
  shoot "$work/grid.ppm"
  read -r gw gh gx gy <<<"$(grid_of "$work/grid.ppm")"
  [ "${gw:-0}" -ge 295 ] && [ "${gh:-0}" -ge 195 ] || fail "no grid of 300x200 on the screen (${gw:-?}x${gh:-?})"
  # A click during the show changes nothing; the first one in the answer judges.
  xdotool mousemove --sync $((gx + 50)) $((gy + 40 + 50))
  for _ in $(seq 120); do
    sleep 0.25
    alive
    xdotool click 1
    [ "$(judged)" -gt "$before" ] && break
  done
  [ "$(judged)" -gt "$before" ] || fail "game $g was never judged"
  settled "$work/result.ppm" || fail "the screen does not settle after game $g"
done
sleep 0.5
kill "$timeline" 2>/dev/null || true
wait "$timeline" 2>/dev/null || true
timeline=

# weston's record: the moments (its clock, ms) at which a commit of one of the
# program's game-window surfaces was presented.
awk '
  function num(key,    s) { if (!match($0, "\"" key "\":[0-9]+")) return -1; s = substr($0, RSTART, RLENGTH); sub(/.*:/, "", s); return s + 0 }
  /"type":"weston_surface"/ && /top-level window .Квадрикс. of org.example.kvadriks/ { ours[num("id")] = 1; next }
  /"N":"core_commit_damage"/ { s = num("ws"); if (s in ours) committed[s] = 1; next }
  /"N":"core_flush_damage"/ { s = num("ws"); o = num("wo"); if ((s in ours) && committed[s]) { taken[o] = 1; delete committed[s] } next }
  /"N":"core_repaint_finished"/ {
    o = num("wo")
    if (taken[o] && match($0, /"vblank_monotonic":\[[0-9]+, [0-9]+\]/)) {
      v = substr($0, RSTART, RLENGTH); gsub(/[^0-9,]/, "", v); split(v, t, ",")
      printf "%.6f\n", t[1] * 1000 + t[2] / 1e6
    }
    delete taken[o]
  }' "$work/timeline.json" | sort -n -u >"$work/presented"
[ -s "$work/presented" ] || fail "weston recorded no presentation of the game window"

# The program's flashes: square INDEX DURATION_MS LIT_MS SHOWN_AT_MS SOURCE, then judged.
awk '/^square/ { print g + 1, $2, $3, $4, $5 } /^judged/ { g++ }' "$work/trace" >"$work/flashes"
[ -s "$work/flashes" ] || fail "the program reported no flash"
# weston offers presentation feedback: every time must say it is presented.
awk '/^square/ && $6 != "presented" { printf "square %d: its time is said to be %s\n", $2, $6; bad = 1 } END { exit bad }' \
  "$work/trace" >&2 || fail "a flash inside weston is not timed by its presentation"
grep -q '^screen ' "$work/trace" && ! grep '^screen ' "$work/trace" | grep -vqx 'screen wayland presented' \
  || fail "the program did not see Wayland with presentation feedback: $(grep '^screen' "$work/trace" | sort -u)"
echo "every flash is timed by weston's presentation"

# One offset between the two clocks: the one that puts the first reported edge
# on a presented moment and the most other edges within the margin of one.
result=
status=0
result=$(awk -v m="$margin" -v minShow=300 '
  FNR == NR { p[++np] = $1; next }
  { n++; game[n] = $1; idx[n] = $2; dur[n] = $3; lit[n] = $4; on[n] = $5; off[n] = $5 + $4 }
  function nearest(t,    lo, hi, mid) {
    lo = 1; hi = np
    while (hi - lo > 1) { mid = int((lo + hi) / 2); if (p[mid] <= t) lo = mid; else hi = mid }
    return (t - p[lo] < p[hi] - t) ? p[lo] : p[hi]
  }
  function err(t,    q) { q = nearest(t); return t > q ? t - q : q - t }
  END {
    best = -1
    for (k = 1; k <= np; k++) {
      d = on[1] - p[k]; good = 0
      for (i = 1; i <= n; i++) good += (err(on[i] - d) <= m) + (err(off[i] - d) <= m)
      if (good > best) { best = good; offset = d }
    }
    bad = 0
    for (i = 1; i <= n; i++) {
      a = nearest(on[i] - offset); b = nearest(off[i] - offset)
      e = err(on[i] - offset); if (err(off[i] - offset) > e) e = err(off[i] - offset)
      printf "flash %d %d %d %.3f %.3f %.3f\n", game[i], idx[i], dur[i], lit[i], b - a, e
      if (e > m) bad++
      # The game puts a square out only once it has been on the screen for
      # the minimum: weston must never have shown one for less.
      if (b - a < minShow - 0.01) { bad++; printf "square %d of game %d presented for %.3f ms only\n", idx[i], game[i], b - a }
    }
    printf "edges %d of %d within %s ms of a presentation (clocks %.3f ms apart)\n", best, 2 * n, m, offset
    exit bad > 0
  }' "$work/presented" "$work/flashes") || status=$?
echo "$result"
[ "$status" = 0 ] || fail "reported flash edges are not weston's presentations"
# The game judges whole milliseconds, the lower index on a tie (331.883 ms
# and 331.825 ms are both 332, and the lower square is right). So each
# flash's whole milliseconds must be weston's presented time rounded (half a
# millisecond either way, and a hair for the two clocks), and the right
# square the one longest at whole milliseconds.
while read -r _ g right _; do
  presented=$(echo "$result" | awk -v g="$g" '
    $1 == "flash" && $2 == g {
      d = $4 - $6; if (d < 0) d = -d
      if (d > 0.51) wrong = wrong sprintf(" (square %d judged at %d ms, presented %.3f ms)", $3, $4, $6)
      if (!seen || $4 > l || ($4 == l && $3 < r)) { seen = 1; l = $4; r = $3 }
    }
    END { print r wrong }')
  line="game $g $right $presented"
  echo "$line"
  [ -z "$out" ] || echo "$line" >>"$out"
  [ "$right" = "$presented" ] || fail "game $g: the program judged square $right longest, weston presented $presented longest"
done < <(awk '/^judged/ { g++; print "judged", g, $3 }' "$work/trace")
[ -z "$out" ] || echo "$result" | grep '^flash' >>"$out"
echo "e2e_wayland_timing: every flash edge is a presentation weston recorded"
