#!/usr/bin/env bash
# The real program asked for its version, its help and a wrong option, with
# no display of any kind, as an ordinary user (nobody, when run as root) in an
# empty folder: each answer on its stream with its exit code, and not a file
# made, changed or removed anywhere, beside the program included.
# Usage: commandline.sh PATH/TO/kvadriks VERSION
set -euo pipefail
export LC_ALL=C.UTF-8  # for this script's own tools; the program gets no locale

exe=$1
version=$2
. "$(dirname "$0")/lib.sh"
work_folder      # what the program could write to
out=$(mktemp -d) # what it printed, kept apart
on_exit 'rm -rf "$out"'

# A copy of the program in a folder of its own where it may write, as a
# portable copy keeps its files beside itself; a home, a data folder and an
# empty current folder, all the user's.
mkdir "$work/bin" "$work/home" "$work/data" "$work/cwd"
cp "$exe" "$work/bin/kvadriks"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R nobody:nogroup "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
tree() { (cd "$work" && find . -printf '%y %m %u %s %T@ %p\n' | sort); }
before=$(tree)

# Runs the program with only these variables: no DISPLAY, no WAYLAND_DISPLAY,
# no QT_QPA_PLATFORM, and the user's folders inside the work folder; no core
# file if it crashes. run also sets rc and keeps the streams in $out.
program() {
  (ulimit -c 0; cd "$work/cwd" && exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" \
    XDG_DATA_HOME="$work/data" "$work/bin/kvadriks" "$@")
}
run() { rc=0; program "$@" >"$out/stdout" 2>"$out/stderr" || rc=$?; }
utf8() { iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; }

run --version
[ "$rc" = 0 ] || fail "--version: exit code $rc; $(cat "$out/stderr")"
[ "$(cat "$out/stdout")" = "kvadriks $version" ] || fail "--version printed: $(cat "$out/stdout")"
[ ! -s "$out/stderr" ] || fail "--version wrote to stderr: $(cat "$out/stderr")"

run --help
[ "$rc" = 0 ] || fail "--help: exit code $rc; $(cat "$out/stderr")"
utf8 "$out/stdout" || fail "--help is not UTF-8"
head -n 1 "$out/stdout" | grep -q '^Квадрикс — ' || fail "--help does not begin with what the program is: $(head -n 1 "$out/stdout")"
grep -qP '^  -h, --help +\p{Cyrillic}' "$out/stdout" || fail "--help does not list --help in Russian: $(cat "$out/stdout")"
grep -qP '^  -v, --version +\p{Cyrillic}' "$out/stdout" || fail "--help does not list --version in Russian: $(cat "$out/stdout")"
[ ! -s "$out/stderr" ] || fail "--help wrote to stderr: $(cat "$out/stderr")"

run --bogus
[ "$rc" = 2 ] || fail "--bogus: exit code $rc"
[ ! -s "$out/stdout" ] || fail "--bogus wrote to stdout: $(cat "$out/stdout")"
utf8 "$out/stderr" || fail "the error is not UTF-8"
[ "$(head -n 1 "$out/stderr")" = "kvadriks: неизвестный параметр «--bogus»" ] ||
  fail "--bogus: first line $(head -n 1 "$out/stderr")"
grep -q '^  -h, --help ' "$out/stderr" || fail "--bogus: no usage after the error: $(cat "$out/stderr")"

# A version that cannot be written is a failure, not a silent success.
rc=0
program --version >/dev/full 2>"$out/stderr" || rc=$?
[ "$rc" = 1 ] || fail "--version into a full disk: exit code $rc"

after=$(tree)
[ "$before" = "$after" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after") || true)"

# Qt's own options reach Qt as they were: a made-up platform is Qt's to refuse.
run -platform kvadriks-none
[ "$rc" != 0 ] && grep -q '"kvadriks-none"' "$out/stderr" ||
  fail "-platform did not reach Qt: exit code $rc; $(cat "$out/stderr")"
echo "command line: version, help and a wrong option answered, no file touched; -platform reached Qt"
