#!/usr/bin/env bash
# Several zr-vt300dlc.exe under Wine as a line technician meets them: two
# programs side by side on two simulated cameras (COM1 and COM2, zrsim at
# 9600 baud); a .zr opened while both run goes to the one activated last,
# which asks before sending it (No: nothing is sent; Yes sends it to that
# camera alone); and a start right after Alt+F4 opens the closed program's
# camera. Prints how long the closed program took to end. Dialogs and boxes
# are driven by win32_poke's window messages: keys sent to an unmanaged Wine
# window may reach another one.
#
#   programs-e2e.sh ZRSIM PORTS_DIR BIN_DIR
#
# Runs inside gui-session.sh (its prefix and virtual display).
set -uo pipefail

[ $# -eq 3 ] || { echo "usage: $0 ZRSIM PORTS_DIR BIN_DIR" >&2; exit 2; }
zrsim=$1 ports=$2 bin=$3

work=$(mktemp -d)
children=()
cleanup() {
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "programs-e2e: $*" >&2
    echo "windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    echo "message box: $(poke message)" >&2
    for out in "$work"/*.out; do echo "--- $(basename "$out"):" >&2; tail -5 "$out" >&2; done
    exit 1
}

camera() { # COMn model serial
    rm -f "$ports/$1"
    "$zrsim" --link "$ports/$1" --exit-with-parent --baud 9600 --model "$2" --serial "$3" \
        --log "$work/$2.log" >"$work/$2.out" 2>&1 </dev/null &
    children+=($!)
    for ((i = 0; i < 200; i++)); do [ -L "$ports/$1" ] && return 0; sleep 0.025; done
    fail "zrsim for $2 did not start"
}
camera COM1 CAM-A 1111111
camera COM2 CAM-B 2222222
"$zrsim" --save "$work/line.zr" >/dev/null 2>&1 </dev/null &
saver=$!
sleep 0.3
kill "$saver"
wait "$saver" 2>/dev/null
[ -s "$work/line.zr" ] || fail "no settings file to open"
file=$(winepath -w "$work/line.zr" 2>/dev/null | tr -d '\r')

start() { # name [file]; $started is its process
    wine "$bin/zr-vt300dlc.exe" ${2:+"$2"} >"$work/$1.out" 2>&1 </dev/null &
    started=$!
    children+=($started)
}
source "$(dirname "${BASH_SOURCE[0]}")/wait-window.sh"
poke() { wine "$bin/win32_poke.exe" "$@" 2>/dev/null | tr -d '\r'; }
writes() { grep 'host>cam' "$work/$1.log" 2>/dev/null | grep -cvE '0[01]FF[89][0-9A-F]'; }

# Two programs side by side: the second start without a file runs its own
# selection dialog, and COM 2 is chosen there.
start A
a=$started
wait_window '^Select Communication System$' 60 >/dev/null || fail "A: no selection dialog"
poke selectclick 1111 >/dev/null # OPEN
frame_a=$(wait_window '^CAM-A$' 120) || fail "A: no main window on CAM-A"
start B
b=$started
wait_window '^Select Communication System$' 60 >/dev/null ||
    fail "a second start without a file did not run its own selection dialog"
poke selectclick 1120 >/dev/null || fail "B: no COM 2 in its selection dialog"
poke selectclick 1111 >/dev/null
frame_b=$(wait_window '^CAM-B$' 120) || fail "B: no main window on CAM-B"
kill -0 "$a" 2>/dev/null || fail "A ended when B started"
echo "side by side: A $frame_a on CAM-A, B $frame_b on CAM-B"

# A is activated after B came up: a file opened now goes to A, which asks.
poke activate CAM-A >/dev/null || fail "A could not be activated"
sleep 1
before_a=$(writes CAM-A) before_b=$(writes CAM-B)
start C "$file"
c=$started
wait_window '^ZR-VT300DLC$' 60 >/dev/null || fail "nobody asked before sending the file"
timeout 60 tail --pid="$c" -f /dev/null
wait "$c"
[ $? = 0 ] || fail "the start that handed its file over did not end with 0"
asked=$(poke message)
echo "asked: $asked"
[ "$asked" = "CAM-A|Send the settings of line.zr to the camera on COM1 9600 (serial number 1111111)?" ] ||
    fail "the question was not A's own: '$asked'"
poke answer 7 >/dev/null # No
for ((i = 0; i < 100; i++)); do poke message >/dev/null || break; sleep 0.1; done
poke message >/dev/null && fail "No did not close the question"
sleep 2
[ "$(writes CAM-A)" = "$before_a" ] || fail "No sent the file to the camera"

start C2 "$file"
wait_window '^ZR-VT300DLC$' 60 >/dev/null || fail "the second hand-over did not ask"
poke answer 6 >/dev/null # Yes
for ((i = 0; i < 300; i++)); do [ "$(writes CAM-A)" -ge $((before_a + 18)) ] && break; sleep 0.1; done
echo "Yes: CAM-A took $(($(writes CAM-A) - before_a)) writes, CAM-B $(($(writes CAM-B) - before_b))"
[ "$(writes CAM-A)" -ge $((before_a + 18)) ] || fail "Yes did not send the file to CAM-A"
[ "$(writes CAM-B)" = "$before_b" ] || fail "the file went to CAM-B too"

# Alt+F4 on A once its write and read-back are over (the progress window has
# gone), by the caption its window has then (the panel shows the file's
# settings, model name rows included); a start right away opens A's camera
# without a word.
for ((i = 0; i < 600; i++)); do poke progress >/dev/null || break; sleep 0.1; done
caption_a=$(xdotool getwindowname "$frame_a" 2>/dev/null)
[ -n "$caption_a" ] || fail "no A to close"
echo "A after the write: $caption_a"
for ((i = 0; i < 100; i++)); do poke message >/dev/null || break; sleep 0.1; done
sleep 1
pressed=$(date +%s%N)
poke close "$caption_a" >/dev/null || fail "no A to close"
start D
d=$started
while kill -0 "$a" 2>/dev/null && (($(date +%s%N) - pressed < 10000000000)); do sleep 0.01; done
kill -0 "$a" 2>/dev/null && fail "A did not end"
echo "A ended $((($(date +%s%N) - pressed) / 1000000)) ms after Alt+F4 (win32_poke's start included)"
wait_window '^Select Communication System$' 60 >/dev/null || fail "D: no selection dialog"
poke selectclick 1111 >/dev/null
wait_window '^CAM-A$' 120 >/dev/null || fail "a start right after a close did not open CAM-A"
poke message >/dev/null && fail "a start right after a close showed a message: $(poke message)"
echo "ok"
