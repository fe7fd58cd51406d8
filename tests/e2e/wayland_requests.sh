# What the program asked of a Wayland compositor, from its WAYLAND_DEBUG
# log (the program's stderr): the requests, and the window each dialog was
# given as its parent. For the scripts that play on Wayland (weston, KWin,
# mutter); each defines fail and keeps the log in $work/stderr.log.

requests() { grep -E '^\[ *[0-9]+\.[0-9]+\]  -> ' "$work/stderr.log" || true; }

# Every dialog belongs to the window it was opened from: the name prompt and
# the dialogs named (by default the settings, the help and the author card)
# to the game window, the box that refuses an empty name to the prompt. A
# dialog names its parent before its title, and ids come back after a
# destroy, so both are read in order.
# Usage: check_dialog_parents [DIALOG_TITLE ...]
check_dialog_parents() {
  local parents game_size owner dialog
  [ $# -gt 0 ] || set -- "Параметры игры (настройки игры)" 'Справка по программе "Квадрикс"' "Команда Квадрикс"
  parents=$(requests | awk '
    match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
      split(substr($0, RSTART, RLENGTH), a, "@"); id = a[3] + 0; gen[id]++; next }
    match($0, /xdg_toplevel@[0-9]+\.set_max_size\([0-9]+, [0-9]+\)/) {
      s = substr($0, RSTART, RLENGTH); split(s, a, /[@.(]/); id = a[2] + 0
      sub(/.*set_max_size\(/, "", s); sub(/\)/, "", s); size[id "#" gen[id]] = s; next }
    match($0, /xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel@[0-9]+\)/) {
      s = substr($0, RSTART, RLENGTH); split(s, a, /[@.(]/); id = a[2] + 0
      sub(/.*\(xdg_toplevel@/, "", s); p = s + 0; parent[id "#" gen[id]] = p "#" gen[p]; next }
    match($0, /xdg_toplevel@[0-9]+\.set_title\(".*"\)/) {
      s = substr($0, RSTART, RLENGTH); split(s, a, /[@.(]/); id = a[2] + 0
      sub(/^[^"]*"/, "", s); sub(/"\)$/, "", s); title[id "#" gen[id]] = s; next }
    END {
      for (k in title) {
        p = (k in parent) ? parent[k] : ""
        name = (p == "") ? "none" : title[p] " " size[p]
        print title[k] " -> " name
      }
    }')
  echo "$parents"
  game_size=$(echo "$parents" | awk -F' -> ' '$1 == "Ввод имени" {print $2; exit}')
  [[ "$game_size" = "Квадрикс "* ]] && [ "$game_size" != "Квадрикс 400, 300" ] \
    || fail "the name prompt belongs to '$game_size', not to the game window"
  for dialog in "$@"; do
    owner=$(echo "$parents" | awk -F' -> ' '$1 == d {print $2; exit}' d="$dialog")
    [ "$owner" = "$game_size" ] || fail "$dialog belongs to '$owner', not to the game window"
  done
  owner=$(echo "$parents" | awk -F' -> ' '$1 == "Квадрикс" && $2 ~ /^Ввод имени/ {print $2; exit}')
  [ -n "$owner" ] || fail "the refusal box does not belong to the name prompt"
}
