#!/usr/bin/env bash
# How long each desktop program lives on after its main window is closed,
# against zrsim at 9600 baud (a program to run by hand, like zrbench):
# - the Qt program on a virtual display without a window manager, closed as
#   a window manager closes it on Alt+F4 (x11-close: WM_DELETE_WINDOW);
# - the Windows program under Wine (its own prefix and display, as the Wine
#   GUI tests have them), closed by Alt+F4: with unmanaged windows, as the
#   tests run it, and with managed ones (Wine's default) and no window
#   manager, where each window taken down waits up to 2 s for one.
# The time runs from the close request to the end of the process (the
# parent's wait). Each program is measured alone and after a second start
# that was cancelled at its selection dialog (another process that looked at
# the program's window and ended), and the Windows one also beside a second
# start still at its dialog, as a user meets them on a PC running two.
# Target: gone within 0.3 s in every case.
#
#   bench/close-time.sh BUILD_DIR [WINDOWS_BUILD_DIR] [ROUNDS]
#
# CLOSE_ONLY=wine leaves the Qt program out.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"
root="$here/.."
# shellcheck source=desktop-programs.sh
source "$here/desktop-programs.sh"

# A second start beside the running program, cancelled at its selection
# dialog; returns when it has ended.
second_start() { # qt|wine BUILD WORK [keep]
    local kind=$1 build=$2 work=$3 keep=${4:-} second dialog
    start_desktop_program "$kind" "$build" "$work"
    second=$!
    dialog=$(visible_window '^Select Communication System$')
    sleep 0.5
    if [ -n "$keep" ]; then
        kept_second=$second
        return
    fi
    answer_selection "$kind" "$build" "$dialog" 1112
    for ((i = 0; i < 100; i++)); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
    kill "$second" 2>/dev/null
    wait "$second" 2>/dev/null
}

# One program, ROUNDS times: start, OPEN on COM1, wait for the main
# window, (with SECOND=1: a second start, cancelled at its dialog; with
# SECOND=2: one left at its dialog until the first has ended), close, wait
# for the process. Prints one line per round in ms.
measure() { # qt|wine BUILD ROUNDS [PORTS_DIR]
    local kind=$1 build=$2 rounds=$3 ports=${4:-}
    local work; work=$(mktemp -d)
    start_bench_camera "$kind" "$work" "$ports"
    local sim=$bench_sim
    for ((round = 0; round < rounds; round++)); do
        start_desktop_program "$kind" "$build" "$work"
        local program=$! dialog frame
        dialog=$(visible_window '^Select Communication System$')
        answer_selection "$kind" "$build" "$dialog" 1111
        frame=$(visible_window '^BENCH$' 1200)
        [ -n "$frame" ] || { echo "close-time: $kind: no main window" >&2; kill "$program"; break; }
        sleep 1
        [ "${SECOND:-0}" = 1 ] && second_start "$kind" "$build" "$work"
        [ "${SECOND:-0}" = 2 ] && second_start "$kind" "$build" "$work" keep
        if [ "$kind" = qt ]; then
            local start; start=$(date +%s%N)
            "$root/build/tests/support/x11-close" "$frame"
        else
            wine "$build/bin/win32_poke.exe" activate BENCH >/dev/null 2>&1
            xdotool windowfocus "$frame"
            sleep 0.3
            local start; start=$(date +%s%N)
            xdotool key alt+F4
        fi
        wait "$program"
        echo $((($(date +%s%N) - start) / 1000000))
        if [ -n "${kept_second:-}" ]; then
            kill "$kept_second" 2>/dev/null
            wait "$kept_second" 2>/dev/null
            kept_second=""
        fi
    done
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
    rm -rf "$work"
}

if [ "${1:-}" = --inside ]; then # run on a display: --inside KIND BUILD ROUNDS [PORTS_DIR]
    shift
    if [ "$1" = wine ]; then
        measure "$@" | sed 's/^/unmanaged /'
        SECOND=1 measure "$@" | sed 's/^/unmanaged-second /'
        SECOND=2 measure "$@" | sed 's/^/unmanaged-beside /'
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1 </dev/null
        measure "$@" | sed 's/^/managed /'
        SECOND=1 measure "$@" | sed 's/^/managed-second /'
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    else
        measure "$@" | sed 's/^/alone /'
        SECOND=1 measure "$@" | sed 's/^/second /'
    fi
    exit
fi

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [WINDOWS_BUILD_DIR] [ROUNDS]" >&2; exit 2; }
build=$(cd "$1" && pwd) windows=${2:-} rounds=${3:-5}
[ -x "$build/tests/support/x11-close" ] || { echo "close-time: build x11-close first" >&2; exit 2; }

report() { # label times...
    local label=$1
    shift
    [ $# -gt 0 ] || { echo "$label: no measurement"; return; }
    local median; median=$(printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p")
    printf '%-56s %6d ms (rounds: %s)  <= 300 ms %s\n' "$label" "$median" "$*" \
        "$([ "$median" -le 300 ] && echo met || echo MISSED)"
}

if [ "${CLOSE_ONLY:-}" != wine ]; then
    qt=$(xvfb-run -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" \
        "$self" --inside qt "$build" "$rounds")
    # shellcheck disable=SC2086
    report "Qt program, close to process end (median)" $(sed -n 's/^alone //p' <<<"$qt")
    # shellcheck disable=SC2086
    report "Qt program, after a second start" $(sed -n 's/^second //p' <<<"$qt")
fi
if [ -n "$windows" ]; then
    windows=$(cd "$windows" && pwd)
    wine_times=$(cd "$windows/bin" &&
        "$root/tests/shell/win32/gui-session.sh" "$windows/wine-gui" \
            "$self" --inside wine "$windows" "$rounds" "$windows/wine-gui/ports")
    # shellcheck disable=SC2086
    report "Windows program, Wine, unmanaged windows" $(sed -n 's/^unmanaged //p' <<<"$wine_times")
    # shellcheck disable=SC2086
    report "Windows program, Wine, unmanaged, after a second start" $(sed -n 's/^unmanaged-second //p' <<<"$wine_times")
    # shellcheck disable=SC2086
    report "Windows program, Wine, unmanaged, beside a second one" $(sed -n 's/^unmanaged-beside //p' <<<"$wine_times")
    # shellcheck disable=SC2086
    report "Windows program, Wine, managed, no WM" $(sed -n 's/^managed //p' <<<"$wine_times")
    # shellcheck disable=SC2086
    report "Windows program, Wine, managed, after a second start" $(sed -n 's/^managed-second //p' <<<"$wine_times")
fi
