#!/usr/bin/env bash
# How long a whole read takes in each desktop program against zrsim at 9600
# baud, next to zrctl's read-all on the same port, on a busy machine (a
# program to run by hand, like close-time.sh):
# - Linux: the Qt program (on a virtual display) and zrctl;
# - Windows under Wine: zr-vt300dlc.exe and zrctl.exe on COM1.
# A desktop program's read is Read From Camera (Ctrl+R) in its main window,
# after the initial read; zrctl's is `read-all`. Each read's time runs from
# the first to the last frame of zrsim's frame log, so both are timed on the
# same clock and without their start-up. The runs alternate, program then
# zrctl, ROUNDS times (5 by default), under a load of two busy shell loops
# (PACE_LOAD: how many; 0 for none). The desktop program's processor time
# for its read is printed too.
# Target: the desktop program's median within 1.2 x zrctl's.
#
#   bench/read-pace.sh BUILD_DIR [WINDOWS_BUILD_DIR] [ROUNDS]
#
# PACE_ONLY=qt|wine runs one side only. PACE_PROGRAM: the Windows program's
# file in the build's bin/ (zr-vt300dlc.exe unless set), to time another
# build of it against the same zrctl.exe. PACE_WINEDEBUG: a WINEDEBUG for the
# Windows program (e.g. +timestamp,+comm), whose trace goes to
# PACE_TRACE_DIR/program-N.log, with the frame log beside it as frames-N.log.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"
root="$here/.."
# shellcheck source=desktop-programs.sh
source "$here/desktop-programs.sh"

# Milliseconds since midnight of each frame-log line (local time stamps).
stamps() { awk '{ split($2, t, ":"); printf "%d\n", (t[1] * 3600 + t[2] * 60 + t[3]) * 1000 }'; }

# The time from the first to the last of the frame log's lines after line $2.
span_after() { # LOG SKIP
    tail -n +"$(($2 + 1))" "$1" | stamps | sort -n | sed -n '1p;$p' | tr '\n' ' ' |
        awk '{ print $2 - $1 }'
}

# Waits until LOG has grown past SKIP lines and then stays still for a
# second; at most 120 s.
settled() { # LOG SKIP
    local lines last=-1 still=0
    for ((i = 0; i < 1200; i++)); do
        lines=$(wc -l <"$1")
        if ((lines > $2)) && ((lines == last)); then
            ((++still >= 10)) && return 0
        else
            still=0
        fi
        last=$lines
        sleep 0.1
    done
    return 1
}

# The processor time (user + system, in ms) of process PID so far.
cpu_ms() {
    local tick; tick=$(getconf CLK_TCK)
    awk -v t="$tick" '{ print int(($14 + $15) * 1000 / t) }' "/proc/$1/stat" 2>/dev/null || echo 0
}

# The Linux process behind a Wine program: the newest wine process of that name.
wine_pid() { pgrep -n -f "$1" || echo ""; }

# ROUNDS rounds of: the desktop program's Read From Camera, then zrctl's
# read-all. Prints "program MS CPU_MS" and "zrctl MS" lines.
measure() { # qt|wine BUILD ROUNDS [PORTS_DIR]
    local kind=$1 build=$2 rounds=$3 ports=${4:-}
    local work; work=$(mktemp -d)
    local log="$work/frames.log"
    : >"$log"
    start_bench_camera "$kind" "$work" "$ports" "$log"
    local sim=$bench_sim link=$bench_link
    for ((round = 0; round < rounds; round++)); do
        local trace=/dev/null
        [ -n "${PACE_TRACE_DIR:-}" ] && trace="$PACE_TRACE_DIR/program-$round.log"
        WINEDEBUG=${PACE_WINEDEBUG:--all} start_desktop_program "$kind" "$build" "$work" \
            "${PACE_PROGRAM:-}" "$trace"
        local program=$! dialog frame
        dialog=$(visible_window '^Select Communication System$')
        answer_selection "$kind" "$build" "$dialog" 1111
        frame=$(visible_window '^BENCH$' 1200)
        [ -n "$frame" ] || { echo "read-pace: $kind: no main window" >&2; kill "$program"; break; }
        settled "$log" 0
        local pid=$program
        [ "$kind" = wine ] && pid=$(wine_pid "${PACE_PROGRAM:-zr-vt300dlc.exe}")
        local skip cpu; skip=$(wc -l <"$log") cpu=$(cpu_ms "$pid")
        [ "$kind" = wine ] && wine "$build/bin/win32_poke.exe" activate BENCH >/dev/null 2>&1
        xdotool windowfocus "$frame"
        sleep 0.3
        xdotool key ctrl+r
        settled "$log" "$skip" || echo "read-pace: $kind: the read did not end" >&2
        echo "program $(span_after "$log" "$skip") $(($(cpu_ms "$pid") - cpu))"
        [ -n "${PACE_TRACE_DIR:-}" ] && tail -n +"$((skip + 1))" "$log" >"$PACE_TRACE_DIR/frames-$round.log"
        if [ "$kind" = qt ]; then
            "$root/build/tests/support/x11-close" "$frame"
        else
            xdotool key alt+F4
        fi
        for ((i = 0; i < 100; i++)); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
        kill "$program" 2>/dev/null
        wait "$program" 2>/dev/null

        skip=$(wc -l <"$log")
        if [ "$kind" = qt ]; then
            "$root/build/cli/zrctl" -p "$link" read-all >/dev/null 2>&1 </dev/null
        else
            wine "$build/bin/zrctl.exe" -p COM1 read-all >/dev/null 2>&1 </dev/null
        fi
        settled "$log" "$skip"
        echo "zrctl $(span_after "$log" "$skip")"
    done
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
    rm -rf "$work"
}

if [ "${1:-}" = --inside ]; then # on a display: --inside KIND BUILD ROUNDS [PORTS_DIR]
    shift
    measure "$@"
    exit
fi

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [WINDOWS_BUILD_DIR] [ROUNDS]" >&2; exit 2; }
build=$(cd "$1" && pwd) windows=${2:-} rounds=${3:-5}
[ -x "$build/tests/support/x11-close" ] || { echo "read-pace: build x11-close first" >&2; exit 2; }

loads=()
for ((n = 0; n < ${PACE_LOAD:-2}; n++)); do
    sh -c 'while :; do :; done' &
    loads+=($!)
done
trap '[ ${#loads[@]} -gt 0 ] && kill "${loads[@]}" 2>/dev/null' EXIT
echo "load: ${#loads[@]} busy loops; load average $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

report() { # label lines
    local label=$1 lines=$2
    local program zrctl cpu
    program=$(awk '$1 == "program" { print $2 }' <<<"$lines" | median)
    cpu=$(awk '$1 == "program" { print $3 }' <<<"$lines" | median)
    zrctl=$(awk '$1 == "zrctl" { print $2 }' <<<"$lines" | median)
    [ -n "$program" ] && [ -n "$zrctl" ] || { echo "$label: no measurement"; return; }
    printf '%s: program %d ms (CPU %d ms), zrctl %d ms, ratio %s  <= 1.2 %s\n' "$label" \
        "$program" "$cpu" "$zrctl" "$(awk -v a="$program" -v b="$zrctl" 'BEGIN { printf "%.2f", a / b }')" \
        "$(awk -v a="$program" -v b="$zrctl" 'BEGIN { print (a <= 1.2 * b) ? "met" : "MISSED" }')"
    echo "  rounds: program $(awk '$1 == "program" { printf "%s ", $2 }' <<<"$lines")" \
        "/ zrctl $(awk '$1 == "zrctl" { printf "%s ", $2 }' <<<"$lines")"
}

if [ "${PACE_ONLY:-}" != wine ]; then
    qt=$(xvfb-run -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" \
        "$self" --inside qt "$build" "$rounds")
    report "Qt program on Linux against zrctl" "$qt"
fi
if [ -n "$windows" ] && [ "${PACE_ONLY:-}" != qt ]; then
    windows=$(cd "$windows" && pwd)
    wine_lines=$(cd "$windows/bin" &&
        "$root/tests/shell/win32/gui-session.sh" "$windows/wine-gui" \
            "$self" --inside wine "$windows" "$rounds" "$windows/wine-gui/ports")
    report "Windows program under Wine against zrctl.exe" "$wine_lines"
fi
