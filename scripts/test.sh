#!/usr/bin/env bash
# Builds everything and runs every test: unit, window and end-to-end; then
# the unit, game and window tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (g++), a short run of each fuzzer (clang 14),
# the layers below the windows cross-built for Windows and run under Wine,
# and the whole game for Windows (scripts/windows.sh: Qt built for MinGW-w64
# once, then cached) played under Wine from its zip and its installer.
# Each stage but the first is a CMake preset (CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
root=$PWD
stage() { echo "=== $1 ($(date +%T))"; }

stage "build and all tests"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@")

# Any undefined behaviour fails its test; leaks inside system libraries are
# not the program's.
stage "sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j2 "$@"

# clang and g++ cannot share a build: the fuzzers have one of their own.
stage "fuzzers"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz -j2 "$@"

# No Qt for Windows here: the plain C++ below the windows, cross-built with
# MinGW-w64, with its tests under Wine (sharing modes, attributes, device
# names and UTF-16 paths as Windows has them). The build runs Wine too, to
# list the tests, so the prefix is set for both.
stage "Windows"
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
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
ctest --preset windows -j2 "$@"

stage "the game for Windows"
scripts/windows.sh
version=$(sed -n 's/^project(kvadriks VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tests/windows/e2e_wine.sh "build/windows/kvadriks-$version-win64.zip" \
  "build/windows/kvadriks-$version-win64-setup.exe" build/windows/tests/base/winchild.exe build/windows/screenshots
stage "done"
