# A display of the test's own, for the scripts that play the real program, and
# the waits on its windows by name (window, gone). Needs lib.sh.

# Xvfb picks a free display itself and names it once it takes connections,
# so two tests never share one and nothing talks to a server not yet up.
# Sets xvfb (its process) and DISPLAY, and puts stop_display on the stack;
# anything after the folder runs Xvfb (a scheduling prefix, say).
# Usage: start_display WIDTHxHEIGHT FOLDER [prefix ...]
start_display() {
  local size=$1 folder=$2
  shift 2
  on_exit stop_display
  # -noreset: an X server resets itself whenever its last client leaves, and
  # a client that connects during the reset is turned away (a test's first
  # window, or openbox, right after a probe or a tool has come and gone).
  "$@" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$folder/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 600); do [ -s "$folder/display" ] && break; sleep 0.05; done
  [ -s "$folder/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$folder/display")
  # The program is started only once a client has got in.
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
  fail "Xvfb on $DISPLAY takes no client"
}

# Ends the display and waits until its server has gone: a server still on
# its way out keeps its socket, and the next test's Xvfb, given the display
# number just freed, would share it with a dying one.
stop_display() {
  stop_process "${xvfb:-}"
  xvfb=
}

# Waits until a visible window with exactly this name exists; prints its id.
# One that closes while we look is simply not found this time.
# Usage: window NAME [tries of 0.1 s, 100]
window() {
  local name=$1 tries=${2:-100} id
  for _ in $(seq "$tries"); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The same for a window of this size too ("400x300"), or with "!400x300" of
# any other size, and other than the window EXCEPT when given; prints its id.
# Usage: sized_window NAME SIZE [tries of 0.1 s, 100] [EXCEPT]
sized_window() {
  local name=$1 size=$2 tries=${3:-100} except=${4:-} id geometry
  for _ in $(seq "$tries"); do
    for id in $(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null || true); do
      [ "$id" != "$except" ] || continue
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/{print $2}' || true)
      [ -n "$geometry" ] || continue  # gone meanwhile
      if [ "${size#!}" != "$size" ]; then
        [ "$geometry" != "${size#!}" ] && { echo "$id"; return 0; }
      elif [ "$geometry" = "$size" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Waits up to 5 s until no visible window has exactly this name.
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Runs the command until it succeeds, every 0.1 s, up to 30 s unless told:
# what the program writes as a window closes (the name line, a settings
# line) may land a moment after the window is gone, later on a busy machine.
# Usage: eventually [TRIES] COMMAND ...
eventually() {
  local tries=300
  if [[ $1 =~ ^[0-9]+$ ]]; then tries=$1; shift; fi
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# openbox on the display, for the scripts that play under a real window
# manager; returns once it manages the screen. Sets wmpid (its process), to
# be stopped at the end.
# Usage: start_openbox FOLDER
start_openbox() {
  openbox >"$1/openbox.log" 2>&1 &
  wmpid=$!
  on_exit 'stop_process "$wmpid"'
  for _ in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "openbox did not start: $(cat "$1/openbox.log")"
}

# The author card's keys as a player types them: Shift+K, then the rest. The
# card reads where each key is on the board, not what it writes.
type_card_keys() {
  xdotool keydown shift; sleep 0.05; xdotool key k; xdotool keyup shift
  for k in v a d r i k 2 9 0 KP_9 2 0 1 3; do xdotool key "$k"; sleep 0.05; done
}
