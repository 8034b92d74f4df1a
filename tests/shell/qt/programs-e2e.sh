#!/usr/bin/env bash
# Several desktop programs as a line technician meets them, on a virtual
# display without a window manager: two programs side by side on two
# simulated cameras (two pseudo-terminals at 9600 baud; each program's COM 1
# leads to its own camera); a .zr opened while both run goes to the one
# activated last, which asks before sending it (Return answers No and
# nothing is sent; Yes sends it to that camera alone); and a start right
# after a close opens the closed program's camera. A close in the middle of
# Write To Camera waits for its last row, then asks or ends.
#
#   programs-e2e.sh PROGRAM ZRSIM X11_CLOSE
set -uo pipefail

[ $# -eq 3 ] || { echo "usage: $0 PROGRAM ZRSIM X11_CLOSE" >&2; exit 2; }

# A virtual display of its own; a display number taken meanwhile by another
# test run is tried again on another one.
if [ -z "${ZR_E2E_ON_DISPLAY:-}" ]; then
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    for attempt in 1 2 3 4 5; do
        ZR_E2E_ON_DISPLAY=1 xvfb-run -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" \
            "$0" "$@" 2> >(tee "$errors" >&2)
        status=$?
        wait
        grep -q "Xvfb failed to start" "$errors" || exit $status
    done
    exit $status
fi

program=$1 zrsim=$2 close=$3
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
    for out in "$work"/*.out; do echo "--- $(basename "$out"):" >&2; tail -5 "$out" >&2; done
    exit 1
}
export ZR_INSTANCE_DIR=$work/programs QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

camera() { # model serial
    "$zrsim" --link "$work/$1" --exit-with-parent --baud 9600 --model "$1" --serial "$2" \
        --log "$work/$1.log" >"$work/$1.out" 2>&1 </dev/null &
    children+=($!)
    for ((i = 0; i < 200; i++)); do [ -L "$work/$1" ] && return 0; sleep 0.025; done
    fail "zrsim for $1 did not start"
}
camera CAM-A 1111111
camera CAM-B 2222222
# A settings file to open: zrsim's own settings, saved when it ends.
"$zrsim" --save "$work/line.zr" >/dev/null 2>&1 </dev/null &
saver=$!
sleep 0.3
kill "$saver"
wait "$saver" 2>/dev/null
[ -s "$work/line.zr" ] || fail "no settings file to open"

# Starts the program with settings of its own, in which COM 1 is `camera`;
# $started is its process.
start() { # name camera [file]
    local config=$work/config-$1
    mkdir -p "$config/Morvale Ltd."
    printf '[Ports]\nCOM1=%s\n' "$work/$2" >"$config/Morvale Ltd./ZR-VT300DLC.conf"
    XDG_CONFIG_HOME=$config "$program" ${3:+"$3"} >"$work/$1.out" 2>&1 </dev/null &
    started=$!
    children+=($started)
}
window_of() { # pid title-regex
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1
}
wait_window() { # pid title-regex seconds
    local id i
    for ((i = 0; i < $3 * 10; i++)); do
        id=$(window_of "$1" "$2")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() { # window seconds
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}
press() { # window key
    xdotool windowfocus "$1"
    sleep 0.5
    xdotool key "$2"
}
# Write frames the camera saw (area code without bit 7).
writes() { grep 'host>cam' "$work/$1.log" 2>/dev/null | grep -cvE '0[01]FF[89][0-9A-F]'; }

# Two programs side by side, each on its own camera.
start A CAM-A
a=$started
dialog=$(wait_window "$a" '^Select Communication System$' 30) || fail "A: no selection dialog"
press "$dialog" Return
frame_a=$(wait_window "$a" '^CAM-A$' 60) || fail "A: no main window on CAM-A"
start B CAM-B
b=$started
dialog=$(wait_window "$b" '^Select Communication System$' 30) ||
    fail "a second start without a file did not run its own selection dialog"
press "$dialog" Return
frame_b=$(wait_window "$b" '^CAM-B$' 60) || fail "B: no main window on CAM-B"
kill -0 "$a" 2>/dev/null || fail "A ended when B started"
echo "side by side: A $frame_a on CAM-A, B $frame_b on CAM-B"

# A is activated after B came up: a file opened now goes to A, which asks.
xdotool windowfocus "$frame_a"
sleep 0.5
before_a=$(writes CAM-A) before_b=$(writes CAM-B)
start C CAM-A "$work/line.zr"
c=$started
question=$(wait_window "$a" '^ZR-VT300DLC$' 30) || fail "the program activated last did not ask"
wait "$c"
[ $? = 0 ] || fail "the start that handed its file over did not end with 0"
[ -z "$(window_of "$b" '^ZR-VT300DLC$')" ] || fail "the other program asked too"
press "$question" Return # the default: No
wait_gone "$question" 10 || fail "Return did not answer the question"
sleep 1
[ "$(writes CAM-A)" = "$before_a" ] || fail "No sent the file to the camera"

start C2 CAM-A "$work/line.zr"
question=$(wait_window "$a" '^ZR-VT300DLC$' 30) || fail "the second hand-over did not ask"
press "$question" alt+y
for ((i = 0; i < 300; i++)); do [ "$(writes CAM-A)" -ge $((before_a + 18)) ] && break; sleep 0.1; done
echo "Yes: CAM-A took $(($(writes CAM-A) - before_a)) writes, CAM-B $(($(writes CAM-B) - before_b))"
[ "$(writes CAM-A)" -ge $((before_a + 18)) ] || fail "Yes did not send the file to CAM-A"
[ "$(writes CAM-B)" = "$before_b" ] || fail "the file went to CAM-B too"

# A closes; a start right away opens A's camera without a word.
sleep 1
"$close" "$frame_a"
start D CAM-A
d=$started
dialog=$(wait_window "$d" '^Select Communication System$' 30) || fail "D: no selection dialog"
press "$dialog" Return
wait_window "$d" '^CAM-A$' 60 >/dev/null || fail "a start right after a close did not open CAM-A"
[ -z "$(window_of "$d" '^ZR-VT300DLC')" ] || fail "a start right after a close showed a message"
kill -0 "$a" 2>/dev/null && fail "A did not end"

# A window manager's close in the middle of Write To Camera ends nothing and
# asks nothing until every row has reached the camera; then the close goes
# on: at once when the document is unmodified, else after the save prompt
# (n: No).
frames() { grep -c 'host>cam' "$work/$1.log" 2>/dev/null; }
rows_written() { grep 'host>cam <STX>' "$work/$1.log" 2>/dev/null | grep -cvE '<STX>0[01]FF[89A-F]'; }
close_mid_write() { # pid frame
    local before i
    before=$(rows_written CAM-A)
    press "$2" ctrl+w
    for ((i = 0; i < 300; i++)); do
        [ "$(rows_written CAM-A)" -ge $((before + 2)) ] && break
        sleep 0.02
    done
    "$close" "$2"
    "$close" "$2"
    sleep 0.3
    kill -0 "$1" 2>/dev/null || fail "the close ended the program during the write"
    [ -z "$(window_of "$1" '^Save changes')" ] || fail "a box during the write"
    local last=-1
    while [ "$(frames CAM-A)" != "$last" ]; do last=$(frames CAM-A); sleep 0.5; done
    [ "$(rows_written CAM-A)" = $((before + 18)) ] ||
        fail "the camera took $(($(rows_written CAM-A) - before)) of the 18 rows"
}
close_mid_write "$d" "$(wait_window "$d" '^CAM-A$' 5)"
for ((i = 0; i < 50; i++)); do kill -0 "$d" 2>/dev/null || break; sleep 0.1; done
kill -0 "$d" 2>/dev/null && fail "an unmodified document did not close after the write"
echo "close during the write, unmodified: 18 rows, then the end"

start E CAM-A
e=$started
dialog=$(wait_window "$e" '^Select Communication System$' 30) || fail "E: no selection dialog"
press "$dialog" Return
frame_e=$(wait_window "$e" '^CAM-A$' 60) || fail "E: no main window on CAM-A"
press "$frame_e" ctrl+r # a whole read: the document holds the camera's values, modified
sleep 2
close_mid_write "$e" "$frame_e"
prompt=$(wait_window "$e" '^ZR-VT300DLC$' 10) || fail "no save prompt after the write"
[ "${ZR_E2E_SHOTS:-}" ] && import -window root "$ZR_E2E_SHOTS/close-after-write.png"
press "$prompt" n
wait "$e"
[ $? = 0 ] || fail "the program did not end with 0 after No"
echo "close during the write, modified: 18 rows, then the prompt and its No"
echo "ok"
