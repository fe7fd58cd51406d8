# Keymaps of the kind a virtual keyboard loads, for the scripts that type the
# author card's sequence: on the standard keyboard's codes (evdev: AE01 … AE10
# are codes 10 … 19), the given letters on the digit row, other letters on
# the bottom row (AB01 …) and the digits 1 … 0 on the top letter row (AD01 …
# AD10, codes 24 … 33). xdotool finds each key by what the keymap puts on it.
# The keymap goes into the X display (xkbcomp), and into FOLDER/xkb/symbols/us
# for weston: its X11 backend compiles its own keymap from the names on the
# root window (evdev, pc105, us), and with XDG_CONFIG_HOME=FOLDER libxkbcommon
# finds this "us" before the system's. Needs lib.sh.
# Usage: load_keymap FOLDER "ROW LETTERS" ["BOTTOM LETTERS"]
load_keymap() {
  local folder=$1 row=($2) bottom=(${3:-}) i keys=""
  local digits=(1 2 3 4 5 6 7 8 9 0)
  for i in "${!row[@]}"; do keys+=$(printf '  key <AE%02d> { [ %s, %s ] };\n' $((i + 1)) "${row[$i]}" "${row[$i]^^}")$'\n'; done
  for i in "${!bottom[@]}"; do keys+=$(printf '  key <AB%02d> { [ %s, %s ] };\n' $((i + 1)) "${bottom[$i]}" "${bottom[$i]^^}")$'\n'; done
  for i in "${!digits[@]}"; do keys+=$(printf '  key <AD%02d> { [ %s ] };\n' $((i + 1)) "${digits[$i]}")$'\n'; done
  mkdir -p "$folder/xkb/symbols"
  printf 'default partial alphanumeric_keys\nxkb_symbols "basic" {\n%s};\n' "$keys" >"$folder/xkb/symbols/us"
  cat >"$folder/keymap.xkb" <<KEYMAP
xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc"
$keys  };
};
KEYMAP
  xkbcomp -w 0 "$folder/keymap.xkb" "$DISPLAY" 2>"$folder/xkbcomp.log" \
    || fail "xkbcomp: $(cat "$folder/xkbcomp.log")"
  [ "$(xmodmap -pke | awk '$2 == 10 {print $4}')" = "${row[0]}" ] \
    || fail "the keymap did not load: $(xmodmap -pke | sed -n 3p)"
}
