#!/usr/bin/env bash
# Cross-compiles the core, zrctl.exe and the simulated camera's Camera Link
# DLL with mingw-w64 into build-windows/, then runs the Windows tests under
# Wine. The tests serve the Linux zrsim on Wine COM ports, so the Linux tree
# must be built first (test.sh does both).
#
#   scripts/windows-tests.sh [ctest options]
#
# BUILD_DIR: the Linux build (build/); WIN_BUILD_DIR: the Windows build
# (build-windows/).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
WIN_BUILD_DIR="${WIN_BUILD_DIR:-$ROOT/build-windows}"

# Release: no debug information to compile and link, which nobody reads
# under Wine here; it takes about a third off the build.
cmake -S "$ROOT/cmake/windows" -B "$WIN_BUILD_DIR" -G Ninja \
    --toolchain "$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZR_ZRSIM="$BUILD_DIR/sim/zrsim"
cmake --build "$WIN_BUILD_DIR" --parallel "$(nproc)"
ctest --test-dir "$WIN_BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
