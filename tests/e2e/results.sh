#!/usr/bin/env bash
# kvadriks --results on a small history, with no display of any kind, as an
# ordinary user (nobody, when run as root): the record as text and as CSV,
# one player, the history the game would use, a history under a name that is
# not UTF-8, a history that is not there; names a terminal or a spreadsheet
# would obey, a name of 10 MB, and one player more than a whole record keeps;
# and not a byte of any file changed.
# Usage: results.sh PATH/TO/kvadriks
set -euo pipefail
export LC_ALL=C.UTF-8

exe=$1
. "$(dirname "$0")/lib.sh"
work_folder
out=$(mktemp -d)
on_exit 'rm -rf "$out"'

# A portable copy with its files beside it, a home and a data folder.
mkdir "$work/bin" "$work/home" "$work/data" "$work/cwd"
cp "$exe" "$work/bin/kvadriks"
printf '[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n' | iconv -f utf-8 -t cp1251 \
  >"$work/bin/Программа.ini"
# Тестер wins 7 of 10 at Count 6 on the first day; Гость sets Count 10 and
# loses twice; Тестер wins once more at Count 10 the next day, beside a line
# no version of the game writes.
{
  printf 'Тестер :> 12.03.2024 10:00:00\r\n'
  for _ in 1 2 3 4 5 6 7; do printf '   Победа!\r\n'; done
  printf '   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!\r\n'
  printf '   Поражение! Правильный ответ 0 (330 мс), а не 1 (300 мс)!\r\n'
  printf '   Поражение! Правильный ответ 1 (305 мс), а не -1 (0 мс)!\r\n'
  printf 'Гость :> 12.03.2024 11:00:00\r\n'
  printf '   Параметры: Count = 10; minSek = 300; interv = 300\r\n'
  printf '   Поражение! Правильный ответ 2 (320 мс), а не 4 (310 мс)!\r\n'
  printf '   Поражение! Правильный ответ 5 (340 мс), а не 1 (300 мс)!\r\n'
  printf 'Тестер :> 13.03.2024 09:00:00\r\n'
  printf '   Победа!\r\n'
  printf 'непонятная строка\r\n'
} | iconv -f utf-8 -t cp1251 >"$work/bin/История.txt"
cp "$work/bin/История.txt" "$work/fixture.txt"
# Names as typed at the prompt: one sets the terminal's title and clears the
# screen, one is a formula. Then 4,097 players, one past what a whole record
# keeps.
{
  printf '\033]0;pwned\007\033[2J :> 12.03.2024 10:00:00\r\n   Победа!\r\n'
  printf '=1+1 :> 12.03.2024 10:05:00\r\n   Поражение! Правильный ответ 2 (300 мс), а не 4 (312 мс)!\r\n'
} | iconv -f utf-8 -t cp1251 >"$work/names.txt"
# A name of 10 MB, far past the longest line the record keeps: the games
# after it are nobody's, never the player's before.
{
  printf 'Тестер :> 12.03.2024 10:00:00\r\n   Победа!\r\n'
  head -c 10000000 /dev/zero | tr '\0' 'x'
  printf ' :> 12.03.2024 11:00:00\r\n   Победа!\r\n'
  printf '   Поражение! Правильный ответ 2 (300 мс), а не 4 (312 мс)!\r\n'
  printf 'Тестер :> 12.03.2024 12:00:00\r\n   Победа!\r\n'
} | iconv -f utf-8 -t cp1251 >"$work/long.txt"
# shellcheck disable=SC2046
printf 'P%05d :> 12.03.2024 10:00:00\r\n   Победа!\r\n' $(seq 0 4096) | iconv -f utf-8 -t cp1251 >"$work/many.txt"
# The same history under a name that is not UTF-8, as a path from the system.
odd=$work/$'h\xff.txt'
cp "$work/fixture.txt" "$odd"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R nobody:nogroup "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
tree() { (cd "$work" && find . -printf '%y %m %u %s %T@ %p\n' | sort && md5sum bin/* fixture.txt names.txt long.txt many.txt "$odd"); }
before=$(tree)

program() {
  (ulimit -c 0; cd "$work/cwd" && exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" \
    XDG_DATA_HOME="$work/data" "$work/bin/kvadriks" "$@")
}
run() { rc=0; program "$@" >"$out/stdout" 2>"$out/stderr" || rc=$?; }
ok() {
  [ "$rc" = 0 ] || fail "$*: exit code $rc; $(cat "$out/stderr")"
  [ ! -s "$out/stderr" ] || fail "$*: wrote to stderr: $(cat "$out/stderr")"
  iconv -f UTF-8 -t UTF-8 "$out/stdout" >/dev/null || fail "$*: not UTF-8"
}
line() { sed -n "$1p" "$out/stdout"; }

# The record as text: a line per player first, then each one's days.
run --results --history "$work/fixture.txt"
ok "--results --history"
[ "$(line 1)" = "Тестер: игр 11, побед 8, доля побед 72,7 %, случай 16,1 %: лучше случая (p < 0,0001)" ] ||
  fail "first player: $(line 1)"
[ "$(line 2)" = "Гость: игр 2, побед 0, доля побед 0,0 %, случай 10,0 %: мало игр" ] ||
  fail "second player: $(line 2)"
[ "$(line 3)" = "Строк, которые не удалось прочитать и пришлось пропустить: 1" ] || fail "unreadable lines: $(line 3)"
grep -qE '^  12\.03\.2024 +10 +7 +70,0 % +16,7 % .* 0,0005 +6 +16  лучше случая$' "$out/stdout" ||
  fail "Тестер's first day: $(cat "$out/stdout")"
grep -qE '^  13\.03\.2024 +1 +1 +100,0 % +10,0 % .* — +10 +—  мало игр$' "$out/stdout" ||
  fail "Тестер's second day: $(cat "$out/stdout")"

# The form and the bests above the table, and a row for each Count.
grep -qx '  Самая длинная серия побед: 7 (12.03.2024)' "$out/stdout" || fail "the longest streak: $(cat "$out/stdout")"
grep -qx '  Лучший день (от 10 игр): 12.03.2024, побед 7 из 10 (70,0 %)' "$out/stdout" || fail "the best day"
# With no --history: the history beside this portable copy, the same record.
cp "$out/stdout" "$out/with-path"
run --results
ok "--results"
cmp -s "$out/stdout" "$out/with-path" || fail "the game's own history reads differently: $(diff "$out/with-path" "$out/stdout")"

# A path is taken as the system's bytes, whatever they spell.
run --results --history "$odd"
ok "--results --history with a name that is not UTF-8"
cmp -s "$out/stdout" "$out/with-path" || fail "the history under an odd name reads differently: $(cat "$out/stdout")"
run --results "--history=$odd"
ok "--results --history=NAME with a name that is not UTF-8"
cmp -s "$out/stdout" "$out/with-path" || fail "--history=NAME reads differently: $(cat "$out/stdout")"

# A row for each Count.
run --results --by count --player Тестер --history "$work/fixture.txt"
ok "--results --by count"
grep -qx 'Тестер, по Count:' "$out/stdout" || fail "no table by Count: $(cat "$out/stdout")"
grep -qE '^  6 +10 +7 +70,0 % +16,7 % .* 0,0005 +— +16  лучше случая$' "$out/stdout" || fail "Count 6: $(cat "$out/stdout")"
grep -qE '^  10 +1 +1 +100,0 % +10,0 % .* — +— +—  мало игр$' "$out/stdout" || fail "Count 10: $(cat "$out/stdout")"

# CSV: a header, then per player a total and a row per run.
run --results --csv --by run --player Тестер --history "$work/fixture.txt"
ok "--results --csv"
[ "$(line 1 | cut -d, -f1-8)" = "player,row,first_day,last_day,first_run,last_run,games,wins" ] || fail "CSV header: $(line 1)"
[ "$(wc -l <"$out/stdout")" = 4 ] || fail "CSV rows: $(cat "$out/stdout")"
[ "$(line 2 | cut -d, -f1-10)" = "Тестер,total,2024-03-12,2024-03-13,1,2,11,8,0.727273,0.160606" ] ||
  fail "CSV total: $(line 2)"
[ "$(line 4 | cut -d, -f1-8)" = "Тестер,run,2024-03-13,2024-03-13,2,2,1,1" ] || fail "CSV second run: $(line 4)"

# CSV for a spreadsheet with a decimal comma: UTF-8 with a BOM, ";", CR LF;
# read back as Excel's dialect, its cells are --csv's, numbers and all.
for history in fixture.txt names.txt; do
  run --results --csv --history "$work/$history"
  ok "--results --csv ($history)"
  cp "$out/stdout" "$out/rfc.csv"
  run --results --csv-excel --history "$work/$history"
  ok "--results --csv-excel ($history)"
  python3 - "$out/stdout" "$out/rfc.csv" <<'PY' || fail "--csv-excel ($history) does not read back as --csv"
import csv, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.startswith(b'\xef\xbb\xbf'), 'no BOM'
assert raw.count(b'\n') == raw.count(b'\r\n'), 'a line not ended by CR LF'
excel = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), dialect='excel', delimiter=';'))
rfc = list(csv.reader(open(sys.argv[2], encoding='utf-8', newline='')))
assert len(excel) == len(rfc) and len(excel) > 1, (len(excel), len(rfc))
numeric = {'rate', 'chance', 'wilson_low', 'wilson_high', 'p_better', 'p_worse', 'margin_mean_ms', 'p_adjusted'}
for row_e, row_r in zip(excel, rfc):
    assert len(row_e) == len(row_r) == len(rfc[0]), (row_e, row_r)
    for head, e, r in zip(rfc[0], row_e, row_r):
        if head in numeric and e and row_e is not excel[0]:
            assert '.' not in e, (head, e)
            assert abs(float(e.replace(',', '.')) - float(r)) == 0, (head, e, r)
        else:
            assert e == r, (head, e, r)
PY
done

# A name's escapes are shown, never sent to the terminal; in CSV a formula
# is text, and the numbers beside it stay numbers.
run --results --history "$work/names.txt"
ok "--results with names holding escapes"
! grep -q $'\033' "$out/stdout" || fail "an escape reached the terminal: $(od -c "$out/stdout" | head -3)"
[[ "$(line 1)" == '\x1B]0;pwned\x07\x1B[2J: игр 1, побед 1, '* ]] || fail "the name as shown: $(line 1)"
run --results --csv --history "$work/names.txt"
ok "--results --csv with a formula for a name"
[ "$(line 4 | cut -d, -f1-2)" = "'=1+1,total" ] || fail "CSV formula: $(line 4)"
[ "$(line 4 | cut -d, -f22-25)" = "1,-12,-12,0" ] || fail "CSV margins: $(line 4)"

# Players past the limit are said to be left out; one of them asked for by
# name is found.
run --results --history "$work/many.txt"
ok "--results with 4,097 players"
grep -qx 'Игроки сверх первых 4096 не учтены: их запусков 1, игр 1' "$out/stdout" ||
  fail "players past the limit: $(sed -n 4097,4100p "$out/stdout")"
! grep -q 'до первого имени' "$out/stdout" || fail "players past the limit taken for results without a name"
run --results --player P04096 --history "$work/many.txt"
ok "--results --player with the 4,097th player"
[[ "$(line 1)" == 'P04096: игр 1, побед 1, '* ]] || fail "the 4,097th player: $(line 1)"

# The games after a 10 MB name line are said to be left out, and the player
# before keeps only his own, in the text and in CSV.
run --results --history "$work/long.txt"
ok "--results with a 10 MB name"
[[ "$(line 1)" == 'Тестер: игр 2, побед 2, '* ]] || fail "the player before the long name: $(line 1)"
[ "$(line 2)" = "Строк, которые не удалось прочитать и пришлось пропустить: 1" ] || fail "the long line: $(line 2)"
[ "$(line 3)" = "Результатов после строки длиннее 4096 символов (не учтены): 2" ] ||
  fail "the games after the long name: $(line 3)"
[ "$(wc -c <"$out/stdout")" -lt 10000 ] || fail "the long name printed"
run --results --csv --history "$work/long.txt"
ok "--results --csv with a 10 MB name"
[ "$(wc -l <"$out/stdout")" = 3 ] || fail "CSV rows with a 10 MB name: $(cut -c1-200 "$out/stdout")"
[ "$(line 2 | cut -d, -f1-8)" = "Тестер,total,2024-03-12,2024-03-12,1,2,2,2" ] || fail "CSV total: $(line 2)"

# What cannot be answered: a message on stderr, nothing on stdout, exit 1.
for args in "--history $work/missing.txt" "--player Никто --history $work/fixture.txt"; do
  # shellcheck disable=SC2086
  run --results $args
  [ "$rc" = 1 ] || fail "--results $args: exit code $rc"
  [ ! -s "$out/stdout" ] || fail "--results $args wrote to stdout"
  grep -q '^kvadriks: ' "$out/stderr" || fail "--results $args: no message: $(cat "$out/stderr")"
done

after=$(tree)
[ "$before" = "$after" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after") || true)"
echo "--results: text, CSV, one player, odd names, a 10 MB name, players past the limit and the game's own history read without a display; nothing written"
