# GNOME's compositor for the scripts that play the program on it: mutter as
# a native Wayland display server with no hardware (--headless) and one
# virtual monitor, inside a D-Bus session of the test's own, with PipeWire
# and WirePlumber in that session for mutter's screen casts. The player's
# keys and clicks go through mutter's remote desktop API (mutter_input.py),
# and the screenshots come from the screen cast of the monitor, the
# pictures mutter composited.
# Needs lib.sh, a D-Bus session bus of its own (in_own_bus) and a folder of
# the test's.

# Runs the calling script again inside a new D-Bus session bus of its own
# (dbus-run-session), unless it already is inside one; the bus goes when the
# script ends.
# Usage: in_own_bus "$0" "$@"
in_own_bus() {
  [ -n "${KVADRIKS_OWN_BUS:-}" ] && return 0
  KVADRIKS_OWN_BUS=1 exec dbus-run-session -- "$@"
}

# What the rig needs besides mutter; prints the first one missing.
mutter_rig_missing() {
  local p
  for p in mutter dbus-run-session gdbus pipewire wireplumber gst-launch-1.0 convert compare; do
    command -v "$p" >/dev/null || { echo "$p"; return 0; }
  done
  gst-inspect-1.0 pipewiresrc >/dev/null 2>&1 || { echo "gstreamer1.0-pipewire"; return 0; }
  # Debian's Python, whatever python3 comes first on the PATH.
  /usr/bin/python3 -c 'import dbus, gi; from gi.repository import GLib' 2>/dev/null \
    || { echo "python3-dbus or python3-gi"; return 0; }
  return 1
}

# Asks the bus until NAME has an owner, up to 30 s.
bus_name() {
  for _ in $(seq 300); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true && return 0
    sleep 0.1
  done
  return 1
}

# Starts PipeWire, WirePlumber and mutter (a virtual monitor of SIZE), then
# the remote desktop and screen cast sessions, and makes mutter's virtual
# pointer and keyboard (each is made at its first event; a program started
# before would see the keyboard arrive under it). Sets XDG_RUNTIME_DIR (a
# private folder), WAYLAND_DISPLAY, node (the cast's PipeWire node) and the
# processes: pipewire, wireplumber, mutter, MUTTER_INPUT (the coprocess),
# all stopped at the end (stop_mutter).
# Usage: start_mutter FOLDER SIZE
start_mutter() {
  local folder=$1 size=$2
  on_exit stop_mutter
  mutter_size=$size
  mkdir -m 0700 "$folder/runtime" "$folder/home"
  export XDG_RUNTIME_DIR=$folder/runtime WAYLAND_DISPLAY=kvadriks-mutter
  unset DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
  # The compositor's side keeps its settings and state in the test's folder,
  # none in the user's home.
  local -a stack=(env HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/config" XDG_STATE_HOME="$folder/home/state"
    XDG_CACHE_HOME="$folder/home/cache" XDG_DATA_HOME="$folder/home/data" GSETTINGS_BACKEND=memory)
  "${stack[@]}" pipewire >"$folder/pipewire.log" 2>&1 &
  pipewire=$!
  for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || fail "pipewire did not start: $(cat "$folder/pipewire.log")"
  "${stack[@]}" wireplumber >"$folder/wireplumber.log" 2>&1 &
  wireplumber=$!
  "${stack[@]}" mutter --wayland --headless --no-x11 --virtual-monitor "$size" --wayland-display "$WAYLAND_DISPLAY" \
    >"$folder/mutter.log" 2>&1 &
  mutter=$!
  for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "mutter did not start: $(cat "$folder/mutter.log")"
  bus_name org.gnome.Mutter.RemoteDesktop && bus_name org.gnome.Mutter.ScreenCast \
    || fail "mutter offers no remote desktop: $(cat "$folder/mutter.log")"
  kill -0 "$mutter" 2>/dev/null || fail "mutter ended: $(cat "$folder/mutter.log")"
  coproc MUTTER_INPUT { exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_input.py" 2>"$folder/input.log"; }
  mutter_folder=$folder
  tell start
  node=${input_answer#ok }
  echo "mutter: monitor $size, cast on PipeWire node $node"
  tell move 0 0
  tell key Shift_L
}

# One order to mutter_input.py; waits up to 30 s for its answer (in
# input_answer) and fails the test on an error or no answer.
# Usage: tell ORDER [ARGS ...]
tell() {
  [ -n "${MUTTER_INPUT_PID:-}" ] || fail "no input session for '$*'"
  printf '%s\n' "$*" >&"${MUTTER_INPUT[1]}"
  input_answer=
  read -r -t 30 input_answer <&"${MUTTER_INPUT[0]}" || true
  case $input_answer in
    ok*) ;;
    *) fail "'$*' to mutter: ${input_answer:-no answer} $(cat "${mutter_folder:-}/input.log" 2>/dev/null)" ;;
  esac
}
key() { tell key "$@"; sleep 0.05; }
# The pointer to X,Y of the monitor, then a left click; the motion is let
# reach the window before the button.
click_at() { tell move "$1" "$2"; sleep 0.2; tell click; }

# The end of a mutter test: the sessions, mutter, WirePlumber and PipeWire
# go (the caller's own processes have gone before).
stop_mutter() {
  local p pids=()
  if [ -n "${MUTTER_INPUT_PID:-}" ]; then
    [ -z "${MUTTER_INPUT[1]:-}" ] || printf 'stop\n' >&"${MUTTER_INPUT[1]}" 2>/dev/null || true
    pids+=("$MUTTER_INPUT_PID")
  fi
  for p in "${mutter:-}" "${wireplumber:-}" "${pipewire:-}"; do
    [ -z "$p" ] || pids+=("$p")
  done
  # The input client first (it ends its session), then the rest; whatever
  # is still there after 10 s is killed.
  for p in "${pids[@]}"; do
    for _ in $(seq 20); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill "$p" 2>/dev/null || true
  done
  for p in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}

# One picture of the monitor as mutter composited it, from the cast (the
# pointer left out): FILE in the format its name ends in. A cast stream
# hands a new client its current picture at once; one that finds the
# stream busy is tried again, up to five times.
# Usage: shoot FILE
shoot() {
  local png=$1.cast.png
  for _ in 1 2 3 4 5; do
    rm -f "$png"
    timeout 20 gst-launch-1.0 -q pipewiresrc path="$node" num-buffers=1 ! videoconvert ! video/x-raw,format=RGB ! pngenc compression-level=1 \
      ! filesink location="$png" >/dev/null 2>&1 && [ -s "$png" ] && break
    sleep 0.2
  done
  [ -s "$png" ] || fail "no picture from the screen cast"
  if [ "${1%.png}" = "$1" ]; then convert "$png" "$1"; rm -f "$png"; else mv "$png" "$1"; fi
}

# Every picture the cast sends, as numbered PNGs FOLDER/PREFIX-NNNN.png, until
# stop_recording: mutter sends one whenever the monitor's picture changes,
# and drops those a slow recorder is not ready for. Given a rectangle, only
# that part is kept, as raw pixels while recording (nothing to encode, so
# that a busy machine still keeps up with a fade) and made PNGs at the stop.
# Sets recorder (its process, stopped at the end unless before).
# Usage: start_recording FOLDER PREFIX [WIDTHxHEIGHT+X+Y]
start_recording() {
  local folder=$1 prefix=$2 crop=${3:-} w h x y
  recording=("$folder" "$prefix" "$crop")
  on_exit stop_recording
  if [ -z "$crop" ]; then
    gst-launch-1.0 -q -e pipewiresrc path="$node" ! videoconvert ! video/x-raw,format=RGB ! pngenc compression-level=1 \
      ! multifilesink location="$folder/$prefix-%04d.png" >"$folder/$prefix.log" 2>&1 &
  else
    IFS='x+' read -r w h x y <<<"$crop"
    # Four bytes a pixel: rows of raw video are padded to four bytes.
    gst-launch-1.0 -q -e pipewiresrc path="$node" \
      ! videocrop left="$x" top="$y" right=$((${mutter_size%x*} - x - w)) bottom=$((${mutter_size#*x} - y - h)) \
      ! videoconvert ! video/x-raw,format=RGBx ! multifilesink location="$folder/$prefix-%04d.raw" \
      >"$folder/$prefix.log" 2>&1 &
  fi
  recorder=$!
  # Running once its first picture is written.
  for _ in $(seq 600); do
    [ -s "$folder/$prefix-0000.png" ] || [ -s "$folder/$prefix-0000.raw" ] && return 0
    sleep 0.05
  done
  fail "the screen cast records nothing: $(cat "$folder/$prefix.log")"
}
stop_recording() {
  [ -n "${recorder:-}" ] || return 0
  kill -INT "$recorder" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$recorder" 2>/dev/null || break; sleep 0.1; done
  kill "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  recorder=
  local folder=${recording[0]} prefix=${recording[1]} crop=${recording[2]} f w h
  [ -n "$crop" ] || return 0
  IFS='x+' read -r w h _ _ <<<"$crop"
  for f in "$folder/$prefix"-*.raw; do
    [ -e "$f" ] || continue
    # The last may have been cut short by the stop.
    [ "$(stat -c %s "$f")" != $((w * h * 4)) ] || convert -size "${w}x$h" -depth 8 "rgba:$f" -alpha off "${f%.raw}.png" || true
    rm -f "$f"
  done
}

# mutter draws its desktop's gradient anew where a window was, a step of
# colour off here and there, and a text cursor blinks: two pictures are the
# same when no more than a cursor's pixels differ by more than that.
# Usage: alike A B
alike() {
  local n
  n=$(compare -fuzz 3% -metric AE "$1" "$2" null: 2>&1 || true)
  [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -le 64 ]
}

# Waits until two shots in a row are alike: mutter's animations are over and
# the keyboard's focus has gone where it goes. The last shot is FILE.
# Usage: settled FILE
settled() {
  shoot "$1"
  for _ in $(seq 60); do
    sleep 0.2
    shoot "$1.next.png"
    alike "$1" "$1.next.png" && { rm -f "$1.next.png"; return 0; }
    mv "$1.next.png" "$1"
  done
  return 1
}
