#!/usr/bin/env bash
# zr-vt300dlc.exe end to end under Wine, as a user meets it: the selection
# dialog comes up, Ports... maps COM 1 to COM12 (the simulated camera at 9600
# baud, on a port above COM10 as a USB adapter often is), Enter opens it, the
# program reads every parameter in a progress window and shows its main
# window captioned with the camera's model;
# a click on a panel radio and a line step on a scroll bar send their values;
# started in its own folder, as the Start-menu shortcut starts it, by a user
# of a profile of their own, the program writes the adjustment-data log of a
# serial-number write into that user's Documents;
# the close box ends the program,
# which writes "COM Port". At 144 DPI the session's end is refused during a
# write, and a close in its middle (WM_CLOSE) ends the unmodified program
# after its last row. Before all that, --version and --help (and /?) print.
# At 96 DPI, then in a second run at 144 DPI, the panel's controls lie inside
# the frame, each with room for its text.
#
#   program-e2e.sh ZRSIM PORTS_DIR BIN_DIR [SCREENSHOT.png]
#
# Runs inside gui-session.sh (its prefix and virtual display). With no window
# manager, keys reach a Wine window only after `xdotool windowfocus`.
set -uo pipefail

[ $# -ge 3 ] || { echo "usage: $0 ZRSIM PORTS_DIR BIN_DIR [SCREENSHOT]" >&2; exit 2; }
zrsim=$1 ports=$2 bin=$3 shot=${4:-}
# The model zrsim reports: not the program's own name unless asked (the
# Windows guide's screenshot), so that a caption left at the name shows as a fault.
model=${ZR_E2E_MODEL:-VT300-E2E}

work=$(mktemp -d)
sim="" program=""
settings='HKCU\Software\Morvale Ltd.\ZR-VT300DLC'
# The mapping made here must not outlive the test: the other tests of this
# prefix open COM 1 as it is.
forget_ports() { wine reg delete "$settings\Ports" /f >/dev/null 2>&1 </dev/null; }
cleanup() {
    forget_ports
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$sim" ] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "program-e2e: $*" >&2
    echo "--- the program's output:" >&2
    tail -20 "$work/program.out" >&2
    exit 1
}

# The first run is at 96 DPI (100 %), whatever an earlier run left, with
# no port mapped.
forget_ports
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 </dev/null

# --version and --help answer on the standard output, before any window.
version=$(wine "$bin/zr-vt300dlc.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[[ $version == "zr-vt300dlc "*" (Windows "*")" ]] || fail "--version printed \"$version\""
help=$(wine "$bin/zr-vt300dlc.exe" --help </dev/null 2>/dev/null | tr -d '\r')
grep -q "^Usage: zr-vt300dlc" <<<"$help" || fail "--help printed no usage"
[ "$(wine "$bin/zr-vt300dlc.exe" '/?' </dev/null 2>/dev/null | tr -d '\r')" = "$help" ] ||
    fail "/? did not print what --help prints"

# COM12 is registered with the system (the session maps COM1 to COM18 into
# the ports directory).
"$zrsim" --link "$ports/COM12" --exit-with-parent --baud 9600 --model "$model" --serial 7654321 \
    --log "$work/frames.log" >"$work/zrsim.out" 2>&1 </dev/null &
sim=$!
for ((i = 0; i < 200; i++)); do [ -s "$work/zrsim.out" ] && [ -L "$ports/COM12" ] && break; sleep 0.025; done
[ -L "$ports/COM12" ] || fail "zrsim did not start"

source "$(dirname "${BASH_SOURCE[0]}")/wait-window.sh"

# The first run is a second user's, in a profile of its own: a Wine session
# takes its user from $USER when its server starts, and links a new
# profile's folders into $HOME (here one of the test's own).
first_user=${USER:-$(id -un)} first_home=$HOME
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
mkdir -p "$work/home"
export USER=zr-operator LOGNAME=zr-operator HOME="$work/home"
profile=$(wine cmd /c 'echo %USERPROFILE%' </dev/null 2>/dev/null | tr -d '\r')
[ "$profile" = 'C:\users\zr-operator' ] || fail "the second user's profile is '$profile'"
documents=$(winepath -u "$profile\\Documents" 2>/dev/null)
adjust_log=ZR-VT300DLC_AdjustData.csv
rm -f "$documents/$adjust_log" "$bin/$adjust_log"

(cd "$bin" && exec wine ./zr-vt300dlc.exe) >"$work/program.out" 2>&1 </dev/null &
program=$!

dialog=$(wait_window '^Select Communication System$' 60) || fail "no selection dialog"

# Ports... (1134) lists the registered ports; choosing COM12 fills in the
# path that opens it, and OK maps COM 1 to it.
poke() { wine "$bin/win32_poke.exe" "$@" </dev/null 2>&1 | tr -d '\r'; }
poke post 'Select Communication System' 1134 >/dev/null || fail "no Ports... button"
wait_window '^Ports - COM 1$' 30 >/dev/null || fail "Ports... opened no dialog for COM 1"
picked=$(poke pick 'Ports - COM 1' 1402 COM12) || fail "COM12 is not listed: $picked"
path=$(poke text 'Ports - COM 1' 1403)
[ "$path" = '\\.\COM12' ] || fail "choosing COM12 filled in '$path'"
poke post 'Ports - COM 1' 1 >/dev/null || fail "no OK in the Ports dialog"
for ((i = 0; i < 100; i++)); do
    xdotool search --onlyvisible --name '^Ports - COM 1$' >/dev/null 2>&1 || break
    sleep 0.1
done
mapped=$(wine reg query "$settings\Ports" /v COM1 2>/dev/null </dev/null | tr -d '\r' | awk '/COM1/ {print $NF}')
[ "$mapped" = '\\.\COM12' ] || fail "Ports/COM1 is '$mapped', not \\.\COM12"

xdotool windowfocus "$dialog"
sleep 0.3
pressed=$(date +%s%N)
xdotool key --window "$dialog" Return

# The initial read shows the progress window at once, before the main
# window exists, with the parameter being read and "n of 42".
progress=""
for ((i = 0; i < 300; i++)); do
    progress=$(wine "$bin/win32_poke.exe" progress 2>/dev/null | tr -d '\r') && break
    sleep 0.01
done
seen=$(date +%s%N)
echo "progress window $(((seen - pressed) / 1000000)) ms after Return: $progress"
[[ "$progress" == "Reading the settings from the camera...|"*" of 42)|"*"/42" ]] ||
    fail "no progress window during the initial read: '$progress'"

# The initial read runs before the main window exists. The caption is the
# model the camera reports (zrsim's --model), not the program's name.
main=$(wait_window "^$model\$" 120) ||
    fail "no main window captioned with the camera's model; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'); zrsim saw: $(tail -5 "$work/frames.log")"
# Read commands carry the area code with bit 7 set: mode, FF, 8x/9x.
reads=$(grep -cE 'host>cam .*0[01]FF[89][0-9A-F]' "$work/frames.log" || true)
echo "main window $main; reads the camera answered: $reads"
[ "$reads" = 42 ] || fail "$reads reads instead of the 42 readable parameters"
sleep 1
[ -n "$shot" ] && import -window "$main" "$shot"
# The channel pane names the port as Windows does, whatever path opened it.
pane=$(wine "$bin/win32_poke.exe" status 1 2>/dev/null | tr -d '\r')
[ "$pane" = "COM12 9600" ] || fail "the channel pane shows '$pane', not 'COM12 9600'"
# The panel's controls lie inside the frame above the status bar, each with
# room for its text.
check_layout() {  # the DPI
    local layout
    layout=$(wine "$bin/win32_poke.exe" layout 2>&1 | tr -d '\r') ||
        fail "the panel's layout at $1 DPI: $layout"
    echo "layout: $layout"
    [[ $layout == *"$1 DPI, "* ]] || fail "the program ran at another DPI than $1: $layout"
}
check_layout 96

# The panel's controls through the real window: a click on FLIP "H" (1137)
# writes 1 to register 0x51; a line step right on BLACK LEVEL (1028, 128 from
# the camera) writes 129 to register 0x17 and moves the thumb.
writes_since() { tail -n +"$(($1 + 1))" "$work/frames.log" | grep 'host>cam' | grep -vE '0[01]FF[89][0-9A-F]'; }
sent=$(wc -l <"$work/frames.log")
wine "$bin/win32_poke.exe" click 1137 >/dev/null 2>&1 || fail "no FLIP H radio to click"
written=$(writes_since "$sent")
echo "FLIP H wrote: $written"
grep -q 'FF0151010000<ETX>' <<<"$written" || fail "a click on FLIP H did not write 1 to 0x51"
sent=$(wc -l <"$work/frames.log")
thumb=$(wine "$bin/win32_poke.exe" hscroll 1028 1 2>/dev/null | tr -d '\r') || fail "no BLACK LEVEL scroll bar"
written=$(writes_since "$sent")
echo "BLACK LEVEL line right wrote: $written; thumb at $thumb"
grep -q 'FF0117810000<ETX>' <<<"$written" || fail "a line step on BLACK LEVEL did not write 129 to 0x17"
[ "$thumb" = 129 ] || fail "the BLACK LEVEL thumb is at '$thumb', not 129"

# WRITE (1142) writes the serial number typed (1140; the camera's has 7
# digits) and logs it in the working folder, which is Documents, never the
# program's own. A message box instead would hold the click: it is given 20 s.
wine "$bin/win32_poke.exe" settext 1140 7654322 >/dev/null 2>&1 || fail "no serial-number box"
timeout 20 wine "$bin/win32_poke.exe" click 1142 >/dev/null 2>&1 ||
    fail "WRITE of the serial number: $(wine "$bin/win32_poke.exe" message 2>&1 | tr -d '\r')"
for ((i = 0; i < 50; i++)); do [ -f "$documents/$adjust_log" ] && break; sleep 0.1; done
[ -f "$documents/$adjust_log" ] || fail "no $adjust_log in $documents"
[ ! -e "$bin/$adjust_log" ] || fail "$adjust_log was written beside the program"
echo "adjustment-data log: $(tail -n 1 "$documents/$adjust_log" | tr -d '\r')"
rm -f "$documents/$adjust_log"

# A close in the middle of Write To Camera (WM_CLOSE, as another program
# sends it: Wine drops a window manager's close for a disabled window) ends
# nothing and asks nothing until the last row has reached the camera.
rows_written() { grep 'host>cam <STX>' "$work/frames.log" | grep -cvE '<STX>0[01]FF[89A-F]'; }
close_mid_write() {
    local before last=-1 i
    before=$(rows_written)
    poke command "$model" 32775 >/dev/null || fail "no main window to write from"
    for ((i = 0; i < 300; i++)); do [ "$(rows_written)" -ge $((before + 2)) ] && break; sleep 0.02; done
    poke postclose "$model" >/dev/null
    sleep 0.3
    kill -0 "$program" 2>/dev/null || fail "the close ended the program during the write"
    while [ "$(wc -l <"$work/frames.log")" != "$last" ]; do last=$(wc -l <"$work/frames.log"); sleep 0.5; done
    [ "$(rows_written)" = $((before + 18)) ] ||
        fail "the camera took $(($(rows_written) - before)) of the 18 rows"
    echo "close during the write: 18 rows"
}
# The close box ends the program; it writes the port it opened.
xdotool windowfocus "$main"
xdotool key --window "$main" alt+F4 || true
# The two writes changed the settings: the program asks whether to save them.
ask=$(wait_window '^ZR-VT300DLC$' 20 "$main") || fail "closing with changed settings did not ask to save them: $(poke message); windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr "\n" "|")"
xdotool windowfocus "$ask"
sleep 0.3
xdotool key --window "$ask" n
for ((i = 0; i < 100; i++)); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end"
port=$(wine reg query "$settings\Settings" /v 'COM Port' 2>/dev/null | tr -d '\r' | awk '/COM Port/ {print $NF}')
[ "$port" = "0x1" ] || fail "\"COM Port\" is '$port', not 1"

# The first user's session again.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
export USER=$first_user LOGNAME=$first_user HOME=$first_home

# At 144 DPI (150 %) the program, aware of the system DPI, lays its panel out
# in a frame grown by half.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
wine "$bin/zr-vt300dlc.exe" >"$work/program.out" 2>&1 </dev/null &
program=$!
wait_window '^Select Communication System$' 60 >/dev/null || fail "no selection dialog at 144 DPI"
# OPEN (1111) is clicked: the first run pressed Return already, and a key
# may come before the dialog takes the focus.
poke post 'Select Communication System' 1111 >/dev/null || fail "no OPEN at 144 DPI"
main=$(wait_window "^$model\$" 120) ||
    fail "no main window at 144 DPI; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'); box: $(poke message); zrsim saw: $(tail -3 "$work/frames.log")"
sleep 1
check_layout 144
# The session may not end during a write: wineboot --end-session is refused
# (it ends with 1) and the write goes on to its last row.
before=$(rows_written)
poke command "$model" 32775 >/dev/null || fail "no main window to write from at 144 DPI"
for ((i = 0; i < 300; i++)); do [ "$(rows_written)" -ge $((before + 2)) ] && break; sleep 0.02; done
timeout 30 wineboot --end-session </dev/null >/dev/null 2>&1
ended=$?
kill -0 "$program" 2>/dev/null || fail "the session's end ended the program during the write"
[ "$ended" = 1 ] || fail "wineboot --end-session ended with $ended during the write, not 1 (refused)"
last=-1
while [ "$(wc -l <"$work/frames.log")" != "$last" ]; do last=$(wc -l <"$work/frames.log"); sleep 0.5; done
[ "$(rows_written)" = $((before + 18)) ] ||
    fail "the camera took $(($(rows_written) - before)) of the 18 rows with the session ending"
echo "session's end during the write: refused, 18 rows"
# Unmodified, the close goes on at once after the last row.
close_mid_write
for ((i = 0; i < 50; i++)); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end at 144 DPI after the write: $(poke message); windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr "\n" "|")"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 </dev/null
echo "ok"
