# Sourced by the desktop programs' benchmarks (close-time.sh, read-pace.sh):
# starting a program beside zrsim and finding its windows on the display.

# zrsim at 9600 baud as model BENCH, on COM1 of the Wine session (PORTS) or
# on WORK/camera, which the Qt program's settings in WORK/config map COM1 to;
# LOG: its frame log. Sets bench_sim (its process) and bench_link.
start_bench_camera() { # qt|wine WORK [PORTS [LOG]]
    local zrsim="$root/build/sim/zrsim"
    bench_link="$2/camera"
    [ "$1" = wine ] && bench_link="$3/COM1" && rm -f "$bench_link"
    "$zrsim" --link "$bench_link" --exit-with-parent --baud 9600 --model BENCH \
        ${4:+--log "$4"} >/dev/null 2>&1 </dev/null &
    bench_sim=$!
    for ((i = 0; i < 200; i++)); do [ -L "$bench_link" ] && break; sleep 0.025; done
    if [ "$1" = qt ]; then
        mkdir -p "$2/config/Morvale Ltd."
        printf '[Ports]\nCOM1=%s\n' "$bench_link" >"$2/config/Morvale Ltd./ZR-VT300DLC.conf"
    fi
}

# The first visible window whose name matches REGEX, waited for up to TRIES
# tenths of a second (600); nothing when none came.
visible_window() { # REGEX [TRIES]
    local window=""
    for ((i = 0; i < ${2:-600}; i++)); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    echo "$window"
}

# Starts the desktop program in the background ($! is its process): the Qt
# one with its settings under WORK (COM1 as in WORK/config), the Windows one
# under Wine (PROGRAM: its file in bin/, zr-vt300dlc.exe unless given;
# TRACE: where Wine's trace goes).
start_desktop_program() { # qt|wine BUILD WORK [PROGRAM [TRACE]]
    if [ "$1" = qt ]; then
        XDG_CONFIG_HOME=$3/config ZR_INSTANCE_DIR=$3/programs QT_QPA_PLATFORM=xcb \
            "$2/app/zr-vt300dlc" >/dev/null 2>&1 </dev/null &
    else
        wine "$2/bin/${4:-zr-vt300dlc.exe}" >/dev/null 2>"${5:-/dev/null}" </dev/null &
    fi
}

# Presses the selection dialog's button ID (1111 OPEN, 1112 CANCEL): Return
# or Escape in the Qt one, a click through win32_poke in the Windows one.
answer_selection() { # qt|wine BUILD DIALOG ID
    if [ "$1" = qt ]; then
        xdotool windowfocus "$3"
        sleep 0.3
        if [ "$4" = 1111 ]; then xdotool key Return; else xdotool key Escape; fi
    else
        wine "$2/bin/win32_poke.exe" selectclick "$4" >/dev/null 2>&1
    fi
}
