#!/usr/bin/env bash
# The real program under mutter as an X11 window and compositing manager
# (mutter --x11 on Xvfb, GL by Mesa's llvmpipe), watched by screen_observer
# as in e2e_timing.sh: Xvfb's pixels are what mutter composited.
# Under a manager the field marks each picture on its window's extended sync
# counter, and mutter answers each with _NET_WM_FRAME_DRAWN and
# _NET_WM_FRAME_TIMINGS. On Xvfb mutter has no display clock (no
# GLX_OML_sync_control nor swap events from llvmpipe there) and says so: the
# timings carry no presentation time. So the program must have seen mutter
# answer ("x11 composited drawn", not "x11 composited", which is what a
# window whose marks mutter does not read would see) and must call every
# flash `sent`, never `presented` on a time mutter did not tell; and every
# lit time must still be what the screen showed. Where mutter does tell
# presentation times (a display with a clock) every flash would be
# `presented` and lit for at least the minimum: checked too, should such a
# rig run this.
# Exits 77 (skipped) when mutter is not installed.
# Usage: e2e_mutter_x11.sh PATH/TO/kvadriks PATH/TO/screen_observer
set -euo pipefail

exe=$1 observer=$2
margin=10 min_show=300
. "$(dirname "$0")/lib.sh"
command -v mutter >/dev/null || skip "mutter is not installed (scripts/deps.sh test)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
work_folder
out=$work/out
: >"$out"
fail_details() { cat "$out"; }

COMPOSITOR=mutter "$(dirname "$0")/../../bench/observe_flash.sh" "$exe" "$observer" 6 2 "$out"
grep -v '^seen' "$out"
[ "$(grep -c '^game ' "$out")" = 2 ] || fail "two games were not judged"
# game GAME RIGHT CLICKED FLASHES_REPORTED FLASHES_SEEN
while read -r _ g _ _ reported seen; do
  [ "$reported" -ge 3 ] || fail "game $g: only $reported flashes reported"
  [ "$reported" = "$seen" ] || fail "game $g: the program reports $reported flashes, the screen showed $seen"
done < <(grep '^game ' "$out")
# between GAME WHAT: what the program saw at the last picture of each game.
for g in 1 2; do
  seen_as=$(awk -v g="$g" '$1 == "between" && $2 == g { $1 = $2 = ""; sub(/^ +/, ""); print }' "$out")
  case $seen_as in
    "x11 composited drawn" | "x11 composited presented") ;;
    *) fail "game $g: the program saw '$seen_as', not mutter answering its frames" ;;
  esac
done
# flash GAME INDEX REPORTED_MS EXACT_MS SEEN_MS HALF_WIDTH_MS LIT_EDGE_MS SOURCE
awk -v m="$margin" -v min="$min_show" '
  $1 == "between" { told[$2] = $NF }
  $1 == "flash" {
    if (told[$2] == "drawn" && $9 != "sent") { printf "game %d, square %d: timed as %s, mutter told no presentation\n", $2, $3, $9; bad = 1 }
    if (told[$2] == "presented" && $9 != "presented") { printf "game %d, square %d: timed as %s, mutter told its presentation\n", $2, $3, $9; bad = 1 }
    if ($9 == "presented" && $5 < min - 0.01) { printf "game %d, square %d: presented for %.3f ms only\n", $2, $3, $5; bad = 1 }
    if ($6 == "nan") { printf "game %d, square %d: lit on the screen never seen\n", $2, $3; bad = 1; next }
    d = $4 - $6; if (d < 0) d = -d
    if (d > m + $7) { printf "game %d, square %d: reported %d ms, the screen showed %.1f (within %.1f) ms\n", $2, $3, $4, $6, $7; bad = 1 }
  }
  END { exit bad }' "$out" >&2 || fail "the flashes under mutter are not timed as mutter told"
# This rig is Xvfb: no display clock, and mutter must be seen to say so.
grep -qx 'between 1 x11 composited drawn' "$out" || fail "mutter on Xvfb was taken to tell presentation times"
echo "e2e_mutter_x11: mutter answered every picture; with no presentation time told, every flash is sent and lit as the screen showed"
