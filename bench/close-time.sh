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
# parent's wait). Target: gone within 0.3 s.
#
#   bench/close-time.sh BUILD_DIR [WINDOWS_BUILD_DIR] [ROUNDS]
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
self="$here/$(basename "${BASH_SOURCE[0]}")"
root="$here/.."

# One program, ROUNDS times: start, OPEN on COM1, wait for the main
# window, close, wait for the process. Prints one line per round in ms.
measure() { # qt|wine BUILD ROUNDS [PORTS_DIR]
    local kind=$1 build=$2 rounds=$3 ports=${4:-}
    local work; work=$(mktemp -d)
    local zrsim="$root/build/sim/zrsim"
    [ -x "$zrsim" ] || zrsim="$build/sim/zrsim"
    local link="$work/camera"
    [ "$kind" = wine ] && link="$ports/COM1" && rm -f "$link"
    "$zrsim" --link "$link" --exit-with-parent --baud 9600 --model BENCH >/dev/null 2>&1 </dev/null &
    local sim=$!
    for ((i = 0; i < 200; i++)); do [ -L "$link" ] && break; sleep 0.025; done
    if [ "$kind" = qt ]; then
        mkdir -p "$work/config/Morvale Ltd."
        printf '[Ports]\nCOM1=%s\n' "$link" >"$work/config/Morvale Ltd./ZR-VT300DLC.conf"
    fi
    for ((round = 0; round < rounds; round++)); do
        if [ "$kind" = qt ]; then
            XDG_CONFIG_HOME=$work/config ZR_INSTANCE_DIR=$work/programs QT_QPA_PLATFORM=xcb \
                "$build/app/zr-vt300dlc" >/dev/null 2>&1 </dev/null &
        else
            wine "$build/bin/zr-vt300dlc.exe" >/dev/null 2>&1 </dev/null &
        fi
        local program=$! dialog="" frame=""
        for ((i = 0; i < 600; i++)); do
            dialog=$(xdotool search --onlyvisible --name '^Select Communication System$' 2>/dev/null | head -1)
            [ -n "$dialog" ] && break
            sleep 0.1
        done
        if [ "$kind" = qt ]; then
            xdotool windowfocus "$dialog"
            sleep 0.3
            xdotool key Return
        else
            wine "$build/bin/win32_poke.exe" selectclick 1111 >/dev/null 2>&1
        fi
        for ((i = 0; i < 1200; i++)); do
            frame=$(xdotool search --onlyvisible --name '^BENCH$' 2>/dev/null | head -1)
            [ -n "$frame" ] && break
            sleep 0.1
        done
        [ -n "$frame" ] || { echo "close-time: $kind: no main window" >&2; kill "$program"; break; }
        sleep 1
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
    done
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
    rm -rf "$work"
}

if [ "${1:-}" = --inside ]; then # run on a display: --inside KIND BUILD ROUNDS [PORTS_DIR]
    shift
    if [ "$1" = wine ]; then
        measure "$@" | sed 's/^/unmanaged /'
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1 </dev/null
        measure "$@" | sed 's/^/managed /'
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    else
        measure "$@"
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
    printf '%-44s %6d ms (rounds: %s)  <= 300 ms %s\n' "$label" "$median" "$*" \
        "$([ "$median" -le 300 ] && echo met || echo MISSED)"
}

qt=$(xvfb-run -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" \
    "$self" --inside qt "$build" "$rounds")
# shellcheck disable=SC2086
report "Qt program, close to process end (median)" $qt
if [ -n "$windows" ]; then
    windows=$(cd "$windows" && pwd)
    wine_times=$(cd "$windows/bin" &&
        "$root/tests/shell/win32/gui-session.sh" "$windows/wine-gui" \
            "$self" --inside wine "$windows" "$rounds" "$windows/wine-gui/ports")
    # shellcheck disable=SC2086
    report "Windows program, Wine, unmanaged windows" $(sed -n 's/^unmanaged //p' <<<"$wine_times")
    # shellcheck disable=SC2086
    report "Windows program, Wine, managed, no WM" $(sed -n 's/^managed //p' <<<"$wine_times")
fi
