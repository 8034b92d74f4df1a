#!/usr/bin/env bash
# Builds everything that has a Windows form with mingw-w64, for 64-bit
# Windows (cmake --preset windows, build-windows/) and for 32-bit Windows
# (--preset windows-i686, build-windows-i686/), each with its installer, and
# runs each build's tests under Wine. The tests serve the Linux zrsim on Wine
# COM ports: that of the Linux build when it has one (test.sh builds it
# first), else each Windows build makes its own from this tree.
#
#   scripts/windows-tests.sh [ctest options]
#
# BUILD_DIR: the Linux build (build/). ZR_WINDOWS_WIDTHS: the widths to build
# and test, "x86_64 i686" unless set. WIN_BUILD_DIR, WIN_I686_BUILD_DIR: the
# Windows builds. The 32-bit build's installer test installs the 64-bit
# build's installer too, when that build has one. The 32-bit build's tests
# need 32-bit Wine (wine32:i386);
# without it they are left out, and the 64-bit build's tests still check
# that a 32-bit library is reported as one.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc)"

status=0
for width in ${ZR_WINDOWS_WIDTHS:-x86_64 i686}; do
    case "$width" in
    x86_64) preset=windows dir="${WIN_BUILD_DIR:-$ROOT/build-windows}" ;;
    i686) preset=windows-i686 dir="${WIN_I686_BUILD_DIR:-$ROOT/build-windows-i686}" ;;
    *) echo "windows-tests: unknown width $width" >&2; exit 2 ;;
    esac
    echo "== Windows, $width: $dir"
    # Release: no debug information to compile and link, which nobody reads
    # under Wine here.
    options=()
    if [ -x "$BUILD_DIR/sim/zrsim" ]; then
        options+=(-DZR_ZRSIM="$BUILD_DIR/sim/zrsim")
    fi
    x64_dir="${WIN_BUILD_DIR:-$ROOT/build-windows}"
    if [ "$width" = i686 ] && compgen -G "$x64_dir/zr-vt300dlc-*-x64.msi" >/dev/null; then
        options+=(-DZR_MSI_OTHER_WIDTH_DIR="$x64_dir")
    fi
    (cd "$ROOT" && cmake --preset "$preset" -B "$dir" "${options[@]}" >/dev/null)
    cmake --build "$dir" --parallel "$JOBS"
    if [ "$width" = i686 ] && ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
        echo "windows-tests: no 32-bit Wine (wine32:i386): the $width build's tests are left out"
        continue
    fi
    ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 300 "$@" || status=$?
done
exit "$status"
