#!/usr/bin/env bash
# The installer as a Windows user meets it, under Wine in a prefix of its own
# (WINE_DIR/prefix, made afresh on every run; drive Z: is the build
# directory, the parent of WINE_DIR):
#   - msiexec /i of an older version, then of this one over it: a major
#     upgrade leaves only this version registered;
#   - the files are in Program Files, the Start-menu shortcut and the ".zr"
#     association are there, and the installed zrctl.exe works against the
#     installed simulated camera;
#   - Add/Remove Programs shows the program's icon and the install folder;
#   - the program's own per-user ".zr" registration, written by a start from
#     the build before the install, is gone after a start of the installed
#     program, which leaves the installer's alone;
#   - the Active Setup entry runs the program's --forget-user-registration
#     at each user's logon: run by hand as its StubPath says, it removes a
#     planted stale per-user ".zr" entry and leaves another program's alone;
#   - msiexec /x removes all of it, with no association left in HKLM or HKCU
#     and no Active Setup entry.
# Given the other width's installer of this version (ZR_MSI_OTHER_WIDTH) and
# this width's of the next version (ZR_MSI_NEXT):
#   - the other width, then this one at the same version: one product is
#     left, this width's, and ".zr" opens with its program;
#   - this width's next version, then the other width's of this version: the
#     downgrade is refused.
#
#   msi-e2e.sh ARCH OLDER_MSI MSI VERSION BIN_DIR WINE_DIR [PROGRAM]
#
# ARCH is x64 or x86; PROGRAM the desktop program's file name, when the
# installer carries it. The programs start with no display: far enough to
# set the file type up, then they end, finding no display to open a window
# on.
set -uo pipefail

[ $# -ge 6 ] || { echo "usage: $0 ARCH OLDER_MSI MSI VERSION BIN_DIR WINE_DIR [PROGRAM]" >&2; exit 2; }
arch=$1 older=$2 msi=$3 version=$4 bin=$5 dir=$6 program=${7:-}
other_width=${ZR_MSI_OTHER_WIDTH:-} next=${ZR_MSI_NEXT:-}
wine=${ZR_WINE:-wine}
wine_tools=${wine%wine}
[[ "$dir" = /* ]] || { echo "an absolute WINE_DIR is wanted: $dir" >&2; exit 2; }

export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY

stop_server() { "${wine_tools}wineserver" -k 2>/dev/null || true; }
trap stop_server EXIT
stop_server
rm -rf "$dir"
mkdir -p "$dir"
"${wine_tools}wineboot" --init >/dev/null 2>&1 </dev/null || { echo "cannot create $WINEPREFIX" >&2; exit 1; }
ln -sfn "$(dirname "$dir")" "$WINEPREFIX/dosdevices/z:"

program_files_of() { if [ "$1" = x64 ]; then echo "Program Files"; else echo "Program Files (x86)"; fi; }
program_files=$(program_files_of "$arch")
install_dir="$WINEPREFIX/drive_c/$program_files/ZR-VT300DLC"
win_install_dir="C:\\$program_files\\ZR-VT300DLC"
# The common Start menu on Windows; Wine puts a per-machine shortcut in the
# installing user's.
shortcuts=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZR-VT300DLC.lnk"
           "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ZR-VT300DLC.lnk")
files=(zrctl.exe clsersim.dll ${program:+"$program"})

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

winpath() { "${wine_tools}winepath" -w "$1" 2>/dev/null; }
msiexec() { "$wine" msiexec "$@" /qn </dev/null >"$dir/msiexec.out" 2>&1; }

# The registry as Wine keeps it on disk, once the server has written it out.
registry_files() {
    "${wine_tools}wineserver" -w 2>/dev/null || true
    echo "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"
}

# The versions of the program in the uninstall list, one a line.
registered_versions() {
    "${wine_tools}wineserver" -w 2>/dev/null || true
    awk 'BEGIN { RS = "" }
         /\\\\Uninstall\\\\/ && /\n"DisplayName"="ZR-VT300DLC"\n/ {
             if (match($0, /\n"DisplayVersion"="[^"]*"/))
                 print substr($0, RSTART + 19, RLENGTH - 20)
         }' "$WINEPREFIX/system.reg"
}

# The association's traces in a registry file: the extension's key and the
# file type's, in any view.
has_association() { grep -F -q -e 'Classes\\.zr]' -e 'Classes\\ZR-VT300DLC.Document]' "$1"; }
no_association_anywhere() {
    local file
    for file in $(registry_files); do
        if has_association "$file"; then
            grep -F -e 'Classes\\.zr]' -e 'Classes\\ZR-VT300DLC.Document' "$file" >&2
            return 1
        fi
    done
}

reg_default() {  # KEY: the key's default value
    "$wine" reg query "$1" /ve </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
}

installed_files_are_the_build() {
    local f
    for f in "${files[@]}"; do cmp -s "$bin/$f" "$install_dir/$f" || { echo "$f differs or is missing" >&2; return 1; }; done
}

installed_zrctl_uses_installed_camera() {
    # Run from elsewhere: the bare DLL name is found beside the installed program.
    (cd "$dir" && "$wine" "$win_install_dir\\zrctl.exe" -L clsersim.dll info) </dev/null 2>&1 |
        tr -d '\r' | grep -q '^model=ZR-VT300DLC$'
}

# The icon Add/Remove Programs shows for the product: the installer's copy of
# the file named by ARPPRODUCTICON (the product's "ProductIcon").
product_icon() {
    "${wine_tools}wineserver" -w 2>/dev/null || true
    awk 'BEGIN { RS = "" }
         /\\\\Installer\\\\Products\\\\[0-9A-F]+\]/ && /\n"ProductName"="ZR-VT300DLC"\n/ {
             if (match($0, /\n"ProductIcon"="[^"]*"/))
                 print substr($0, RSTART + 16, RLENGTH - 17)
         }' "$WINEPREFIX/system.reg" | sed 's/\\\\/\\/g'
}
product_icon_is_the_programs() {
    local icon
    icon=$(product_icon)
    [ -n "$icon" ] || { echo "the product has no ProductIcon" >&2; return 1; }
    # The copy is the program's file, which holds the icon.
    cmp -s "$bin/$program" "$("${wine_tools}winepath" -u "$icon" 2>/dev/null)" ||
        { echo "ProductIcon $icon is not the program's file" >&2; return 1; }
}

# A value of the product's uninstall entry, as Add/Remove Programs reads it.
uninstall_value() {  # NAME
    "${wine_tools}wineserver" -w 2>/dev/null || true
    awk -v name="$1" 'BEGIN { RS = "" }
         /\\\\Uninstall\\\\/ && /\n"DisplayName"="ZR-VT300DLC"\n/ {
             if (match($0, "\n\"" name "\"=\"[^\"]*\""))
                 print substr($0, RSTART + length(name) + 5, RLENGTH - length(name) - 6)
         }' "$WINEPREFIX/system.reg" | sed 's/\\\\/\\/g'
}

# A start of the program (a Windows path) with no display: it sets the file
# type up, then ends.
start_program() { "$wine" "$1" </dev/null >/dev/null 2>&1 || true; }

versions_are() { [ "$(registered_versions | tr '\n' ' ')" = "$*" ] || { registered_versions >&2; return 1; }; }

# The program run from the build before any install registers ".zr" for the
# user alone.
if [ -n "$program" ]; then
    start_program "$(winpath "$bin/$program")"
    check "a start with nothing installed registers .zr for the user" \
        test "$(reg_default 'HKCU\Software\Classes\.zr')" = "ZR-VT300DLC.Document"
fi

# An older version, then this one over it.
check "the older version installs" msiexec /i "$(winpath "$older")"
check "and is registered for uninstall" versions_are "0.0.1 "
check "this version installs over it" msiexec /i "$(winpath "$msi")"
check "which replaced the older one" versions_are "$version "

check "the files are in $program_files, as built" installed_files_are_the_build
a_shortcut() { test -f "${shortcuts[0]}" || test -f "${shortcuts[1]}"; }
no_shortcut() { ! a_shortcut; }
check "the Start-menu shortcut is there" a_shortcut
check ".zr is the program's file type" test "$(reg_default 'HKLM\Software\Classes\.zr')" = "ZR-VT300DLC.Document"
check "which opens the file with the installed program" \
    test "$(reg_default 'HKLM\Software\Classes\ZR-VT300DLC.Document\shell\open\command')" = \
    "\"$win_install_dir\\zr-vt300dlc.exe\" \"%1\""
not_for_the_user_alone() { ! has_association "$(registry_files | cut -d' ' -f2)"; }
# The user's own entry would stand before the machine's and outlive the
# uninstall: a start of the installed program removes it.
[ -n "$program" ] && start_program "$win_install_dir\\$program"
check "for every user, not in HKCU" not_for_the_user_alone
check "the installed zrctl.exe reaches the installed simulated camera" installed_zrctl_uses_installed_camera

# Active Setup: the machine's entry, whose StubPath Windows runs once for
# each user at logon (the 32-bit build's in the 32-bit view).
active_setup='HKLM\Software\Microsoft\Active Setup\Installed Components\{78FAEB35-C018-4357-8C0D-8F5886C82CC0}'
view=/reg:64
[ "$arch" = x86 ] && view=/reg:32
active_setup_value() {  # NAME
    "$wine" reg query "$active_setup" /v "$1" $view </dev/null 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
user_key_exists() { "$wine" reg query "$1" </dev/null >/dev/null 2>&1; }
user_key_gone() { ! user_key_exists "$1"; }
plant() {  # EXTENSION_TYPE COMMAND
    "$wine" reg add 'HKCU\Software\Classes\.zr' /ve /d "$1" /f </dev/null >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Classes\ZR-VT300DLC.Document\shell\open\command' /ve /d "$2" /f \
        </dev/null >/dev/null 2>&1
}
# The StubPath as Windows runs it: "PROGRAM" ARGUMENTS.
run_stub() {
    local stub program
    stub=$(active_setup_value StubPath)
    program=${stub#\"}
    program=${program%%\"*}
    # shellcheck disable=SC2086
    "$wine" "$program" ${stub##*\" } </dev/null >/dev/null 2>&1
}
if [ -n "$program" ]; then
    check "Active Setup runs the clean-up at each user's logon" \
        test "$(active_setup_value StubPath)" = "\"$win_install_dir\\$program\" --forget-user-registration"
    check "with this version" test "$(active_setup_value Version)" = "${version//./,}"
    # An earlier copy's entry, naming a program since deleted.
    plant ZR-VT300DLC.Document '"C:\Old Copy\zr-vt300dlc.exe" "%1"'
    check "the StubPath ends with 0" run_stub
    check "and removes the stale .zr entry" user_key_gone 'HKCU\Software\Classes\.zr'
    check "and the stale file type" user_key_gone 'HKCU\Software\Classes\ZR-VT300DLC.Document'
    # Another program's claim on .zr is the user's choice; a file type that
    # opens this very program is no leftover.
    plant Other.Viewer "\"$win_install_dir\\$program\" \"%1\""
    run_stub
    check "another program's .zr entry stays" \
        test "$(reg_default 'HKCU\Software\Classes\.zr')" = "Other.Viewer"
    check "and a file type naming the installed program stays" \
        user_key_exists 'HKCU\Software\Classes\ZR-VT300DLC.Document'
    "$wine" reg delete 'HKCU\Software\Classes\.zr' /f </dev/null >/dev/null 2>&1
    "$wine" reg delete 'HKCU\Software\Classes\ZR-VT300DLC.Document' /f </dev/null >/dev/null 2>&1
fi
[ -n "$program" ] && check "Add/Remove Programs shows the program's icon" product_icon_is_the_programs
check "Add/Remove Programs names the install folder" \
    test "$(uninstall_value InstallLocation)" = "$win_install_dir\\"
[ -n "$program" ] && check "and its entry shows the installed program's icon" \
    test "$(uninstall_value DisplayIcon)" = "$win_install_dir\\$program,0"

check "uninstalling succeeds" msiexec /x "$(winpath "$msi")"
check "no file is left" test ! -e "$install_dir"
check "no shortcut is left" no_shortcut
check "no uninstall entry is left" versions_are ""
check "no association is left in HKLM or HKCU" no_association_anywhere
[ -n "$program" ] && check "no Active Setup entry is left" test -z "$(active_setup_value StubPath)"

# The other width at this version replaces this one as a newer version
# would, and a downgrade to it is refused.
if [ -n "$other_width" ]; then
    if [ "$arch" = x64 ]; then other_arch=x86; else other_arch=x64; fi
    other_install_dir="$WINEPREFIX/drive_c/$(program_files_of "$other_arch")/ZR-VT300DLC"
    check "the other width ($other_arch) of this version installs" msiexec /i "$(winpath "$other_width")"
    check "this width installs over it at the same version" msiexec /i "$(winpath "$msi")"
    check "which leaves one product, of this version" versions_are "$version "
    check "in this width's folder alone" test ! -e "$other_install_dir" -a -f "$install_dir/zrctl.exe"
    check ".zr opens with this width's program" \
        test "$(reg_default 'HKLM\Software\Classes\ZR-VT300DLC.Document\shell\open\command')" = \
        "\"$win_install_dir\\zr-vt300dlc.exe\" \"%1\""
    check "with this width's Start-menu shortcut" a_shortcut
    last=$msi
    if [ -n "$next" ]; then
        refused() { ! msiexec /i "$1"; }
        check "this width's next version installs over it" msiexec /i "$(winpath "$next")"
        check "the other width's older version is refused" refused "$(winpath "$other_width")"
        check "leaving the next version alone installed" versions_are "${ZR_MSI_NEXT_VERSION:-?} "
        last=$next
    fi
    check "uninstalling it succeeds" msiexec /x "$(winpath "$last")"
    check "and leaves no uninstall entry" versions_are ""
fi

checks_done
