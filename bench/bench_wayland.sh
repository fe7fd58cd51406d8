#!/usr/bin/env bash
# The lit times the program reports on Wayland against weston's own record of
# when it presented each edge (tests/e2e/e2e_wayland_timing.sh: weston's X11
# back end inside Xvfb, its --debug timeline as the observer), idle and with
# both cores kept busy by two CPU burners. Prints the differences between the
# reported and the presented lit times (median, p99, max) and how many games'
# right squares differ from the one presented longest.
# Usage: bench/bench_wayland.sh BUILD_DIR [games=10] [idle|busy|both]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
games=${2:-10} modes=${3:-both}
exe=$build/src/app/kvadriks
tmp=$(mktemp -d)
burners=()
cleanup() {
  for b in "${burners[@]}"; do kill "$b" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

row() {
  sort -g | awk -v label="$1" -v name="$2" '
    { v[++n] = $1 }
    function pct(p) { return v[int(p * (n - 1) + 0.5) + 1] }
    END { if (n) printf "| %s | %s | %d | %.3f | %.3f | %.3f |\n", label, name, n, pct(0.5), pct(0.99), v[n] }'
}

echo "| load | difference, ms | flashes | median | p99 | max |"
echo "|---|---|---|---|---|---|"
for mode in idle busy; do
  [ "$modes" = both ] || [ "$modes" = "$mode" ] || continue
  if [ "$mode" = busy ]; then
    for _ in 1 2; do (while :; do :; done) & burners+=($!); done
  fi
  out=$tmp/$mode
  : >"$out"
  "$here/../tests/e2e/e2e_wayland_timing.sh" "$exe" "$games" "$out" >"$tmp/$mode.log" 2>&1 \
    || { echo "| $mode | run failed: $(tail -n 1 "$tmp/$mode.log") |"; }
  # flash GAME INDEX REPORTED_MS LIT_MS PRESENTED_LIT_MS EDGE_ERROR_MS
  awk '$1 == "flash" { d = $5 - $6; print (d < 0 ? -d : d) }' "$out" | row "$mode" "exact lit vs presented"
  awk '$1 == "flash" { d = $4 - $6; print (d < 0 ? -d : d) }' "$out" | row "$mode" "reported (whole ms) vs presented"
  awk '$1 == "flash" { print $7 }' "$out" | row "$mode" "edge vs its presentation"
  awk -v mode="$mode" '$1 == "game" { n++; if ($3 != $4) bad++ } END { printf "| %s | games judged otherwise than presented | %d | %d | | |\n", mode, n, bad }' "$out"
  for b in "${burners[@]}"; do kill "$b" 2>/dev/null || true; done
  burners=()
done
