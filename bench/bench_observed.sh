#!/usr/bin/env bash
# The lit times the program reports against the times the screen showed, as
# seen by screen_observer (a separate X client polling the pixels): games of 6
# and of 25 squares, idle and with both cores kept busy by two CPU burners.
# Usage: bench/bench_observed.sh BUILD_DIR [games of 6=20] [games of 25=8] [idle|busy|both]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
games6=${2:-20} games25=${3:-8} modes=${4:-both}
exe=$build/src/app/kvadriks observer=$build/bench/screen_observer
[ -x "$observer" ] || { echo "no $observer (libxcb1-dev missing?)" >&2; exit 1; }
tmp=$(mktemp -d)
burners=()
cleanup() {
  for b in "${burners[@]}"; do kill "$b" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Percentiles of a column of numbers: one table row.
row() {
  sort -g | awk -v label="$1" -v name="$2" '
    { v[++n] = $1 }
    function pct(p) { return v[int(p * (n - 1) + 0.5) + 1] }
    END { if (n) printf "| %s | %s | %d | %.2f | %.2f | %.2f | %.2f |\n", label, name, n, pct(0.5), pct(0.9), pct(0.99), v[n] }'
}

# Error table of one run's file: reported (whole ms, what the player is judged
# by) and exact (before rounding) against seen; then the games.
report() {
  local label=$1 file=$2
  awk '$1 == "flash" && $6 != "nan" { d = $4 - $6; print (d < 0 ? -d : d) }' "$file" | row "$label" "reported (whole ms) vs seen"
  awk '$1 == "flash" && $6 != "nan" { d = $5 - $6; print (d < 0 ? -d : d) }' "$file" | row "$label" "exact vs seen"
  awk '$1 == "flash" && $6 != "nan" { print $7 }' "$file" | row "$label" "observer's half-width"
  # Beyond what the observer's own uncertainty explains.
  awk '$1 == "flash" && $6 != "nan" { d = $5 - $6; d = (d < 0 ? -d : d) - $7; print (d > 0 ? d : 0) }' "$file" \
    | row "$label" "exact vs seen, beyond the half-width"
  awk -v label="$label" '
    $1 == "flash" && $6 != "nan" { seen[$2, $3] = $6; half[$2, $3] = $7; idx[$2] = idx[$2] " " $3 }
    $1 == "flash" && $6 == "nan" { ++unseen }
    $1 == "game" {
      ++games; best = -1; longest = -1
      k = split(idx[$2], list, " ")
      for (j = 1; j <= k; ++j) if (seen[$2, list[j]] > longest) { longest = seen[$2, list[j]]; best = list[j] }
      if (best != $3) ++differs
      if (longest - seen[$2, $3] > 1) ++wrong
      # Shorter by more than 1 ms whatever the observer missed: the two
      # brackets themselves are more than 1 ms apart.
      if ((longest - half[$2, best]) - (seen[$2, $3] + half[$2, $3]) > 1) ++surely
      if ($5 != $6) ++mismatch
    }
    END {
      printf "%s: %d games; right square not the one seen longest: %d; by more than 1 ms: %d (beyond the half-widths: %d); flashes not seen: %d; games whose flash counts differ: %d\n", label, games, differs + 0, wrong + 0, surely + 0, unseen + 0, mismatch + 0 > "/dev/stderr"
    }' "$file"
}

run() {
  local mode=$1
  if [ "$mode" = busy ]; then
    for _ in 1 2; do ( exec nice -n 0 sh -c 'while :; do :; done' ) & burners+=($!); done
  fi
  "$here/observe_flash.sh" "$exe" "$observer" 6 "$games6" "$tmp/$mode-6"
  "$here/observe_flash.sh" "$exe" "$observer" 25 "$games25" "$tmp/$mode-25"
  for b in "${burners[@]}"; do kill "$b" 2>/dev/null || true; done
  burners=()
  cat "$tmp/$mode-6" "$tmp/$mode-25" >"$tmp/$mode-all"
}

echo "| load | ms | flashes | median | p90 | p99 | max |"
echo "|---|---|---|---|---|---|---|"
for mode in idle busy; do
  [ "$modes" = both ] || [ "$modes" = "$mode" ] || continue
  run "$mode" >&2
  [ -z "${KEEP:-}" ] || cp "$tmp"/$mode-* "$KEEP"/
  report "$mode, 6" "$tmp/$mode-6"
  report "$mode, 25" "$tmp/$mode-25"
  report "$mode, all" "$tmp/$mode-all"
  # How the program says it knows its times (flash ... SOURCE, the ninth field).
  awk -v label="$mode" '$1 == "flash" { n[$9]++ } END { for (s in n) printf "%s: %d flashes timed as %s\n", label, n[s], s > "/dev/stderr" }' "$tmp/$mode-all"
done
