#!/usr/bin/env bash
# The Wine session of the Windows tests: the build's own prefix, its COM
# ports, the null-modem cables between some of them, and a warmed, persistent
# wineserver.
#
#   wine-session.sh start WINE_DIR   create or refresh WINE_DIR/prefix, map
#                                    the ports, start the cables and the server
#   wine-session.sh stop WINE_DIR    end what start started
#
# COM1..COM$ZR_WINE_TEST_PORTS are mapped to symbolic links WINE_DIR/ports/COMn,
# which the tests point at pseudo-terminals (zrsim --link, null-modem.py);
# every other COM number Wine takes from the registry (up to COM255) is mapped
# to a path that does not exist. Without a mapping Wine gives the machine's
# real serial devices (/dev/ttyS*) to the free COM numbers, and those must
# never be opened here. For the same reason drive Z: is the build directory
# (the parent of WINE_DIR) rather than "/", so that no path a test hands to a
# Windows program (such as /dev/ttyS0) can reach /dev, and COM256, the one
# number the registry cannot claim, is pointed nowhere once Wine has made it.
#
# COM$ZR_NULL_MODEM_FIRST and up are null-modem pairs (COM11-COM12, COM13-COM14,
# ...): ZR_NULL_MODEM_PAIRS of them.
set -euo pipefail

ZR_WINE_TEST_PORTS=${ZR_WINE_TEST_PORTS:-18}
ZR_NULL_MODEM_FIRST=${ZR_NULL_MODEM_FIRST:-11}
ZR_NULL_MODEM_PAIRS=${ZR_NULL_MODEM_PAIRS:-4}
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
LAST_REGISTRY_PORT=255   # Wine ignores COM numbers of 256 and above in the registry

export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installers: they would try to download and open windows.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY

die() { echo "wine-session: $*" >&2; exit 1; }

# The Ports key as a .reg file; only rewritten when the mapping changes.
write_ports_reg() {
    local ports_dir=$1 file=$2 n
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
        for ((n = 1; n <= LAST_REGISTRY_PORT; n++)); do
            if ((n <= ZR_WINE_TEST_PORTS)); then
                printf '"COM%d"="%s/COM%d"\r\n' "$n" "$ports_dir" "$n"
            else
                printf '"COM%d"="%s/absent/COM%d"\r\n' "$n" "$ports_dir" "$n"
            fi
        done
    } >"$file"
}

# Every port Wine could open must lead into the ports directory.
check_ports() {
    local prefix=$1 ports_dir=$2 n target
    for ((n = 1; n <= LAST_REGISTRY_PORT + 1; n++)); do
        target=$(readlink "$prefix/dosdevices/com$n" || true)
        case "$target" in
        "$ports_dir"/*) ;;
        *) die "com$n is mapped to '${target:-nothing}', not into $ports_dir" ;;
        esac
    done
}

start_prefix() {
    local prefix=$1 ports_dir=$2 drive_z=$3
    [[ "$ports_dir" != *'"'* && "$ports_dir" != *'\'* ]] || die "unusable ports directory: $ports_dir"
    export WINEPREFIX=$prefix
    mkdir -p "$ports_dir/absent"

    local reg="$prefix.ports.reg" fresh=0
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 </dev/null || die "cannot create the prefix $prefix"
        fresh=1
    fi
    # Beside the prefix: Wine reads it through drive Z:, the build directory.
    local wanted="$prefix.ports.reg.new"
    write_ports_reg "$ports_dir" "$wanted"
    if ((fresh)) || ! cmp -s "$wanted" "$reg"; then
        wine reg import "$wanted" >/dev/null 2>&1 </dev/null || die "cannot import the port mapping"
        mv "$wanted" "$reg"
        # Wine's mount manager reads the mapping when the server starts.
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    else
        rm -f "$wanted"
    fi

    ln -sfn "$drive_z" "$prefix/dosdevices/z:"

    # Persistent server, detached from the caller's output (refused when one
    # is running already), then warmed up: the first program of a session
    # starts Wine's own services, among them the mount manager that makes
    # the COM ports.
    wineserver -p >/dev/null 2>&1 </dev/null || true
    wine cmd /c exit 0 >/dev/null 2>&1 </dev/null || die "wine does not run programs"
    ln -sfn "$ports_dir/absent/COM$((LAST_REGISTRY_PORT + 1))" \
        "$prefix/dosdevices/com$((LAST_REGISTRY_PORT + 1))"
    check_ports "$prefix" "$ports_dir"
    [ "$(readlink "$prefix/dosdevices/z:")" = "$drive_z" ] || die "drive Z: is not $drive_z"
}

start_null_modem() {
    local ports_dir=$1 pidfile=$2 log=$3
    stop_null_modem "$pidfile"
    /usr/bin/python3 "$HERE/null-modem.py" "$ports_dir" "$ZR_NULL_MODEM_FIRST" \
        "$ZR_NULL_MODEM_PAIRS" >"$log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    local i
    for ((i = 0; i < 100; i++)); do
        grep -q '^ready' "$log" 2>/dev/null && return 0
        kill -0 "$(cat "$pidfile")" 2>/dev/null || break
        sleep 0.05
    done
    cat "$log" >&2
    die "the null-modem cables did not start"
}

stop_null_modem() {
    local pidfile=$1 pid
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    rm -f "$pidfile"
    # Only our own cable process: its command line names null-modem.py.
    if [ -n "$pid" ] && grep -q null-modem.py "/proc/$pid/cmdline" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
}

start() {
    local dir=$1
    [[ "$dir" = /* ]] || die "an absolute path is wanted: $dir"
    mkdir -p "$dir"
    start_prefix "$dir/prefix" "$dir/ports" "$(dirname "$dir")"
    start_null_modem "$dir/ports" "$dir/null-modem.pid" "$dir/null-modem.log"
}

stop() {
    local dir=$1
    stop_null_modem "$dir/null-modem.pid"
    [ -d "$dir/prefix" ] || return 0
    WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
}

case "${1:-}" in
start) [ $# -eq 2 ] || die "usage: $0 start WINE_DIR"; start "$2" ;;
stop) [ $# -eq 2 ] || die "usage: $0 stop WINE_DIR"; stop "$2" ;;
*) die "usage: $0 start WINE_DIR | stop WINE_DIR" ;;
esac
