#!/usr/bin/env bash
# Fuzzes every target longer than the test command does: MINUTES each (10 by
# default), from a copy of its corpus. Builds the fuzz build first.
# Usage: scripts/fuzz-long.sh [MINUTES] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
CXX=clang++-14 cmake -S . -B build/fuzz -DKVADRIKS_FUZZ=ON -DKVADRIKS_TESTS=OFF -DKVADRIKS_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target fuzzers
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linelist keylines settings cp1251 format maskedit)
for t in "${targets[@]}"; do
  echo "== fuzz_$t: $minutes min"
  (cd build/fuzz && ../../tests/fuzz/run.sh "tests/fuzz/fuzz_$t" "../../tests/fuzz/corpus/$t" $((minutes * 60)))
done
