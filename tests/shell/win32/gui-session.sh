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
session="$here/../../windows/wine-session.sh"

export WINEPREFIX="$dir/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="

ZR_NULL_MODEM_PAIRS=0 "$session" start "$dir" >/dev/null
"$session" stop "$dir"
# A Japanese face in the prefix's own Fonts folder (IPA Gothic, from
# fonts-ipafont-gothic), as a Windows with Japanese support has one, whether
# or not this Wine also finds the system's fonts.
ipa=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
if [ -e "$ipa" ]; then
    ln -sfn "$ipa" "$WINEPREFIX/drive_c/windows/Fonts/ipag.ttf"
fi

# xvfb-run's own search for a free display number (-a) races with other test
# runs starting theirs: a display taken meanwhile is retried on another one.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3 4 5; do
    display=$((100 + (RANDOM % 800)))
    set +e
    xvfb-run -n "$display" -s "-screen 0 1280x1024x24" bash -c '
        wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 </dev/null
        "$@"
        status=$?
        wineserver -k 2>/dev/null
        exit $status' gui-session "$@" 2> >(tee "$errors" >&2)
    status=$?
    set -e
    wait
    grep -q "Xvfb failed to start" "$errors" || exit $status
    echo "gui-session: display :$display was taken, attempt $attempt" >&2
done
exit $status
