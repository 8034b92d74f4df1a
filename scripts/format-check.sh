#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' | xargs -0 clang-format-14 --dry-run -Werror
echo "format check: clean"
