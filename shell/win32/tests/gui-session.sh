#!/usr/bin/env bash
# Runs a command in a Wine prefix of its own on a virtual display (Xvfb):
# the Win32 shell's windows need a display, which the shared test session,
# started without one, cannot give.
#
#   gui-session.sh WINE_DIR COMMAND [ARGS...]
#
# The prefix WINE_DIR/prefix gets the same COM port mapping and drive Z: as
# the shared session (tests/windows/wine-session.sh), then its server is ended
# and started again on the virtual display. Windows are unmanaged: with no
# window manager, Wine would wait two seconds at each hidden window for one.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 WINE_DIR COMMAND..." >&2; exit 2; }
dir=$1
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
session="$here/../../../tests/windows/wine-session.sh"

export WINEPREFIX="$dir/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="

ZR_NULL_MODEM_PAIRS=0 "$session" start "$dir" >/dev/null
"$session" stop "$dir"

# xvfb-run's own server number search (-a) races with other test runs; a
# retry takes the next free one.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 </dev/null
    set +e
    "$@"
    status=$?
    wineserver -k 2>/dev/null
    exit $status' gui-session "$@"
