#!/usr/bin/env bash
# Usage: run.sh FUZZER CORPUS [SECONDS]
# Fuzzes from a copy of CORPUS for SECONDS (5 by default); a crash leaves
# its input in the current folder and fails.
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$corpus"/. "$work"/
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp:print_suppressions=0"
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$work"
