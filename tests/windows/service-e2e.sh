#!/usr/bin/env bash
# The keeper as the Windows service, as far as Wine's service manager goes,
# in a Wine session of its own (WINE_DIR, made afresh; drive Z: is the build
# directory, the parent of WINE_DIR; COM1 serves zrsim):
#   - the installer registers ZR-VT300DLC-Keeper, started on demand, as
#     "zrctl.exe" keep --service; zrctl keep --service from a console is exit 2;
#   - net start runs it: its stations (one on COM1, one on the simulated
#     camera's library in the install folder) are restored to the golden
#     file, as the report in %ProgramData%\ZR-VT300DLC shows;
#   - paramchange (service-control.exe, as Wine's sc has no "control") reads
#     the stations file again: a broken one is named in keeper.log, and the
#     stations stay;
#   - net stop, then sc query: STOPPED, WIN32_EXIT_CODE 0;
#   - it refuses to start when others may write the stations file, and when a
#     station's Camera Link library is outside the Camera Link folders and
#     the install folder (the service's exit code says which);
#   - an upgrade registers it anew: never started, and on demand again
#     after the start type was set to automatic;
#   - msiexec /x removes it.
#
#   service-e2e.sh ARCH MSI NEXT_MSI ZRSIM BIN_DIR WINE_DIR
set -uo pipefail

[ $# -eq 6 ] || { echo "usage: $0 ARCH MSI NEXT_MSI ZRSIM BIN_DIR WINE_DIR" >&2; exit 2; }
arch=$1 msi=$2 next=$3 zrsim=$4 bin=$5 dir=$6
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine=${ZR_WINE:-wine}
wine_tools=${wine%wine}
[[ "$dir" = /* ]] || { echo "an absolute WINE_DIR is wanted: $dir" >&2; exit 2; }
service=ZR-VT300DLC-Keeper

export WINEPREFIX=$dir/prefix WINEDEBUG=-all
# COM1 for zrsim; one null-modem pair, unused, as the session wants one.
export ZR_WINE_TEST_PORTS=3 ZR_NULL_MODEM_FIRST=2 ZR_NULL_MODEM_PAIRS=1
sim=""
cleanup() {
    [ -n "$sim" ] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }
    "$here/wine-session.sh" stop "$dir" >/dev/null 2>&1
}
trap cleanup EXIT
"$here/wine-session.sh" stop "$dir" >/dev/null 2>&1
rm -rf "$dir"
"$here/wine-session.sh" start "$dir" || exit 1
# Beside the tests' own variables: those of wine-session.sh.
export WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY

if [ "$arch" = x64 ]; then program_files="Program Files"; else program_files="Program Files (x86)"; fi
win_install="C:\\$program_files\\ZR-VT300DLC"
data="$WINEPREFIX/drive_c/ProgramData/ZR-VT300DLC"
win_data='C:\ProgramData\ZR-VT300DLC'

source "$here/checks.sh"

run() { "$wine" "$@" </dev/null 2>&1 | tr -d '\r'; }
zrctl() { run "$win_install\\zrctl.exe" "$@"; }
sc_query() { run sc query "$service"; }
msiexec() { "$wine" msiexec "$@" /qn </dev/null >"$dir/msiexec.out" 2>&1; }

# Waits up to 60 s for a file to hold a line matching the pattern.
wait_for() {  # FILE PATTERN
    local i
    for ((i = 0; i < 240; i++)); do
        grep -Eq -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.25
    done
    echo "$1 has no line /$2/:" >&2
    sed 's/^/  /' "$1" >&2 2>/dev/null
    return 1
}

# Waits up to 60 s for the service's state; then its exit codes must match.
wait_state() {  # STATE WIN32_EXIT_CODE SERVICE_EXIT_CODE
    local i out
    for ((i = 0; i < 240; i++)); do
        out=$(sc_query)
        grep -Eq "STATE +: [0-9]+ +$1" <<<"$out" && break
        sleep 0.25
    done
    grep -Eq "STATE +: [0-9]+ +$1" <<<"$out" &&
        grep -Eq "WIN32_EXIT_CODE +: $2 " <<<"$out" &&
        grep -Eq "SERVICE_EXIT_CODE +: $3 " <<<"$out" && return 0
    echo "sc query $service, wanted $1 with exit codes $2 and $3:" >&2
    sed 's/^/  /' <<<"$out" >&2
    return 1
}

start_camera() {
    local out="$dir/zrsim.out"
    "$zrsim" --link "$dir/ports/COM1" --exit-with-parent >"$out" 2>&1 </dev/null &
    sim=$!
    for ((i = 0; i < 200; i++)); do
        [ -s "$out" ] && [ -L "$dir/ports/COM1" ] && return 0
        sleep 0.025
    done
    cat "$out" >&2
    return 1
}

# Wine's sc has no "qc": the service's key, as the manager keeps it. Wine's
# installer writes the program's path without quotes.
registered_with_start() {  # START: 2 automatic, 3 on demand
    local out
    out=$(run reg query "HKLM\\System\\CurrentControlSet\\Services\\$service")
    # The folder's name as a pattern: "(x86)" would be a group.
    local folder_pattern=${program_files//(/\\(}
    folder_pattern=${folder_pattern//)/\\)}
    grep -Eq "Start +REG_DWORD +0x$1\$" <<<"$out" &&
        grep -Eq "ImagePath +REG_(EXPAND_)?SZ +\"?C:\\\\$folder_pattern\\\\ZR-VT300DLC\\\\zrctl.exe\"? keep --service$" <<<"$out" &&
        return 0
    sed 's/^/  /' <<<"$out" >&2
    return 1
}

console_is_refused() {
    local out status
    out=$(cd "$dir" && "$wine" "$win_install\\zrctl.exe" keep --service </dev/null 2>&1)
    status=$?
    [ "$status" -eq 2 ] && grep -q "service control manager" <<<"$out" && return 0
    echo "exit $status: $out" >&2
    return 1
}

write_stations() {  # extra lines...
    {
        printf '[line1]\r\nport = COM1\r\nserial = %s\r\ngolden = %s\\golden.zr\r\n' "$serial" "$win_data"
        printf '[line2]\r\ncl-lib = clsersim.dll\r\ngolden = %s\\golden.zr\r\nserial = %s\r\n' \
            "$win_data" "$cl_serial"
        printf '%s\r\n' "$@"
    } >"$data/stations.ini"
}

start_camera || exit 1
check "the installer installs" msiexec /i "$("${wine_tools}winepath" -w "$msi" 2>/dev/null)"
check "the installer registers the service, started on demand, as keep --service" registered_with_start 3
check "keep --service from a console is exit 2" console_is_refused

mkdir -p "$data"
serial=$(zrctl -p COM1 info | sed -n 's/^serial=//p')
cl_serial=$(zrctl -L clsersim.dll info | sed -n 's/^serial=//p')
zrctl edit "$win_data\\golden.zr" black_level=77 >/dev/null
write_stations

run net start "$service" >"$dir/net-start.out"
check "net start: the station on COM1 is restored" wait_for "$data/report.jsonl" '"station": ?"line1".*"restored black_level'
check "net start: the station on the install folder's library is restored" \
    wait_for "$data/report.jsonl" '"station": ?"line2".*"restored black_level'
check "the metrics file is beside the report" test -s "$data/metrics/zr-vt300dlc.prom"

write_stations '[line3]' 'speed = 3'
check "paramchange is taken" run "$bin/service-control.exe" "$service" paramchange
check "paramchange reads the stations file again and keeps the stations" \
    wait_for "$data/keeper.log" 'stations.ini:10: unknown key "speed"; the stations stay as they were'
check "the service still runs after paramchange" wait_state RUNNING 0 0

run net stop "$service" >"$dir/net-stop.out"
check "net stop: STOPPED, WIN32_EXIT_CODE 0" wait_state STOPPED 0 0

write_stations
chmod o+w "$data/stations.ini"
run net start "$service" >"$dir/net-start-2.out"
check "a stations file others may write: not started, exit code 3" wait_state STOPPED 1066 3
check "keeper.log says who may write the stations file" wait_for "$data/keeper.log" 'stations.ini: the stations file can be changed by'
chmod o-w "$data/stations.ini"

cp "$bin/clsersim.dll" "$data/clsersim.dll"
write_stations '[line3]' "cl-lib = $win_data\\clsersim.dll" "golden = $win_data\\golden.zr" 'serial = 1'
run net start "$service" >"$dir/net-start-3.out"
check "a library outside the Camera Link and install folders: not started, exit code 2" \
    wait_state STOPPED 1066 2
check "keeper.log names the library's station" \
    wait_for "$data/keeper.log" 'stations.ini:9: station line3: cl-lib = .*only from'

if [ -n "$next" ] && [ -f "$next" ]; then
    # The service is stopped here: Wine's installer does not always wait for
    # a running service to stop before it deletes it, and the upgrade's new
    # service was then deleted with the old one.
    check "the start type is set to automatic" run "$bin/service-control.exe" "$service" auto-start
    check "the service starts automatically" registered_with_start 2
    check "the upgrade installs" msiexec /i "$("${wine_tools}winepath" -w "$next" 2>/dev/null)"
    # 1077: never started since it was registered, by the upgrade.
    check "after an upgrade the service is stopped" wait_state STOPPED 1077 0
    check "after an upgrade the service starts on demand again" registered_with_start 3
fi

check "the uninstall runs" msiexec /x "$("${wine_tools}winepath" -w "${next:-$msi}" 2>/dev/null)"
check "the uninstall removes the service" bash -c "! $(printf %q "$wine") sc query $service 2>&1 </dev/null | grep -q SERVICE_NAME"

checks_done
