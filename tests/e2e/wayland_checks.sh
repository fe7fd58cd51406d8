# What the scripts that play on Wayland (weston, KWin, mutter) check alike:
# the program's requests from its WAYLAND_DEBUG log (its stderr, kept in
# $work/stderr.log), the waits for the history's lines, the answer to a
# game, the window each dialog was given as its parent, and the title
# screen's time from a series of shots. Needs lib.sh.

requests() { grep -E '^\[ *[0-9]+\.[0-9]+\]  -> ' "$work/stderr.log" || true; }
# A failure is followed by what the program printed besides that log.
fail_details() {
  [ -s "$work/stderr.log" ] && grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$work/stderr.log" | head -n 20
}
history() { iconv -f cp1251 -t utf-8 "$work/История.txt"; }
# The name line of Tester, and the history's length, as waits of up to 30 s:
# a window goes before the line it makes is written, and on a busy machine
# the line lands a while later (a history that is no longer empty may not
# hold the whole line yet).
wait_name_line() {
  for _ in $(seq 300); do
    history | grep -qE $'^Tester :> [0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$' && return 0
    sleep 0.1
  done
  return 1
}
# Usage: wait_lines N
wait_lines() {
  for _ in $(seq 300); do
    [ "$(history | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The colour of a shot's pixel, as RRGGBB.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }

# The answer to a game whose first square was clicked, as the history and
# the screen tell it: the history's second line a victory with the square
# lime, or a defeat by square 0 with the square red. Sets result.
# Usage: check_answer SHOT X Y   (X Y: a pixel inside the clicked square)
check_answer() {
  result=$(history | sed -n 2p)
  case "$result" in
    $'   Победа!\r') [ "$(pixel "$1" "$2" "$3")" = 00FF00 ] || fail "the right square is not lime" ;;
    *)
      echo "$result" | grep -qE $'^   Поражение! Правильный ответ [1-5] \\([0-9]+ мс\\), а не 0 \\([0-9]+ мс\\)!\r$' \
        || fail "result line: $result"
      [ "$(pixel "$1" "$2" "$3")" = FF0000 ] || fail "the chosen square is not red: $(pixel "$1" "$2" "$3")" ;;
  esac
}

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

# The title screen from shots taken while the program starts: each line of
# $work/title-shots is "BEFORE_MS AFTER_MS I" for the shot $work/t<I>.ppm (a
# line may name the shot of the line before, unchanged). `changed FILE`, the
# script's own, prints the box where a shot differs from the empty screen.
# Sets title_box ("400 300 X Y"), tx, ty and longest (the most milliseconds
# the title can have been on the screen); fails unless that is 2.9 s or more.
# Usage: title_from_shots WHERE
title_from_shots() {
  local before after i shown= box= w h
  title_box=
  : >"$work/title-boxes"
  while read -r before after i; do
    [ "$i" = "$shown" ] || { box=$(changed "$work/t$i.ppm"); shown=$i; }
    echo "$before $after $box" >>"$work/title-boxes"
    read -r w h _ _ <<<"$box"
    if [ -z "$title_box" ] && [ "${w:-0}" = 400 ] && [ "${h:-0}" = 300 ]; then
      title_box=$box
      cp "$work/t$i.ppm" "$work/01-title.ppm"
      keep 01-title
    fi
  done <"$work/title-shots"
  [ -n "$title_box" ] || fail "no title screen of 400x300 on $1"
  read -r _ _ tx ty <<<"$title_box"
  longest=$(awk '
    { on = ($3 == 400 && $4 == 300) }
    !seen && !on { start = $1 }
    on { seen = 1 }
    seen && !on { print $2 - start; exit }' "$work/title-boxes")
  [ -n "$longest" ] || fail "the title was still there after 7 s"
  echo "the title was on screen at most $longest ms ($(wc -l <"$work/title-shots") shots)"
  [ "$longest" -ge 2900 ] || fail "the title was on screen for less than 2.9 s ($longest ms at most)"
}
