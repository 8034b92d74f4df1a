#!/usr/bin/env bash
# Builds the Debian packages in the build directory (zr-vt300dlc and
# python3-zrcam) and checks them: lintian reports nothing, even with
# --pedantic -I, the AppStream metainfo validates, and the packages hold what
# an installed system needs. Called by test.sh after the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

cd "$BUILD_DIR"
rm -f zr-vt300dlc_*.deb python3-zrcam_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls zr-vt300dlc_*.deb)
pydeb=$(ls python3-zrcam_*.deb)
echo "package-tests: $deb $pydeb"

status=0
fail() { echo "package-tests: $*" >&2; status=1; }

contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for path in \
    ./usr/bin/zrctl ./usr/bin/zrsim ./usr/bin/zr-vt300dlc \
    ./usr/lib/zr-vt300dlc/sim/libclsersim.so \
    ./usr/share/man/man1/zrctl.1.gz ./usr/share/man/man1/zrsim.1.gz ./usr/share/man/man1/zr-vt300dlc.1.gz \
    ./usr/share/bash-completion/completions/zrctl ./usr/share/bash-completion/completions/zrsim \
    ./usr/share/applications/zr-vt300dlc.desktop \
    ./usr/share/mime/packages/zr-vt300dlc.xml \
    ./usr/share/icons/hicolor/scalable/apps/zr-vt300dlc.svg \
    ./usr/share/metainfo/zr-vt300dlc.metainfo.xml \
    ./usr/share/doc/zr-vt300dlc/copyright ./usr/share/doc/zr-vt300dlc/changelog.gz \
    ".$(pkg-config --variable=systemdsystemunitdir systemd)/zr-keeper.service"; do
    grep -qxF "$path" <<<"$contents" || fail "missing $path"
done

depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends lacks libc6: $depends"
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks Qt: $depends"
# The keeper's user is made by the package's postinst, with Debian's adduser.
grep -qw 'adduser' <<<"$depends" || fail "Depends lacks adduser: $depends"
dpkg-deb --info "$deb" postinst | grep -q 'adduser --system --group .*--no-create-home.* zr-keeper' ||
    fail "the postinst does not make the zr-keeper system user"
dpkg-deb --info "$deb" postinst | grep -q 'systemctl.* enable\|deb-systemd-invoke start' &&
    fail "the postinst enables or starts the keeper"
[ "$(dpkg-deb --field "$deb" Recommends)" = fonts-ipafont-gothic ] || fail "Recommends is not the Japanese font"
[ "$(dpkg-deb --field "$deb" Suggests)" = python3-zrcam ] || fail "Suggests is not python3-zrcam"
dpkg-deb --contents "$deb" | grep -q 'dist-packages' && fail "the programs' package holds the Python module"

# The module loads only in the Python it was built for: the package says which.
python_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
python_next=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % (sys.version_info[0], sys.version_info[1] + 1))')
pydepends=$(dpkg-deb --field "$pydeb" Depends)
grep -qF "python3 (>= $python_version~), python3 (<< $python_next)" <<<"$pydepends" ||
    fail "python3-zrcam does not depend on Python $python_version: $pydepends"

# Stripped: no debug sections left in the programs.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
dpkg-deb --extract "$pydeb" "$unpacked"
contents+=$'\n'$(dpkg-deb --contents "$pydeb" | awk '{ print $6 }')
for elf in usr/bin/zrctl usr/bin/zrsim usr/lib/zr-vt300dlc/sim/libclsersim.so; do
    file "$unpacked/$elf" | grep -q 'not stripped' && fail "$elf is not stripped"
done

# The installed zrctl finds the simulated camera's library by its bare name.
ZRSIM_READ_WAIT=0 "$unpacked/usr/bin/zrctl" -L libclsersim.so get v_width | grep -qx 'v_width=1024' ||
    fail "the unpacked zrctl does not find libclsersim.so by its bare name"
# Read whole first: grep -q stops at the first match, and with pipefail the
# rest of the help then dies of SIGPIPE.
help=$("$unpacked/usr/bin/zrctl" --help)
grep -qF "$unpacked/usr/lib/zr-vt300dlc/sim/libclsersim.so" <<<"$help" ||
    fail "zrctl --help does not name the installed libclsersim.so"
# The simulated camera is listed only when asked for.
"$unpacked/usr/bin/zrctl" ports 2>/dev/null | grep -q '^cl .*libclsersim' &&
    fail "zrctl ports lists the simulated camera's library unasked"
"$unpacked/usr/bin/zrctl" --sim-cl ports 2>/dev/null |
    grep -qxF "cl $unpacked/usr/lib/zr-vt300dlc/sim/libclsersim.so 1 zrsim SIM-1" ||
    fail "zrctl --sim-cl ports does not list the simulated camera's two ports"

# The Python module, where the system's python3 finds it, imports from the
# unpacked tree and drives the camera.
module=$(grep -E '^\./usr/lib/python3/dist-packages/zrcam\.cpython-[^/]*\.so$' <<<"$contents" || true)
if [ -z "$module" ]; then
    fail "missing the Python module zrcam in /usr/lib/python3/dist-packages"
else
    file "$unpacked/$module" | grep -q 'not stripped' && fail "$module is not stripped"
    PYTHONPATH="$unpacked/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import zrcam
with zrcam.open(simulated=True) as cam:
    assert cam["v_width"] == 1024
' || fail "the unpacked zrcam module does not import or run with /usr/bin/python3"
fi

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$unpacked/usr/share/metainfo/zr-vt300dlc.metainfo.xml" >/dev/null ||
        fail "AppStream metainfo does not validate"
fi

# Any tag fails the run, down to the pedantic ones and the notes.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/packages-extra.txt)"
lintian_out=$(lintian --allow-root --pedantic -I --tag-display-limit 0 "$deb" "$pydeb" 2>&1 || true)
if [ -n "$lintian_out" ]; then
    echo "$lintian_out"
    fail "lintian reports tags"
fi

[ "$status" = 0 ] && echo "package-tests: ok"
exit "$status"
