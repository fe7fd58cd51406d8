#!/usr/bin/env bash
# Does Xwayland's Present extension tell when a window drawn by core X
# requests (as the field is, by Qt's raster back end) reached the screen?
# weston runs Xwayland (its X11 back end inside Xvfb, --debug for its
# timeline); bench/xwayland_present_probe draws a picture every GAP_MS ms
# and asks PresentNotifyMSC for the next MSC; weston's timeline says when
# each commit of the probe's surface (Xwayland's) was presented: the
# refresh of the first repaint that took its damage. For each picture:
# the UST less that presentation, and the presentation less the sending.
# Usage: bench/xwayland_present.sh PATH/TO/xwayland_present_probe [PICTURES=20] [GAP_MS=300]
set -euo pipefail
probe=$(realpath "$1") pictures=${2:-20} gap=${3:-300}
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/../tests/e2e/display.sh"
source "$(dirname "$0")/../tests/e2e/weston.sh"
work_folder
start_display 1280x1024 "$work"
start_weston "$work" --xwayland --debug
weston-debug timeline >"$work/timeline.json" 2>"$work/timeline.err" &
timeline=$!
on_exit 'stop_process "$timeline"'
xdisplay=
for _ in $(seq 200); do
  xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
  [ -n "$xdisplay" ] && break
  sleep 0.05
done
[ -n "$xdisplay" ] || fail "weston runs no Xwayland"
for _ in $(seq 100); do xdpyinfo -display "$xdisplay" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$xdisplay "$probe" "$pictures" "$gap" >"$work/probe"
sleep 0.5
kill "$timeline" 2>/dev/null || true
wait "$timeline" 2>/dev/null || true
timeline=
grep -q 'CLOCK_MONOTONIC_RAW' "$work/weston.log" && raw=1 || raw=0
# weston's presentations of the probe's surface (its clock), one a line.
awk '
  function num(key,    s) { if (!match($0, "\"" key "\":[0-9]+")) return -1; s = substr($0, RSTART, RLENGTH); sub(/.*:/, "", s); return s + 0 }
  /"type":"weston_surface"/ && /presentprobe/ { ours[num("id")] = 1; next }
  /"N":"core_commit_damage"/ { s = num("ws"); if (s in ours) committed[s] = 1; next }
  /"N":"core_flush_damage"/ { s = num("ws"); o = num("wo"); if ((s in ours) && committed[s]) { taken[o] = 1; delete committed[s] } next }
  /"N":"core_repaint_finished"/ {
    o = num("wo")
    if (taken[o] && match($0, /"vblank_monotonic":\[[0-9]+, [0-9]+\]/)) {
      v = substr($0, RSTART, RLENGTH); gsub(/[^0-9,]/, "", v); split(v, t, ",")
      printf "%.6f\n", t[1] * 1000 + t[2] / 1e6
    }
    delete taken[o]
  }' "$work/timeline.json" | sort -n >"$work/presented"
# picture INDEX UST_LESS_PRESENTED_MS PRESENTED_LESS_SENT_MS, then a summary.
awk -v raw="$raw" '
  FNR == NR { p[++np] = $1; next }
  $1 == "offset" { off = raw ? $2 : 0; next }
  $1 == "picture" {
    s = $3 - off; k = 0
    for (i = 1; i <= np; i++) if (p[i] >= s) { k = i; break }
    if (!k || $4 == "none") { printf "picture %d: %s\n", $2, ($4 == "none" ? "no completion" : "never presented"); next }
    e = $4 - off - p[k]; l = p[k] - s
    printf "picture %d %.3f %.3f\n", $2, e, l
    n++; err[n] = e < 0 ? -e : e; lat[n] = l
  }
  function sort(a, m,    i, j, t) { for (i = 2; i <= m; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }
  END {
    if (!n) { print "no picture matched"; exit 1 }
    sort(err, n); sort(lat, n)
    printf "|UST - presented| ms: min %.3f median %.3f max %.3f (%d pictures)\n", err[1], err[int((n + 1) / 2)], err[n], n
    printf "presented - sent ms: min %.3f median %.3f max %.3f\n", lat[1], lat[int((n + 1) / 2)], lat[n]
  }' "$work/presented" "$work/probe"
