#!/usr/bin/env bash
# Runs a command while the simulated camera serves a Wine COM port.
#
#   with-zrsim.sh ZRSIM LINK [zrsim options] -- COMMAND [ARGS...]
#
# Starts the Linux zrsim with its device linked as LINK (a path that Wine maps
# to a COM port), runs COMMAND, stops zrsim and exits with COMMAND's status.
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 ZRSIM LINK [zrsim options] -- COMMAND..." >&2; exit 2; }
zrsim=$1 link=$2
shift 2
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
done
[ "${1:-}" = "--" ] || { echo "with-zrsim: -- and a command wanted" >&2; exit 2; }
shift

out=$(mktemp)
"$zrsim" --link "$link" --exit-with-parent "${options[@]}" >"$out" 2>&1 </dev/null &
sim=$!
stop_sim() {
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    rm -f "$out"
}
trap stop_sim EXIT

# zrsim prints its device once the link is in place.
for ((i = 0; i < 200; i++)); do
    [ -s "$out" ] && [ -L "$link" ] && break
    kill -0 "$sim" 2>/dev/null || { cat "$out" >&2; echo "with-zrsim: zrsim did not start" >&2; exit 1; }
    sleep 0.025
done
[ -L "$link" ] || { echo "with-zrsim: no link $link" >&2; exit 1; }

set +e
"$@"
status=$?
set -e
exit $status
