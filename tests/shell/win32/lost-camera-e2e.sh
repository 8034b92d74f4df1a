#!/usr/bin/env bash
# zr-vt300dlc.exe under Wine when the camera goes away: the program reads
# the simulated camera on COM1 at 9600 baud, then zrsim ends, and the user
# presses the BLACK LEVEL bar's right arrow with the mouse and holds it. One
# message box comes, however long the button is held; one Return closes it;
# no box is left and the program goes on. A second press is a press of its
# own: one box again.
#
#   lost-camera-e2e.sh ZRSIM PORTS_DIR BIN_DIR
#
# Runs inside gui-session.sh (its prefix and virtual display).
set -uo pipefail

[ $# -ge 3 ] || { echo "usage: $0 ZRSIM PORTS_DIR BIN_DIR" >&2; exit 2; }
zrsim=$1 ports=$2 bin=$3
model=VT300-LOST
black_bar=1028

work=$(mktemp -d)
sim="" program=""
cleanup() {
    xdotool mouseup 1 2>/dev/null
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$sim" ] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "lost-camera-e2e: $*" >&2
    echo "--- the program's output:" >&2
    tail -20 "$work/program.out" >&2
    exit 1
}

wait_window() {  # title regex, seconds
    local id i
    for ((i = 0; i < $2 * 10; i++)); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
boxes() { wine "$bin/win32_poke.exe" boxes 2>/dev/null | tr -d '\r'; }
alive() { kill -0 "$program" 2>/dev/null; }

"$zrsim" --link "$ports/COM1" --exit-with-parent --baud 9600 --model "$model" \
    >"$work/zrsim.out" 2>&1 </dev/null &
sim=$!
for ((i = 0; i < 200; i++)); do [ -s "$work/zrsim.out" ] && [ -L "$ports/COM1" ] && break; sleep 0.025; done
[ -L "$ports/COM1" ] || fail "zrsim did not start"

wine "$bin/zr-vt300dlc.exe" >"$work/program.out" 2>&1 </dev/null &
program=$!
dialog=$(wait_window '^Select Communication System$' 60) || fail "no selection dialog"
xdotool windowfocus "$dialog"
sleep 0.3
xdotool key --window "$dialog" Return
main=$(wait_window "^$model\$" 120) || fail "no main window after the initial read"
sleep 1

# The camera goes away: the pseudo-terminal behind COM1 closes.
kill "$sim"
wait "$sim" 2>/dev/null
sim=""

read -r left top right bottom < <(wine "$bin/win32_poke.exe" rect "$black_bar" 2>/dev/null | tr -d '\r') ||
    fail "no BLACK LEVEL scroll bar"
arrow_x=$((right - (bottom - top) / 2)) arrow_y=$(((top + bottom) / 2))

for press in 1 2; do
    xdotool mousemove "$arrow_x" "$arrow_y"
    sleep 0.2
    xdotool mousedown 1
    # Held far longer than the arrow's first repeat and many repeats after.
    sleep 2
    shown=$(boxes)
    echo "press $press, held: $(grep -c . <<<"$shown") box(es): $shown"
    [ "$(grep -c . <<<"$shown")" = 1 ] || fail "press $press: $(grep -c . <<<"$shown") message boxes while held"
    grep -qx 'ERROR - Serial communication I/O error.' <<<"$shown" ||
        fail "press $press: the box says '$shown'"
    xdotool mouseup 1
    sleep 1
    [ "$(boxes | grep -c .)" = 1 ] || fail "press $press: $(boxes | grep -c .) boxes after the release"
    box=$(wait_window '^ZR-VT300DLC$' 5) || fail "press $press: no box captioned ZR-VT300DLC"
    xdotool windowfocus "$box"
    sleep 0.3
    xdotool key --window "$box" Return
    sleep 1.5
    left_over=$(boxes)
    [ -z "$left_over" ] || fail "press $press: boxes left after one Return: $left_over"
    alive || fail "press $press: the program ended"
    xdotool search --onlyvisible --name "^$model" >/dev/null 2>&1 ||
        fail "press $press: the main window is gone"
done
echo "ok"
