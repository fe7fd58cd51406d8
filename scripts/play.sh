#!/usr/bin/env bash
# Builds the game and starts it. The settings and history files live beside
# the program, in build/play/src/app/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DKVADRIKS_TESTS=OFF -DKVADRIKS_BENCH=OFF >/dev/null
cmake --build build/play --target kvadriks -j"$(nproc)"
exec build/play/src/app/kvadriks
