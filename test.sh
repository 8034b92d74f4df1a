#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the whole test suite.
set -euo pipefail
source "$(dirname "$0")/scripts/bootstrap.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
