#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages), then
# configures and builds. Sourced by run.sh and test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libgl-dev
  libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev libssl-dev libsystemd-dev
  pybind11-dev python3-dev python3-pytest
  xvfb xauth fonts-dejavu-core fonts-ipafont-gothic xdotool imagemagick
)
if [ -f "$ROOT/scripts/packages-extra.txt" ]; then
  mapfile -t EXTRA < <(grep -v '^#' "$ROOT/scripts/packages-extra.txt" | tr -s ' \t' '\n' | grep -v '^$')
  PACKAGES+=("${EXTRA[@]}")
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
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
