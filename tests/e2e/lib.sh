# What every script that plays or runs the real program has alike, sourced
# before anything else (the other files sourced here need it): failing, skipping and saying where the test is, the test's own
# folder, and a stack of what to undo when the script ends, however it ends
# (its last line, fail, skip, set -e).
#
#   fail MESSAGE       "FAIL: MESSAGE" on standard error, then what the
#                      script's fail_details prints, if it has one (the
#                      program's standard error, say); exit 1
#   skip MESSAGE       "SKIP: MESSAGE"; exit 77, which the tests registered
#                      SKIPPABLE count as skipped
#   step WHAT          a heading in the test's log, with the time of day
#   work_folder [MODE] makes the test's folder, $work: 0700 unless told (755
#                      where another user's program must reach into it); at
#                      the end it is copied to KEEP_WORK when that is set (to
#                      look at it afterwards), then removed
#   on_exit 'COMMAND'  pushes COMMAND. At the end the commands run, the last
#                      pushed first, each on its own: one that fails does not
#                      keep the rest from running, nor changes the script's
#                      exit status. COMMAND is read only then, so
#                      'stop_process "$app"' stops the program of the moment.
#                      A command pushed again is taken off where it was and
#                      runs as the last pushed: what starts a thing anew may
#                      push its undoing each time.
#   stop_process PID [SIGNAL]
#                      ends a process the script started, if it is still
#                      there: SIGNAL (TERM unless told), up to 10 s to go,
#                      then KILL; reaped, so that nothing of it outlives the
#                      test. An empty PID is nothing to stop.
#   stop_group PID     the same for the process group PID leads (a process
#                      started with setsid), all of whose members go
#
# A command on the stack must not exit: the commands after it would not run.

fail() {
  echo "FAIL: $*" >&2
  if declare -F fail_details >/dev/null; then fail_details >&2 || true; fi
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}
step() { echo "--- $* ($(date +%T))"; }

exit_stack=()
on_exit() {
  local c kept=()
  for c in ${exit_stack[@]+"${exit_stack[@]}"}; do [ "$c" = "$1" ] || kept+=("$c"); done
  exit_stack=(${kept[@]+"${kept[@]}"} "$1")
}
run_exit_stack() {
  local status=$? i
  trap - ERR
  set +eu
  for ((i = ${#exit_stack[@]} - 1; i >= 0; i--)); do
    eval "${exit_stack[i]}" || true
  done
  exit "$status"
}
trap run_exit_stack EXIT

work_folder() {
  work=$(mktemp -d)
  [ -z "${1:-}" ] || chmod "$1" "$work"
  on_exit 'remove_work'
}
remove_work() {
  [ -n "${work:-}" ] || return 0
  [ -z "${KEEP_WORK:-}" ] || cp -r "$work" "$KEEP_WORK"
  rm -rf "$work"
}

# Waits until the process (or the process group, given as -PID) is gone,
# every 0.1 s, up to 30 s unless told; false when it still runs.
# Usage: wait_gone PID [TRIES]
wait_gone() {
  local pid=$1 tries=${2:-300}
  for _ in $(seq "$tries"); do
    kill -0 -- "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

stop_process() {
  local pid=${1:-} signal=${2:-TERM}
  [ -n "$pid" ] || return 0
  kill -"$signal" "$pid" 2>/dev/null || true
  wait_gone "$pid" 100 || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
stop_group() {
  local pid=${1:-}
  [ -n "$pid" ] || return 0
  kill -TERM -- -"$pid" 2>/dev/null || true
  wait_gone -"$pid" 100 || true
  kill -KILL -- -"$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
