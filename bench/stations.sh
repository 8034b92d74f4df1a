#!/bin/bash
# How long zrctl --stations takes for ten stations next to one: ten zrsim
# processes at 9600 baud, each with its own serial number, and the same
# command on one station, then on all ten. The target: ten take at most 1.2
# times as long as one, for write-all --verify and for verify.
#
#   bench/stations.sh BUILD_DIR [ROUNDS]
set -euo pipefail

build=${1:?usage: bench/stations.sh BUILD_DIR [ROUNDS]}
rounds=${2:-3}
zrctl=$build/cli/zrctl
zrsim=$build/sim/zrsim
dir=$(mktemp -d /tmp/zrbench-stations-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

for i in $(seq 1 10); do
    serial=$((1000000 + i))
    "$zrsim" --baud 9600 --serial "$serial" --link "$dir/cam$i" >/dev/null &
    pids+=($!)
    printf '[st%d]\nport = %s\nserial = %d\ngolden = golden.zr\n' "$i" "$dir/cam$i" "$serial" \
        >>"$dir/stations.ini"
done
for i in $(seq 1 10); do
    for _ in $(seq 1 100); do [ -e "$dir/cam$i" ] && break; sleep 0.05; done
done
"$zrctl" edit "$dir/golden.zr" black_level=77 flip=2 >/dev/null

# The median wall time of a run, in seconds.
median_time() {
    local times=()
    for _ in $(seq 1 "$rounds"); do
        local start end
        start=$(date +%s.%N)
        "$zrctl" --stations "$dir/stations.ini" "$@" >/dev/null
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p"
}

status=0
for command in "write-all --verify" "verify"; do
    # shellcheck disable=SC2086
    one=$(median_time --station st1 $command)
    # shellcheck disable=SC2086
    ten=$(median_time $command)
    ratio=$(echo "$ten / $one" | bc -l)
    verdict=$(echo "$ratio <= 1.2" | bc -l)
    printf '%-20s one station %6.3f s  ten stations %6.3f s  ratio %.2f  %s\n' "$command" \
        "$one" "$ten" "$ratio" "$([ "$verdict" = 1 ] && echo met || echo MISSED)"
    [ "$verdict" = 1 ] || status=1
done
exit $status
