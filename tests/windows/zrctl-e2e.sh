#!/usr/bin/env bash
# zrctl.exe end to end under Wine: against the simulated camera (zrsim) on
# Wine-mapped COM ports, through the simulated Camera Link DLL, and --sim.
#
#   zrctl-e2e.sh ZRSIM PORTS_DIR BIN_DIR
#
# BIN_DIR holds zrctl.exe and the clsersim DLLs. Runs in the build's Wine
# session (WINEPREFIX set by ctest). COM2 serves a camera that answers,
# COM3 one that never answers ENQ.
set -uo pipefail

[ $# -eq 3 ] || { echo "usage: $0 ZRSIM PORTS_DIR BIN_DIR" >&2; exit 2; }
zrsim=$1 ports=$2 bin=$3
wine=${ZR_WINE:-wine}

# Under the build directory: the Wine session's drive Z: reaches no further.
work=$(mktemp -d "$bin/../zrctl-e2e.XXXXXX")
sims=()
cleanup() {
    local pid
    for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# The Windows name of a Unix path.
winpath() { "${wine%wine}winepath" -w "$1" 2>/dev/null; }

start_camera() {  # COM number, zrsim options...
    local link="$ports/COM$1" out="$work/zrsim-$1.out"
    shift
    "$zrsim" --link "$link" --exit-with-parent "$@" >"$out" 2>&1 </dev/null &
    sims+=($!)
    for ((i = 0; i < 200; i++)); do
        [ -s "$out" ] && [ -L "$link" ] && return 0
        sleep 0.025
    done
    echo "zrsim did not start on $link:" >&2
    cat "$out" >&2
    exit 1
}

passed=0 failed=0
out="$work/stdout" err="$work/stderr"

# check NAME EXPECTED_STATUS STDOUT_REGEX STDERR_REGEX -- zrctl arguments
check() {
    local name=$1 want=$2 out_re=$3 err_re=$4
    shift 5
    # Console text on Windows ends its lines with CR LF.
    (cd "$bin" && "$wine" zrctl.exe "$@") 2>"$err.crlf" </dev/null | tr -d '\r' >"$out"
    local got=${PIPESTATUS[0]} why=""
    tr -d '\r' <"$err.crlf" >"$err"
    [ "$got" -eq "$want" ] || why="exit status $got, wanted $want"
    [ -z "$why" ] && [ -n "$out_re" ] && ! grep -Eq -- "$out_re" "$out" && why="stdout lacks /$out_re/"
    [ -z "$why" ] && [ -n "$err_re" ] && ! grep -Eq -- "$err_re" "$err" && why="stderr lacks /$err_re/"
    if [ -z "$why" ]; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name: $why"
        echo "  zrctl.exe $*"
        sed 's/^/  stdout: /' "$out" | head -20
        sed 's/^/  stderr: /' "$err" | head -20
    fi
}

start_camera 2
start_camera 3 --ignore-enq 1000000

saved="$work/saved.zr"
check "ports lists the mapped COM ports" 0 '^COM2$' '' -- ports
check "COM2 by its short name" 0 '^black_level=64  # -64/1023$' '' -- -p COM2 set black_level=0x40
check "the same camera as \\\\.\\COM2" 0 '^black_level=64  # -64/1023$' '' -- -p '\\.\COM2' get black_level
check "port names ignore case" 0 '^variable_shutter=2044  # 16362 us$' '' -- -p com2 get variable_shutter
check "read-all saves a .zr file" 0 '^black_level=64  # -64/1023$' '' -- -p COM2 read-all -o "$(winpath "$saved")"
[ "$(stat -c %s "$saved" 2>/dev/null)" = 196 ] && passed=$((passed + 1)) && echo "ok: the .zr file has 196 bytes" ||
    { failed=$((failed + 1)); echo "FAILED: the .zr file has $(stat -c %s "$saved" 2>/dev/null) bytes, not 196"; }
check "saving over an existing file" 0 '^black_level=64  # -64/1023$' '' -- -p COM2 read-all -o "$(winpath "$saved")"
# A save killed part-way left a complete temporary; the next save removes it.
leftover="$work/.saved.zr.Ab12Cd"
cp "$saved" "$leftover"
check "a save removes what a killed save left" 0 '' '' -- -p COM2 read-all -o "$(winpath "$saved")"
[ ! -e "$leftover" ] && passed=$((passed + 1)) && echo "ok: the leftover temporary is gone" ||
    { failed=$((failed + 1)); echo "FAILED: the leftover temporary $leftover is still there"; }
# One a running program holds open (here as the --log of a zrctl.exe that
# waits out a camera that never answers) stays.
held="$work/.saved.zr.held01"
(cd "$bin" && "$wine" zrctl.exe -p COM3 --log "$(winpath "$held")" get black_level) >/dev/null 2>&1 </dev/null &
holder=$!
for ((i = 0; i < 100; i++)); do [ -e "$held" ] && break; sleep 0.05; done
sleep 0.5
check "a save beside a held temporary" 0 '' '' -- -p COM2 read-all -o "$(winpath "$saved")"
[ -e "$held" ] && passed=$((passed + 1)) && echo "ok: the held temporary stays" ||
    { failed=$((failed + 1)); echo "FAILED: the held temporary $held was removed"; }
wait "$holder"
printf 'golden' >"$work/golden.zr" && chmod 0444 "$work/golden.zr"
check "a read-only file is refused" 3 '' 'zrctl: .*golden\.zr is read-only' -- -p COM2 read-all -o "$(winpath "$work/golden.zr")"
[ "$(cat "$work/golden.zr")" = golden ] && [ "$(stat -c %a "$work/golden.zr")" = 444 ] &&
    passed=$((passed + 1)) && echo "ok: the read-only file is as it was" ||
    { failed=$((failed + 1)); echo "FAILED: the read-only file was changed"; }
check "show reads the file back" 0 '^black_level=64  # -64/1023$' '' -- show "$(winpath "$saved")"
check "the camera is changed" 0 '^black_level=16  # -112/1023$' '' -- -p COM2 set black_level=0x10
check "write-all restores the file's values" 0 '' '' -- -p COM2 write-all "$(winpath "$saved")"
check "and they read back" 0 '^black_level=64  # -64/1023$' '' -- -p COM2 get black_level
check "raw query" 0 '^400000$' '' -- -p COM2 query 01FF8117000000
check "trace shows both directions" 0 '' 'TX +05 +<ENQ>' -- -p COM2 --trace get black_level
# The record of a run: appended with a header, the camera and the result;
# a log that cannot be written stops the run before the camera is reached.
runlog="$work/run.log" report="$work/run.jsonl"
check "--log and --report record the run" 0 '^black_level=' '' -- -p COM2 --log "$(winpath "$runlog")" --report "$(winpath "$report")" get black_level
check "a second run appends to them" 0 '' '' -- -p COM2 --log "$(winpath "$runlog")" --report "$(winpath "$report")" verify "$(winpath "$saved")"
tr -d '\r' <"$runlog" | grep -Ec '^# \[[0-9]+\] (zrctl .* channel=COM2@9600 cmd=.*|camera model=ZR-VT300DLC serial=[0-9X]+ version=\S+|result exit=0 ok)$' | grep -qx 6 &&
    [ "$(grep -c '"serial":' "$report")" = 2 ] && passed=$((passed + 1)) && echo "ok: the log and the report hold both runs" ||
    { failed=$((failed + 1)); echo "FAILED: the log and the report do not hold both runs"; sed 's/^/  log: /' "$runlog" | grep '# '; cat "$report"; }
check "a --log in a missing folder" 3 '' 'cannot write the log' -- -p COM2 --log "$(winpath "$work/no/such/run.log")" get black_level
check "a camera that never answers" 1 '' 'ERROR - Communication time out detected' -- -p COM3 get black_level
check "a COM port mapped to nothing" 1 '' 'ERROR - Can not open communciation port' -- -p COM9 get black_level
check "Camera Link DLL by its bare name" 0 '^variable_shutter=2044  # 16362 us$' '' -- -L clsersim.dll get black_level variable_shutter
check "Camera Link DLL by path" 0 '^model=ZR-VT300DLC$' '' -- -L "$(winpath "$bin")\\clsersim.dll" info
check "the board's second port" 0 '^serial=1000002$' '' -- -L clsersim.dll --cl-port 1 info
check "scan finds the camera on COM2, none on COM3" 0 '^COM2: camera, 9600 baud, model ZR-VT300DLC' '' -- -p COM2 -p COM3 scan --all
check "scan asks every port of the Camera Link DLL" 0 'clsersim\.dll:1: camera, 9600 baud, model ZR-VT300DLC, serial 1000002' '' -- -L clsersim.dll scan
check "--sim-cl lists the simulated board's ports" 0 'cl .*clsersim\.dll 1 zrsim SIM-1$' '' -- --sim-cl ports
check "a DLL without clSerialClose is refused" 1 '' 'cannot use the serial library "clsersim_noclose.dll"' -- -L clsersim_noclose.dll get black_level
check "a DLL that is not there" 1 '' 'cannot use the serial library "no-such-board.dll"' -- -L no-such-board.dll get black_level
# The simulated camera's DLL for the other width of Windows, in BIN_DIR/<width>/.
other=$(cd "$bin" && ls -d */clsersim.dll | head -n 1)
check "a DLL of the other width names the build that loads it" 1 '' \
    "cannot use the serial library \"${other}\": ${other} is a [0-9]+-bit \\(${other%/*}\\) library.*use the [0-9]+-bit \\(${other%/*}\\) build" \
    -- -L "$other" get black_level
check "--sim" 0 '^black_level=128  # 0/1023$' '' -- --sim get black_level
check "--sim with JSON" 0 '"model": *"ZR-VT300DLC"' '' -- --sim --json info
check "usage error" 2 '' '' -- -p COM2 get

# "/?" answers as --help does, for zrctl and for a command.
for args in "" "get"; do
    (cd "$bin" && "$wine" zrctl.exe $args --help) </dev/null 2>/dev/null | tr -d '\r' >"$work/help"
    check "${args:+$args }/? is ${args:+$args }--help" 0 '^Usage: ' '' -- $args '/?'
    if cmp -s "$work/help" "$out"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: ${args:+$args }/? printed another text than --help:"
        diff "$work/help" "$out" | head -10
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
