# A display of the test's own, for the scripts that play the real program.
# Xvfb picks a free display itself and names it once it takes connections,
# so two tests never share one and nothing talks to a server not yet up.
# Sets xvfb (its process) and DISPLAY; anything after the folder runs Xvfb
# (a scheduling prefix, say).
# Usage: start_display WIDTHxHEIGHT FOLDER [prefix ...]
start_display() {
  local size=$1 folder=$2
  shift 2
  "$@" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 600); do [ -s "$folder/display" ] && break; sleep 0.05; done
  [ -s "$folder/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$folder/display")
  # A server that has just named its display may still turn the very first
  # client away: the program is started only once a client has got in.
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "FAIL: Xvfb on $DISPLAY takes no client" >&2
  exit 1
}
