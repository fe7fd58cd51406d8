# KWin for the scripts that play the program natively on Wayland under it:
# kwin_wayland's virtual back end (no X server, no display hardware) on a
# session bus of the test's own, the player's hands through KWin's fake
# input protocol (tests/support/fakeinput.c) and the screenshots through its
# D-Bus screenshot service (kwin_shot.py). Sourced by e2e_kwin.sh, after
# lib.sh.

# Why the test cannot run here, on standard output; nothing when it can.
# Usage: kwin_missing FAKEINPUT
kwin_missing() {
  command -v kwin_wayland >/dev/null || { echo "kwin_wayland not installed (Debian: kwin-wayland)"; return; }
  [ "$1" != none ] && [ -x "$1" ] || { echo "no fakeinput client (Debian: plasma-wayland-protocols)"; return; }
  command -v wayland-info >/dev/null || { echo "wayland-info not installed (Debian: wayland-utils)"; return; }
  command -v dbus-run-session >/dev/null || { echo "dbus-run-session not installed (Debian: dbus-bin)"; return; }
  /usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3's dbus module not installed (Debian: python3-dbus)"; return; }
  command -v convert >/dev/null || { echo "ImageMagick not installed (Debian: imagemagick)"; return; }
}

# KWin on a virtual screen of WIDTHxHEIGHT, its socket, runtime folder and
# settings in FOLDER (so that nothing of the user's own desktop settings
# counts, and nothing is written to the user's home). Its animations take
# no time: a window is there or gone, and what fades is what the program
# fades. /usr/bin/kwin_wayland carries a file capability (cap_sys_resource
# on Debian 12) that a container may not grant, and then does not start at
# all: a copy of it in FOLDER carries none. Needs the session bus KWin is
# to serve (dbus-run-session). Sets kwin (its process, stopped at the end),
# XDG_RUNTIME_DIR and WAYLAND_DISPLAY; returns once its screenshot service
# answers.
# Usage: start_kwin FOLDER WIDTH HEIGHT
start_kwin() {
  local folder=$1 width=$2 height=$3
  mkdir -m 0700 "$folder/runtime"
  mkdir -p "$folder/kwin-config" "$folder/kwin-cache" "$folder/kwin-data"
  printf '[KDE]\nAnimationDurationFactor=0\n' >"$folder/kwin-config/kdeglobals"
  cp "$(command -v kwin_wayland)" "$folder/kwin_wayland"
  export XDG_RUNTIME_DIR=$folder/runtime WAYLAND_DISPLAY=kvadriks-kwin
  unset DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
  XDG_CONFIG_HOME=$folder/kwin-config XDG_CACHE_HOME=$folder/kwin-cache XDG_DATA_HOME=$folder/kwin-data \
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$folder/kwin_wayland" --virtual --width "$width" --height "$height" --socket "$WAYLAND_DISPLAY" \
    --no-lockscreen >"$folder/kwin.log" 2>&1 &
  kwin=$!
  on_exit 'stop_process "$kwin"'
  for _ in $(seq 600); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    kill -0 "$kwin" 2>/dev/null || break
    sleep 0.05
  done
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "kwin_wayland did not start: $(tail -n 20 "$folder/kwin.log")"
  for _ in $(seq 300); do
    "$kwin_dir/kwin_shot.py" "$folder/kwin-ready.ppm" 2>/dev/null && return 0
    kill -0 "$kwin" 2>/dev/null || break
    sleep 0.1
  done
  fail "KWin's screenshot service does not answer: $(tail -n 20 "$folder/kwin.log")"
}
kwin_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The player's hands: one fakeinput client for the whole test, reading its
# orders on a pipe. KWin gives its seat a pointer and a keyboard for as long
# as a fake input device is there: a client for each order would make them
# come and go, and the program, which makes its wl_pointer anew each time,
# would miss a press that comes with the pointer. Sets hands_pid (stopped
# at the end).
# Usage: start_hands FAKEINPUT
start_hands() {
  coproc HANDS { "$1" 2>&1; }
  hands_pid=$HANDS_PID
  on_exit 'stop_process "$hands_pid"'
}

# Carries out each order (fakeinput's words) and waits for its "ok"; false,
# with fakeinput's answer on standard error, for anything else or none in
# 30 s.
# Usage: hands ORDER ...
hands() {
  local order answer
  for order; do
    echo "$order" >&"${HANDS[1]}" || { echo "fakeinput has gone" >&2; return 1; }
    answer=
    read -r -t 30 answer <&"${HANDS[0]}" || true
    [ "$answer" = ok ] || { echo "fakeinput: $order: ${answer:-no answer}" >&2; return 1; }
  done
}

# KWin's whole screen (or an area: X Y W H) as a picture.
# Usage: shoot FILE [X Y W H]
shoot() { "$kwin_dir/kwin_shot.py" "$@"; }

# Waits until two shots in a row are the same: the program has drawn what
# it draws and the keyboard's focus has gone where it goes. The last shot is
# FILE.
# Usage: settled FILE
settled() {
  shoot "$1" || return 1
  for _ in $(seq 50); do
    sleep 0.2
    shoot "$1.next.ppm" || return 1
    [ "$(compare -metric AE "$1" "$1.next.ppm" null: 2>&1 || true)" = 0 ] && { rm -f "$1.next.ppm"; return 0; }
    mv "$1.next.ppm" "$1"
  done
  return 1
}
