#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the program against
# the built-in simulated camera.
set -euo pipefail
source "$(dirname "$0")/scripts/bootstrap.sh"
exec "$BUILD_DIR/cli/zrctl" --sim read-all "$@"
