#!/bin/bash
# What zrctl keep costs, against zrsim at 9600 baud in a device folder of its
# own (ZR_DEV_DIR), where a camera's by-id link is renamed into place as udev
# does it:
# - from the link appearing to the first byte on the line (target 0.5 s),
#   over ROUNDS arrivals of a camera whose black level differs from golden;
# - a restore of one drifted row (zrctl set, then the keeper's next round at
#   --every 2s): the round's span in zrsim's frame log, from its first frame
#   to its last, against the wire time of those frames at 10 bits a byte
#   (target: wire time plus at most 0.3 s), ROUNDS times;
# - the processor time of a keeper with eight stations whose cameras are not
#   there, over SECONDS (60) from /proc/PID/stat (target under 0.1 % of a
#   core).
#
#   bench/keeper.sh BUILD_DIR [ROUNDS] [SECONDS]
#
# KEEP_DIR=1 leaves the bench's folder (frame logs, the keepers' stderr).
set -euo pipefail

build=${1:?usage: bench/keeper.sh BUILD_DIR [ROUNDS] [SECONDS]}
rounds=${2:-3}
seconds=${3:-60}
zrctl=$build/cli/zrctl
zrsim=$build/sim/zrsim
dir=$(mktemp -d /tmp/zrbench-keeper-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${KEEP_DIR:-}" ]; then echo "keeper.sh: frame logs and keepers' stderr in $dir" >&2; else
        rm -rf "$dir"
    fi
}
trap cleanup EXIT

dev=$dir/dev
byid=$dev/serial/by-id
mkdir -p "$byid" "$dir/links"
"$zrctl" edit "$dir/golden.zr" black_level=77 >/dev/null

# Seconds since the epoch of a zrsim log line ("2026-12-14 01:07:33.549 ...").
line_time() { date -d "${1:0:23}" +%s.%N; }

# Waits up to 20 s for a file to hold a line matching a pattern N times.
wait_count() { # FILE PATTERN N
    for _ in $(seq 1 400); do
        local n
        n=$(grep -c -- "$2" "$1" 2>/dev/null) || true
        [ "${n:-0}" -ge "$3" ] && return 0
        sleep 0.05
    done
    echo "keeper.sh: no \"$2\" (${3}x) in $1:" >&2
    cat "$1" >&2
    exit 1
}

# Starts a keeper on a stations file; sets keeper_pid, its stderr in $dir/NAME.err.
start_keeper() { # NAME STATIONS [OPTIONS...]
    local name=$1 stations=$2
    shift 2
    ZR_DEV_DIR=$dev "$zrctl" --stations "$stations" keep --state "$dir/$name.state" "$@" \
        2>"$dir/$name.err" &
    keeper_pid=$!
    pids+=("$keeper_pid")
}

# The span of a stretch of frame log in seconds, its wire time at 9600 baud
# (every <XX> a byte, every other character of a frame a byte) and its frame
# count, and how many of its frames write a setting.
span_and_wire() { # LOG_STRETCH_FILE
    local first last bytes
    first=$(line_time "$(head -1 "$1")")
    last=$(line_time "$(tail -1 "$1")")
    bytes=$(cut -c34- "$1" | sed 's/<[A-Z]*>/./g' | tr -d '\n' | wc -c)
    echo "$(echo "$last - $first" | bc -l) $(echo "$bytes * 10 / 9600" | bc -l) $(wc -l <"$1") $(grep -c 'host>cam <STX>01FF01' "$1")"
}

median() { sort -n | sed -n "$((($# + 1) / 2))p"; }

# 1. Arrivals: the link renamed into by-id, then the keeper's first byte.
printf '[st1]\nport = %s\nserial = 1000001\ngolden = %s\n' "$byid/usb-zr-1" "$dir/golden.zr" \
    >"$dir/one.ini"
start_keeper one "$dir/one.ini" --every 2s
wait_count "$dir/one.err" "st1: lost" 1
arrivals=()
for round in $(seq 1 "$rounds"); do
    log=$dir/arrival$round.log
    "$zrsim" --baud 9600 --serial 1000001 --log "$log" --link "$dir/links/cam" >/dev/null &
    sim=$!
    pids+=("$sim")
    for _ in $(seq 1 100); do [ -e "$dir/links/cam" ] && break; sleep 0.05; done
    ln -s "$(readlink "$dir/links/cam")" "$byid/.usb-zr-1.tmp"
    sleep 0.5
    appeared=$(date +%s.%N)
    mv -T "$byid/.usb-zr-1.tmp" "$byid/usb-zr-1"
    wait_count "$dir/one.err" "st1: restored black_level" "$round"
    first=$(line_time "$(grep -m1 'host>cam' "$log")")
    arrivals+=("$(echo "$first - $appeared" | bc -l)")
    if [ "$round" = "$rounds" ]; then break; fi
    kill "$sim"
    wait "$sim" 2>/dev/null || true
    rm -f "$byid/usb-zr-1" "$dir/links/cam"
    wait_count "$dir/one.err" "st1: lost" $((round + 1))
done

# 2. Drift restores on the camera left in place, each after a round that
# kept it (the keeper says a result again only when it changes).
restores=()
for round in $(seq 1 "$rounds"); do
    wait_count "$dir/one.err" "st1: kept" "$round"
    "$zrctl" -p "$byid/usb-zr-1" set black_level=5 >/dev/null
    before=$(wc -l <"$log")
    wait_count "$dir/one.err" "st1: restored black_level" $((rounds + round))
    sleep 0.2
    tail -n +$((before + 1)) "$log" >"$dir/restore$round.log"
    restores+=("$(span_and_wire "$dir/restore$round.log")")
done
kill "$keeper_pid"
wait "$keeper_pid" 2>/dev/null || true

# 3. Eight stations waiting for cameras that are not there.
for i in $(seq 1 8); do
    printf '[st%d]\nport = %s\nserial = %d\ngolden = %s\n' "$i" "$byid/usb-none-$i" \
        $((2000000 + i)) "$dir/golden.zr" >>"$dir/eight.ini"
done
start_keeper eight "$dir/eight.ini"
wait_count "$dir/eight.err" ": lost" 8
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$keeper_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N) c0=$(ticks)
sleep "$seconds"
t1=$(date +%s.%N) c1=$(ticks)
kill "$keeper_pid"
wait "$keeper_pid" 2>/dev/null || true

status=0
# Sets word to met or MISSED, and status to 1 on a miss.
verdict() { # CONDITION
    word=met
    [ "$(echo "$1" | bc -l)" = 1 ] || { word=MISSED status=1; }
}
arrival=$(printf '%s\n' "${arrivals[@]}" | median "${arrivals[@]}")
verdict "$arrival <= 0.5"
printf 'link to first byte    median %.3f s (rounds: %s)  <= 0.5 s %s\n' "$arrival" \
    "$(printf '%.3f ' "${arrivals[@]}")" "$word"
overheads=()
for r in "${restores[@]}"; do
    read -r span wire frames writes <<<"$r"
    overheads+=("$(echo "$span - $wire" | bc -l)")
    printf 'restore of one row    %.3f s for %d frames (%d writing), wire time %.3f s, beyond it %.3f s\n' \
        "$span" "$frames" "$writes" "$wire" "$(echo "$span - $wire" | bc -l)"
done
overhead=$(printf '%s\n' "${overheads[@]}" | median "${overheads[@]}")
verdict "$overhead <= 0.3"
printf 'restore beyond wire   median %.3f s  <= 0.3 s %s\n' "$overhead" "$word"
share=$(echo "($c1 - $c0) / $hz / ($t1 - $t0) * 100" | bc -l)
verdict "$share < 0.1"
printf 'eight stations idle   %d ticks of 1/%d s in %.1f s: %.4f %% of a core  < 0.1 %% %s\n' \
    $((c1 - c0)) "$hz" "$(echo "$t1 - $t0" | bc -l)" "$share" "$word"
exit $status
