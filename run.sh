#!/usr/bin/env bash
# Sets up on a fresh Debian machine what building and running the programs
# needs (no test tools), builds them in build-run/ and runs the program
# against the built-in simulated camera.
set -euo pipefail
ZR_BOOTSTRAP=run
source "$(dirname "$0")/scripts/bootstrap.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/app/zr-vt300dlc" --simulate "$@"
fi
echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); running the command-line demo instead." >&2
exec "$BUILD_DIR/cli/zrctl" --sim read-all "$@"
