#!/usr/bin/env bash
# How long the Windows program takes, under Wine, from a click on OPEN in the
# selection dialog to the first ENQ on the line and to the progress window of
# the initial read, against zrsim at 9600 baud on COM1 (a program to run by
# hand, like close-time.sh). The click is posted by win32_poke, which prints
# when; the ENQ's time is the one zrsim's frame log gives it when it arrives;
# the progress window is looked for with xdotool every few milliseconds.
# Rounds run with unmanaged windows (as the Wine tests run the program), with
# managed ones (Wine's default) on a display without a window manager, and,
# where twm is installed, with managed windows under twm, as on a desktop.
# Without a window manager, Wine waits up to 2 s when the selection dialog is
# hidden for one to take note of its showing (WINEDEBUG=+event:
# "wait_for_withdrawn_state ... wait timed out"), before the port opens;
# destroying the window hides it first, with the same wait.
# Target: the first ENQ within 0.3 s of the click.
#
#   bench/open-time.sh WINDOWS_BUILD_DIR [ROUNDS]
#
# ZRSIM: the Linux zrsim (build/sim/zrsim unless set). OPEN_TIME_WINEDEBUG:
# a WINEDEBUG for the program (e.g. +timestamp,+comm,+event), whose trace goes
# to OPEN_TIME_TRACE_DIR/MODE-N.log (MODE: unmanaged, managed, twm).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"
root="$here/.."

# The epoch milliseconds of a frame-log line's stamp (local time).
stamp_ms() { date -d "$1 $2" +%s%3N; }

# ROUNDS rounds of one start, OPEN, main window, Alt+F4; prints for each
# "ENQ_MS PROGRESS_MS" after the click.
measure() { # MODE BUILD ROUNDS PORTS_DIR
    local mode=$1 build=$2 rounds=$3 ports=$4
    local work; work=$(mktemp -d)
    local link="$ports/COM1"
    rm -f "$link"
    "$ZRSIM" --link "$link" --exit-with-parent --baud 9600 --model BENCH \
        --log "$work/frames.log" >/dev/null 2>&1 </dev/null &
    local sim=$!
    for ((i = 0; i < 200; i++)); do [ -L "$link" ] && break; sleep 0.025; done
    for ((round = 0; round < rounds; round++)); do
        : >"$work/frames.log"
        local trace=/dev/null
        [ -n "${OPEN_TIME_TRACE_DIR:-}" ] && trace="$OPEN_TIME_TRACE_DIR/$mode-$round.log"
        WINEDEBUG=${OPEN_TIME_WINEDEBUG:--all} wine "$build/bin/zr-vt300dlc.exe" >/dev/null 2>"$trace" </dev/null &
        local program=$! dialog="" frame="" progress=""
        for ((i = 0; i < 600; i++)); do
            dialog=$(xdotool search --onlyvisible --name '^Select Communication System$' 2>/dev/null | head -1)
            [ -n "$dialog" ] && break
            sleep 0.1
        done
        [ -n "$dialog" ] || { echo "open-time: no selection dialog" >&2; kill "$program"; break; }
        sleep 1 # the dialog settles
        local clicked; clicked=$(wine "$build/bin/win32_poke.exe" selectpost 1111 2>/dev/null | tr -d '\r')
        for ((i = 0; i < 1000; i++)); do
            xdotool search --onlyvisible --name '^ZR-VT300DLC$' >/dev/null 2>&1 &&
                { progress=$(date +%s%3N); break; }
            sleep 0.005
        done
        for ((i = 0; i < 1200; i++)); do
            frame=$(xdotool search --onlyvisible --name '^BENCH$' 2>/dev/null | head -1)
            [ -n "$frame" ] && break
            sleep 0.1
        done
        local enq; enq=$(grep -m1 'host>cam <ENQ>' "$work/frames.log")
        if [ -n "$clicked" ] && [ -n "$enq" ]; then
            echo "$(($(stamp_ms $enq) - clicked)) $((${progress:-0} - clicked))"
        else
            echo "open-time: no click or no ENQ (${clicked:-no click}; ${enq:-no ENQ})" >&2
        fi
        [ -n "$frame" ] || { echo "open-time: no main window" >&2; kill "$program"; break; }
        xdotool windowfocus "$frame"
        sleep 0.3
        xdotool key alt+F4
        # Changes nothing, so no question; Alt+F4 ends it.
        for ((i = 0; i < 100; i++)); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
        kill "$program" 2>/dev/null
        wait "$program" 2>/dev/null
    done
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
    rm -rf "$work"
}

if [ "${1:-}" = --inside ]; then # on the session's display: --inside BUILD ROUNDS PORTS_DIR
    shift
    measure unmanaged "$@" | sed 's/^/unmanaged /'
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1 </dev/null
    measure managed "$@" | sed 's/^/managed /'
    if command -v twm >/dev/null; then
        # Windows placed where they ask, in the one font an Xvfb has.
        printf 'RandomPlacement\nUsePPosition "on"\n' >"$3/../twmrc"
        printf '%s "fixed"\n' TitleFont ResizeFont MenuFont IconFont IconManagerFont >>"$3/../twmrc"
        twm -f "$3/../twmrc" >/dev/null 2>&1 &
        wm=$!
        sleep 0.5
        measure twm "$@" | sed 's/^/twm /'
        kill "$wm"
        wait "$wm" 2>/dev/null
    fi
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    exit
fi

[ $# -ge 1 ] || { echo "usage: $0 WINDOWS_BUILD_DIR [ROUNDS]" >&2; exit 2; }
windows=$(cd "$1" && pwd) rounds=${2:-5}
export ZRSIM=${ZRSIM:-$root/build/sim/zrsim}
[ -x "$ZRSIM" ] || { echo "open-time: no zrsim at $ZRSIM (set ZRSIM)" >&2; exit 2; }
[ -x "$windows/bin/win32_poke.exe" ] || { echo "open-time: build win32_poke first" >&2; exit 2; }

report() { # label column times-lines
    local label=$1 column=$2 lines=$3
    local times; times=$(awk -v c="$column" '{print $c}' <<<"$lines" | sort -n)
    local n; n=$(grep -c . <<<"$times")
    [ "$n" -gt 0 ] || { echo "$label: no measurement"; return; }
    local median; median=$(sed -n "$(((n + 1) / 2))p" <<<"$times")
    printf '%-40s %6d ms (rounds: %s)\n' "$label" "$median" "$(awk -v c="$column" '{printf "%s ", $c}' <<<"$lines")"
}

out=$(cd "$windows/bin" &&
    "$root/tests/shell/win32/gui-session.sh" "$windows/wine-gui" \
        "$self" --inside "$windows" "$rounds" "$windows/wine-gui/ports")
for mode in unmanaged managed twm; do
    grep -q "^$mode " <<<"$out" || continue
    lines=$(sed -n "s/^$mode //p" <<<"$out")
    report "$mode: click to first ENQ (median)" 1 "$lines"
    enq=$(awk '{print $1}' <<<"$lines" | sort -n | sed -n "$((($(grep -c . <<<"$lines") + 1) / 2))p")
    [ -n "$enq" ] && echo "  target: first ENQ within 300 ms: $([ "$enq" -le 300 ] && echo met || echo MISSED)"
    report "$mode: click to progress window (median)" 2 "$lines"
done
