#!/usr/bin/env bash
# Builds everything and runs every test: unit, window and end-to-end; then
# the unit, game and window tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (g++), a short run of each fuzzer (clang 14),
# and the layers below the windows cross-built for Windows and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
root=$PWD

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@")

# Any undefined behaviour fails its test; leaks inside system libraries are
# not the program's.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVADRIKS_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build/asan -j"$(nproc)"
(cd build/asan && QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j2 -LE e2e "$@")

# clang and g++ cannot share a build: the fuzzers have one of their own.
CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVADRIKS_FUZZ=ON -DKVADRIKS_TESTS=OFF -DKVADRIKS_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target fuzzers
(cd build/fuzz && ctest --output-on-failure -j2 "$@")

# No Qt for Windows here: the plain C++ below the windows, cross-built with
# MinGW-w64, with its tests under Wine (sharing modes, attributes, device
# names and UTF-16 paths as Windows has them). The build runs Wine too, to
# list the tests, so the prefix is set for both.
export WINEPREFIX="$root/build/windows/wine" WINEDEBUG=-all
# One Wine server for the whole step: a server that stops by itself between
# two test programs can drop the next one's connection. Its background
# services start with the first program, here, so that they hold no test's
# output open (ctest would wait for them).
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true  # one left from an earlier run
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
cmake -S . -B build/windows --toolchain cmake/mingw-w64.cmake -DKVADRIKS_QT=OFF >/dev/null
cmake --build build/windows -j"$(nproc)"
(cd build/windows && ctest --output-on-failure -j2 "$@")
