#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine: makes it with cpack, installs for the user silently with
# the start at log-in, checks the program, the Start menu entry, the uninstall entry and the
# Run value; installs again without the start at log-in (the Run value goes); uninstalls and
# checks that nothing is left. Also checks the zip.
#   installer_test.sh BUILD_DIR x64|x86
set -euo pipefail
build=$1
arch=$2
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$here/../../../build-windows-wine/prefix}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
case "$arch" in
    x64) wine=/usr/lib/wine/wine64 ;;
    x86) wine=/usr/lib/wine/wine ;;
esac
fail() { echo "FAILED: $*" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G "NSIS;ZIP" -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
installer=$(ls "$out"/sorvane-*-windows-"$arch".exe)
zip=$(ls "$out"/sorvane-*-windows-"$arch".zip)
listing=$(cmake -E tar tf "$zip" | sed "s/^/ /")
grep -q ' sorvane.exe$' <<<"$listing" || fail "the zip holds no sorvane.exe"
grep -q ' README.txt$' <<<"$listing" || fail "the zip holds no README.txt"
grep -q ' LICENSE.txt$' <<<"$listing" || fail "the zip holds no LICENSE.txt"

win() { "$wine" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
local_appdata=$(win cmd /c echo %LOCALAPPDATA%)
start_menu=$(win cmd /c echo %APPDATA%)'\Microsoft\Windows\Start Menu\Programs'
folder=$(win winepath -u "$local_appdata\\Programs\\Sorvane")
shortcut=$(win winepath -u "$start_menu\\Sorvane.lnk")
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'
run_value() { win reg query "$run_key" /v Sorvane | grep -o 'sorvane.exe' || true; }

# Silent installs run the installer as one process; wineserver -w is not used, the
# persistent server of the test run keeps running.
"$wine" "$installer" /S /AUTOSTART </dev/null >/dev/null 2>&1 || fail "the installer failed"
[ -f "$folder/sorvane.exe" ] || fail "no $folder/sorvane.exe"
[ -f "$folder/README.txt" ] || fail "no README.txt"
[ -f "$folder/LICENSE.txt" ] || fail "no LICENSE.txt"
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start menu entry $shortcut"
[ "$(run_value)" = sorvane.exe ] || fail "no Run value after /AUTOSTART"
win reg query "$uninstall_key" /v UninstallString | grep -q Uninstall.exe || fail "no uninstall entry"

"$wine" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the second install failed"
[ -z "$(run_value)" ] || fail "the Run value stayed after an install without the start at log-in"

"$wine" "$installer" /S /AUTOSTART </dev/null >/dev/null 2>&1 || fail "the third install failed"
echo "[HotKey]" >"$folder/sorvane.INI"
# The uninstaller copies itself away and returns at once: wait for it to finish.
"$wine" "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
for _ in $(seq 200); do
    [ -e "$folder" ] || break
    sleep 0.1
done
[ ! -e "$folder" ] || { ls -la "$folder"; fail "the program's folder is still there"; }
[ ! -e "$shortcut" ] || fail "the Start menu entry is still there"
[ -z "$(run_value)" ] || fail "the Run value is still there"
if win reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
echo "installer test passed"
