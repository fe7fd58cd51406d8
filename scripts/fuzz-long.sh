#!/usr/bin/env bash
# Fuzzes every target longer than the test command does: MINUTES each (10 by
# default), from a copy of its corpus; or only the targets named (cp1251,
# keylines ...). The targets are those tests/fuzz/CMakeLists.txt lists.
# Usage: scripts/fuzz-long.sh [MINUTES] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
cmake --preset fuzz -DKVADRIKS_FUZZ_SECONDS=$((minutes * 60)) >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
only=()
[ $# -eq 0 ] || only=(-R "^fuzz_($(IFS='|'; echo "$*"))\$")
ctest --preset fuzz "${only[@]}"
# Back to the short runs of the test command.
cmake --preset fuzz -DKVADRIKS_FUZZ_SECONDS=5 >/dev/null
