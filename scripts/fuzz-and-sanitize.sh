#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ briefly on its seed corpus (the fuzz
# preset, clang), then builds the non-GUI targets with the sanitize preset and
# runs their tests under the address and undefined-behaviour sanitizers.
# test.sh calls it after the Linux tests (ZR_FUZZ_TESTS=0 leaves it out).
#
#   scripts/fuzz-and-sanitize.sh [ctest options for the sanitizer run]
#
# ZR_FUZZ_SECONDS: how long each harness runs (default 8).
# FUZZ_BUILD_DIR, SANITIZE_BUILD_DIR: the two builds (build-fuzz/, build-sanitize/).
# Every seed corpus fuzz/corpus/NAME/ belongs to the harness NAME_fuzzer. Its
# new inputs go to FUZZ_BUILD_DIR/corpus/NAME/ (kept between runs), what it
# finds to FUZZ_BUILD_DIR/findings/NAME-crash-... with its log beside.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SANITIZE_BUILD_DIR="${SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
FUZZ_SECONDS="${ZR_FUZZ_SECONDS:-8}"
JOBS="$(nproc)"

# Halt at the first report; the exit code fails the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

status=0

echo "== Fuzzing: each harness ${FUZZ_SECONDS} s on its corpus"
cd "$ROOT"
cmake --preset fuzz -B "$FUZZ_BUILD_DIR" >/dev/null
cmake --build "$FUZZ_BUILD_DIR" --target fuzzers --parallel "$JOBS"
mkdir -p "$FUZZ_BUILD_DIR/findings"

# Runs one harness on its seeds; prints one line, and the report on a finding.
fuzz_one() {
    local seeds="$1" name harness corpus log
    name="$(basename "$seeds")"
    harness="$FUZZ_BUILD_DIR/fuzz/${name}_fuzzer"
    if [ ! -x "$harness" ]; then
        echo "FAILED $name: no ${name}_fuzzer built for fuzz/corpus/$name"
        return 1
    fi
    corpus="$FUZZ_BUILD_DIR/corpus/$name"
    log="$FUZZ_BUILD_DIR/findings/$name.log"
    mkdir -p "$corpus"
    # New inputs go to the first directory only; the seeds are read, never written.
    if "$harness" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$FUZZ_BUILD_DIR/findings/$name-" \
            "$corpus" "$seeds" >"$log" 2>&1; then
        echo "passed $name: $(awk '/^stat::number_of_executed_units/ {print $2}' "$log") inputs"
    else
        echo "FAILED $name (log: $log)"
        grep -E 'property failed|ERROR: |SUMMARY: |runtime error|Test unit written' "$log" | head -20 ||
            tail -30 "$log"
        return 1
    fi
}

# As many harnesses at a time as there are cores.
running=()
for seeds in "$ROOT"/fuzz/corpus/*/; do
    fuzz_one "$seeds" &
    running+=("$!")
    if [ "${#running[@]}" -ge "$JOBS" ]; then
        wait "${running[0]}" || status=1
        running=("${running[@]:1}")
    fi
done
for pid in "${running[@]}"; do
    wait "$pid" || status=1
done

echo "== Sanitizers: non-GUI targets and their tests under ASan/UBSan"
cmake --preset sanitize -B "$SANITIZE_BUILD_DIR" -DZR_BUILD_GUI=OFF >/dev/null
cmake --build "$SANITIZE_BUILD_DIR" --parallel "$JOBS"
# Two tests per core, as test.sh runs them: most wait on the line, not the processor.
# The Ansible collection's tests are left to the plain build: they are Python
# and plays of zrctl commands that the sanitized cli tests run already, and
# the plays would double the longest test of the suite.
ctest --test-dir "$SANITIZE_BUILD_DIR" --output-on-failure --parallel "$((2 * JOBS))" --timeout 300 \
    --label-exclude ansible "$@" || status=$?

exit "$status"
