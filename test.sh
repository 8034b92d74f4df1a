#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the whole test suite:
# the format check (scripts/format-check.sh), the Linux build, then the fuzzers and the sanitizer build
# (scripts/fuzz-and-sanitize.sh; ZR_FUZZ_TESTS=0 leaves it out), the Debian
# package (scripts/package-tests.sh), then the Windows build under Wine (scripts/windows-tests.sh; ZR_WINDOWS_TESTS=0 leaves
# it out).
set -euo pipefail
source "$(dirname "$0")/scripts/bootstrap.sh"
export QT_QPA_PLATFORM=offscreen
status=0
"$ROOT/scripts/format-check.sh" || status=$?
# Two tests per core: most of them wait on the serial line's pace or a
# camera's time-out, not on the processor.
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$((2 * $(nproc)))" --timeout 300 "$@" || status=$?
if [ "${ZR_FUZZ_TESTS:-1}" != 0 ]; then
    "$ROOT/scripts/fuzz-and-sanitize.sh" || status=$?
fi
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/package-tests.sh" || status=$?
if [ "${ZR_WINDOWS_TESTS:-1}" != 0 ]; then
    BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/windows-tests.sh" || status=$?
fi
exit "$status"
