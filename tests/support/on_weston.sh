#!/usr/bin/env bash
# Runs a test program natively on Wayland: weston's headless back end (no
# display, no input, no X server) in a runtime folder of the test's own, the
# program on Qt's Wayland plugin with LIBRARY preloaded into it alone (not
# into weston). Skipped (77) where weston or its headless back end is
# missing.
# Usage: on_weston.sh LIBRARY PROGRAM [ARGUMENTS ...]
set -euo pipefail
preload=$1
shift
command -v weston >/dev/null || { echo "SKIP: weston not installed (Debian: weston)"; exit 77; }
backends=(/usr/lib/*/libweston-*/headless-backend.so /usr/lib/libweston-*/headless-backend.so)
[ -e "${backends[0]}" ] || [ -e "${backends[1]:-}" ] || { echo "SKIP: weston has no headless back end"; exit 77; }
work=$(mktemp -d)
weston=
cleanup() {
  [ -z "$weston" ] || { kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=kvadriks-frames QT_QPA_PLATFORM=wayland
unset DISPLAY QT_SCALE_FACTOR
weston --backend=headless-backend.so --no-config --socket="$WAYLAND_DISPLAY" --idle-time=0 >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
  kill -0 "$weston" 2>/dev/null || break
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || { echo "FAIL: weston did not start: $(cat "$work/weston.log")" >&2; exit 1; }
# A program built with AddressSanitizer needs its runtime loaded first. Its
# leaks are not counted: Qt's Wayland plugin leaves its globals and Mesa's EGL
# set-up unfreed at the end, and Mesa's driver is unloaded by then, so no
# suppression can name them.
asan=$(ldd "$1" 2>/dev/null | awk '/libasan/ { print $3; exit }')
[ -z "$asan" ] || export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
status=0
LD_PRELOAD=${asan:+$asan:}$preload "$@" || status=$?
exit "$status"
