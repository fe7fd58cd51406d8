# weston for the scripts that play the program on Wayland: its desktop shell
# on the X11 back end, inside the display of display.sh, so that xdotool's
# keys and clicks reach weston's seat and a screenshot of the display is
# weston's output. Needs lib.sh, DISPLAY (start_display) and a folder of the
# test's. Sets weston (its process, stopped at the end), output (weston's X
# window), XDG_RUNTIME_DIR and WAYLAND_DISPLAY; anything after the folder
# goes to weston (--debug, say).
# Usage: start_weston FOLDER [weston options ...]
start_weston() {
  local folder=$1
  shift
  mkdir -m 0700 "$folder/runtime"
  export XDG_RUNTIME_DIR=$folder/runtime WAYLAND_DISPLAY=kvadriks-test
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR
  weston --backend=x11-backend.so --width=1200 --height=900 --socket="$WAYLAND_DISPLAY" --idle-time=0 "$@" \
    >"$folder/weston.log" 2>&1 &
  weston=$!
  on_exit 'stop_process "$weston"'
  for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start: $(cat "$folder/weston.log")"
  output=
  for _ in $(seq 100); do
    output=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1 || true)
    [ -n "$output" ] && break
    sleep 0.05
  done
  [ -n "$output" ] || fail "no weston window"
  xdotool windowfocus --sync "$output"
  # weston moves its pointer by how far the X pointer went since the last
  # motion it saw, and sees none until the pointer has moved once inside its
  # window: its pointer starts at 0,0 whatever the X pointer's place. Moved
  # to 0,0 and back once, both agree, and a move goes where it is sent.
  xdotool mousemove --sync 0 0
  xdotool mousemove --sync 1 1
  xdotool mousemove --sync 0 0
}

# weston's output without its panel (the clock changes), as a picture.
shoot() { import -window root -crop 1200x860+0+40 +repage -depth 8 "$1"; }

# Waits until two shots in a row are the same: weston's animations are over
# and the keyboard's focus has gone where it goes. The last shot is FILE.
# Usage: settled FILE
settled() {
  shoot "$1"
  for _ in $(seq 50); do
    sleep 0.2
    shoot "$1.next.ppm"
    [ "$(compare -metric AE "$1" "$1.next.ppm" null: 2>&1 || true)" = 0 ] && { rm -f "$1.next.ppm"; return 0; }
    mv "$1.next.ppm" "$1"
  done
  return 1
}

# The rectangle (WIDTH HEIGHT X Y, in the shot) of the new grid's squares,
# the blue and magenta cells. The window's icon has both colours too, in
# spots too small to fill a block of 20 pixels. Screen y is 40 more.
# Usage: grid_of SHOT
grid_of() {
  local mask=$1.squares.ppm bw bh bx by
  convert "$1" -fuzz 0 -fill black -opaque '#FFFFFF' -fill white -opaque '#0000FF' -opaque '#FF00FF' \
    -fill black +opaque '#FFFFFF' "$mask"
  read -r bw bh bx by <<<"$(convert "$mask" -scale 5% -threshold 99% -trim -format '%w %h %X %Y' info: | tr -d '+')"
  convert "$mask" -crop "$(((bw + 2) * 20))x$(((bh + 2) * 20))+$(((bx - 1) * 20))+$(((by - 1) * 20))" \
    -trim -format '%w %h %X %Y' info: | tr -d '+'
}
