#!/usr/bin/env bash
# One game of six squares on the real program under Xvfb, watched by
# screen_observer, an X client of its own that polls the screen's pixels:
# every lit time the program reports must be within 10 ms of what the screen
# showed. A check of correctness with a wide margin, not a timing benchmark
# (bench/bench_observed.sh measures).
# Then a game whose window is taken off the screen in the middle of the show
# and put back: no flash may be reported that the screen did not show.
# Xvfb has no compositing manager (nor has openbox): every flash's time must
# say it is the server's.
# Usage: e2e_timing.sh PATH/TO/kvadriks PATH/TO/screen_observer
set -euo pipefail

exe=$1 observer=$2
margin=10
. "$(dirname "$0")/lib.sh"
work_folder
out=$work/out
: >"$out"
fail_details() { cat "$out"; }

"$(dirname "$0")/../../bench/observe_flash.sh" "$exe" "$observer" 6 1 "$out"
cat "$out"
grep -q '^game ' "$out" || fail "no game was judged"
# game GAME RIGHT CLICKED FLASHES_REPORTED FLASHES_SEEN
read -r _ _ _ _ reported seen <<<"$(grep '^game ' "$out")"
[ "$reported" -ge 3 ] || fail "only $reported flashes reported"
[ "$reported" = "$seen" ] || fail "the program reports $reported flashes, the screen showed $seen"
# Every time is the bare server's: nothing stands between it and the screen.
sources() {
  grep -qx 'between 1 x11 bare' "$out" || fail "the program did not see a bare X server ($1)"
  awk '$1 == "flash" && $9 != "server" { printf "square %d: its time is said to be %s, not the server'"'"'s\n", $3, $9; bad = 1 }
       END { exit bad }' "$out" >&2 || fail "a flash on a bare X server is not timed by the server ($1)"
}
sources "bare Xvfb"
# flash GAME INDEX REPORTED_MS EXACT_MS SEEN_MS HALF_WIDTH_MS. The observer
# knows the seen time to within its half-width (it may be descheduled too);
# the margin counts from the edge of that.
awk -v m="$margin" '
  $1 == "flash" {
    if ($6 == "nan") { printf "square %d: lit on the screen never seen\n", $3; bad = 1; next }
    d = $4 - $6; if (d < 0) d = -d
    if (d > m + $7) { printf "square %d: reported %d ms, the screen showed %.1f (within %.1f) ms\n", $3, $4, $6, $7; bad = 1 }
  }
  END { exit bad }' "$out" >&2 || fail "reported times differ from the screen's"
echo "every reported time within $margin ms of the screen's"

# A show the screen stopped showing: the program starts it again once its
# window is back. Every flash it reports is one the screen showed, at the
# time it showed it; the screen may have shown more (those before the hide).
# Once with the window unmapped on a bare display, once minimised and
# restored under openbox.
hidden_show() {
  : >"$out"
  HIDE_BY=$1 HIDE_AFTER_MS=1200 HIDE_FOR_MS=1500 "$(dirname "$0")/../../bench/observe_flash.sh" "$exe" "$observer" 6 1 "$out"
  cat "$out"
  grep -q '^game ' "$out" || fail "no game was judged after the hide ($1)"
  read -r _ _ _ _ reported seen <<<"$(grep '^game ' "$out")"
  [ "$reported" -ge 3 ] || fail "only $reported flashes reported after the hide ($1)"
  awk -v m="$margin" '
    $1 == "flash" {
      if ($6 == "nan") { printf "square %d: reported lit %d ms while the screen did not show it\n", $3, $4; bad = 1; next }
      d = $4 - $6; if (d < 0) d = -d
      if (d > m + $7) { printf "square %d: reported %d ms, the screen showed %.1f (within %.1f) ms\n", $3, $4, $6, $7; bad = 1 }
    }
    END { exit bad }' "$out" >&2 || fail "a flash the screen did not show was timed ($1)"
  sources "$1"
  echo "a hidden show ($1) was started again: every reported time is one the screen showed"
}
hidden_show unmap
command -v openbox >/dev/null && hidden_show minimise
