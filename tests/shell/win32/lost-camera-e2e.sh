#!/usr/bin/env bash
# zr-vt300dlc.exe under Wine when the camera stops answering: the program
# reads the simulated camera on COM1 at 9600 baud, then zrsim is stopped, and
# the left button goes down on the BLACK LEVEL bar's right arrow and stays
# down (its release never reaches the bar). One message box comes, however
# long the button stays down; one Return closes it; no box is left and the
# program goes on. A second press is a press of its own: one box again.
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
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$sim" ] && { kill -CONT "$sim" 2>/dev/null; kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "lost-camera-e2e: $*" >&2
    echo "--- the program's output:" >&2
    tail -20 "$work/program.out" >&2
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/wait-window.sh"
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
# With no window manager, the main window gets the input once focused.
xdotool windowfocus "$main"
sleep 0.3

position() { wine "$bin/win32_poke.exe" hscroll "$black_bar" 8 2>/dev/null | tr -d '\r'; }
before=$(position)
[ -n "$before" ] || fail "no BLACK LEVEL scroll bar"

# The camera stops answering, as with its cable pulled: each write ends in
# time-outs. (Under Wine, a pseudo-terminal whose far end has closed fails
# no write in a way the program is told of.)
kill -STOP "$sim"

for press in 1 2; do
    # The button goes down on the right arrow and stays down: its release
    # never reaches the bar.
    wine "$bin/win32_poke.exe" press "$black_bar" >/dev/null 2>&1 || fail "press $press: no bar to press"
    # The write's time-outs take seconds, under Wine sometimes many; the
    # arrow would repeat many times in the rest.
    for ((i = 0; i < 60 && $(boxes | grep -c .) == 0; i++)); do sleep 1; done
    sleep 5
    shown=$(boxes)
    echo "press $press: $(grep -c . <<<"$shown") box(es): $shown"
    [ "$(grep -c . <<<"$shown")" = 2 ] || fail "press $press: not one message box: '$shown'"
    [ "$(head -1 <<<"$shown")" = "ERROR - Communication time out detected." ] ||
        fail "press $press: the box says '$shown'"
    box=$(wait_window '^ZR-VT300DLC$' 5) || fail "press $press: no box captioned ZR-VT300DLC"
    xdotool windowfocus "$box"
    sleep 0.3
    xdotool key --window "$box" Return
    sleep 3
    left_over=$(boxes)
    [ -z "$left_over" ] || fail "press $press: boxes left after one Return: $left_over"
    alive || fail "press $press: the program ended"
    xdotool search --onlyvisible --name "^$model" >/dev/null 2>&1 ||
        fail "press $press: the main window is gone"
    [ "$(position)" = "$before" ] || fail "press $press: the bar moved to $(position)"
done
echo "ok"
