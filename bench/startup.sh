#!/usr/bin/env bash
# Time from starting the process to its first window being shown, and its
# peak memory, for the game and for a minimal Qt Widgets program, side by
# side under one Xvfb. Usage: bench/startup.sh BUILD_DIR [runs=15]
set -euo pipefail
build=$1
runs=${2:-15}
work=$(mktemp -d)
cp "$build/src/app/kvadriks" "$work/"
for n in $(seq 150 190); do [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }; done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1

# Prints "milliseconds peak-kB" for one start of the program.
measure() {
  local exe=$1 name=$2
  local start end pid id
  start=$(date +%s%N)
  "$exe" >/dev/null 2>&1 &
  pid=$!
  until id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1) && [ -n "$id" ]; do :; done
  end=$(date +%s%N)
  sleep 0.3
  local peak
  peak=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(( (end - start) / 1000 )) $peak"
}

median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

cd "$work"
game_t=(); game_m=(); min_t=(); min_m=()
for _ in $(seq "$runs"); do
  read -r t m <<<"$(measure "$work/kvadriks" "Квадрикс")"; game_t+=("$t"); game_m+=("$m")
  read -r t m <<<"$(measure "$build/bench/minimal_window" "minimal")"; min_t+=("$t"); min_m+=("$m")
done
gt=$(printf '%s\n' "${game_t[@]}" | median); mt=$(printf '%s\n' "${min_t[@]}" | median)
gm=$(printf '%s\n' "${game_m[@]}" | median); mm=$(printf '%s\n' "${min_m[@]}" | median)
printf '%-22s %14s %14s\n' "" "start ms" "peak MB"
printf '%-22s %14.1f %14.1f\n' "kvadriks" "$(echo "$gt/1000" | bc -l)" "$(echo "$gm/1024" | bc -l)"
printf '%-22s %14.1f %14.1f\n' "minimal Qt window" "$(echo "$mt/1000" | bc -l)" "$(echo "$mm/1024" | bc -l)"
printf '%-22s %14.2fx %13.2fx\n' "ratio" "$(echo "$gt/$mt" | bc -l)" "$(echo "$gm/$mm" | bc -l)"
