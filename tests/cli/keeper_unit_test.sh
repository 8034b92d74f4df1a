#!/usr/bin/env bash
# The keeper's systemd unit as installed: systemd-analyze verify accepts it in
# an install into a folder (with the system's own units and /bin/kill beside
# it, as on a real system), and its offline security exposure is at most 1.5.
# Usage: keeper_unit_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze"; exit 77; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
unit=$(find "$root" -name zr-keeper.service -path '*/systemd/system/*')
[ -n "$unit" ] || { echo "zr-keeper.service is not installed"; exit 1; }
[ -x "$root/usr/bin/zrctl" ] || { echo "zrctl is not in the install"; exit 1; }
mkdir -p "$root/usr/lib/systemd" "$root/bin" "$root/etc/zr-vt300dlc"
cp -a /usr/lib/systemd/system "$root/usr/lib/systemd/"
cp /bin/kill "$root/bin/kill"
touch "$root/etc/zr-vt300dlc/stations.ini"

# The manual page check would ask the host's man, not the install's. A
# warning (an unknown key, a path that is not there) fails too.
verified=$(systemd-analyze verify --man=no --root="$root" zr-keeper.service 2>&1) ||
    { echo "$verified"; exit 1; }
[ -z "$verified" ] || { echo "$verified"; exit 1; }

report=$(systemd-analyze security --offline=true --root="$root" zr-keeper.service 2>&1)
exposure=$(sed -n 's/.*Overall exposure level for zr-keeper.service: \([0-9.]*\).*/\1/p' <<<"$report")
[ -n "$exposure" ] || { echo "$report"; echo "no exposure level"; exit 1; }
echo "exposure $exposure"
awk -v e="$exposure" 'BEGIN { exit !(e <= 1.5) }' || { echo "$report"; echo "exposure $exposure is over 1.5"; exit 1; }
