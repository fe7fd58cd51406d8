#!/usr/bin/env bash
# The real program under a compositing manager: picom on Xvfb, watched by
# screen_observer as in e2e_timing.sh. A compositor puts the window's pixels
# on the screen when it composites them, later than the X server had them,
# so no flash may be said to be timed by the server (nor presented: X11 tells
# no presentation). Then picom is stopped and a second game is played in the
# same run: the program must notice that nothing stands between any more,
# and say so (server).
# Usage: e2e_picom.sh PATH/TO/kvadriks PATH/TO/screen_observer
set -euo pipefail

exe=$1 observer=$2
. "$(dirname "$0")/lib.sh"
work_folder
out=$work/out
: >"$out"
fail_details() { cat "$out"; }

COMPOSITOR=picom COMPOSITOR_GAMES=1 "$(dirname "$0")/../../bench/observe_flash.sh" "$exe" "$observer" 6 2 "$out"
cat "$out"
[ "$(grep -c '^game ' "$out")" = 2 ] || fail "two games were not judged"
# game GAME RIGHT CLICKED FLASHES_REPORTED FLASHES_SEEN
while read -r _ g _ _ reported seen; do
  [ "$reported" -ge 3 ] || fail "game $g: only $reported flashes reported"
  [ "$reported" = "$seen" ] || fail "game $g: the program reports $reported flashes, the screen showed $seen"
done < <(grep '^game ' "$out")
# flash GAME INDEX REPORTED_MS EXACT_MS SEEN_MS HALF_WIDTH_MS LIT_EDGE_MS SOURCE
awk '$1 == "flash" && $2 == 1 && $9 != "sent" { printf "game 1, square %d: timed as %s under picom\n", $3, $9; bad = 1 }
     $1 == "flash" && $2 == 2 && $9 != "server" { printf "game 2, square %d: timed as %s once picom had gone\n", $3, $9; bad = 1 }
     END { exit bad }' "$out" >&2 || fail "the flashes do not say what stood between the server and the screen"
# What the program saw: the compositing manager, then none.
grep -qx 'between 1 x11 composited' "$out" || fail "the program did not see picom"
grep -qx 'between 2 x11 bare' "$out" || fail "the program did not see picom go"
echo "under picom every flash is timed as sent; once it has gone, by the server"
