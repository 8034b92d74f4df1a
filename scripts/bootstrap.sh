#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and
# builds. Sourced by run.sh and test.sh.
#
# ZR_BOOTSTRAP=run (run.sh): only what building and running the programs
# needs, in build-run/ with the tests and the Python module off, and only the
# desktop program, zrctl, zrsim and the simulated camera's library built.
# Otherwise (test.sh): everything the test suite needs, in build/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZR_BOOTSTRAP="${ZR_BOOTSTRAP:-test}"

RUN_PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libgl-dev
  libcli11-dev nlohmann-json3-dev libssl-dev libsystemd-dev
  fonts-dejavu-core fonts-ipafont-gothic
)
if [ "$ZR_BOOTSTRAP" = run ]; then
  BUILD_DIR="${BUILD_DIR:-$ROOT/build-run}"
  PACKAGES=("${RUN_PACKAGES[@]}")
else
  BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
  PACKAGES=(
    "${RUN_PACKAGES[@]}"
    libgtest-dev libgmock-dev
    pybind11-dev python3-dev python3-pytest
    xvfb xauth xdotool imagemagick
  )
  if [ -f "$ROOT/scripts/packages-extra.txt" ]; then
    mapfile -t EXTRA < <(grep -v '^#' "$ROOT/scripts/packages-extra.txt" | tr -s ' \t' '\n' | grep -v '^$')
    PACKAGES+=("${EXTRA[@]}")
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  # Packages of another architecture (wine32:i386) need it added first.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debug information as line tables only (-g1): backtraces and sanitizer
# reports keep their files and lines, at the compile time of no -g (full -g
# costs about 40 % more). A debugger session wants -DCMAKE_BUILD_TYPE=Debug.
CONFIGURE=(-S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
if [ "$ZR_BOOTSTRAP" = run ]; then
  cmake "${CONFIGURE[@]}" -DZR_BUILD_TESTS=OFF -DZR_BUILD_PYTHON=OFF
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target zr-vt300dlc zrctl zrsim clsersim
else
  cmake "${CONFIGURE[@]}"
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
fi
