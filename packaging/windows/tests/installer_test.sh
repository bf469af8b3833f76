#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine: makes it with cpack, installs for the user silently with
# the start at log-in, checks the program, the Start menu entry, the uninstall entry, its
# size, the installed readme and the Run value; upgrades over a running copy with the default
# choices (the start at log-in stays, the copy is started again); installs with /NOAUTOSTART
# (the Run value goes); refuses an older version unless /DOWNGRADE; uninstalls and checks
# that nothing is left running or on disk, also with the copy on another desktop, where the
# uninstaller sees no window of it (as with a copy in another session of the user). Also
# checks the zip, and that Wine made no menu entries on this machine.
#   installer_test.sh BUILD_DIR x64|x86
set -euo pipefail
build=$1
arch=$2
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$here/../../../build-windows-wine/prefix}"
# Wine's menu builder would copy the Start menu entry into this machine's own menus.
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
prefix=$(realpath -m "$WINEPREFIX")
case "$arch" in
    x64) wine=/usr/lib/wine/wine64 ;;
    x86) wine=/usr/lib/wine/wine ;;
esac
fail() { echo "FAILED: $*" >&2; exit 1; }

# The installed copies that run in this prefix: other prefixes (another run of the tests,
# another checkout) may run theirs meanwhile, and are none of this test's business. The
# program is the first word of the command line (explorer's /desktop has it as an argument).
ours() {
    local pid env
    for pid in $(pgrep -f '^[^ ]*Programs.Sorvane.sorvane\.exe( |$)'); do
        env=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
        [ -n "$env" ] && [ "$(realpath -m "$env")" = "$prefix" ] && echo "$pid"
    done
    return 0
}
running() { ours | head -n1; }

out=$(mktemp -d)
# A failed check leaves no copy of its own running for the next test.
cleanup() {
    local pids
    pids=$(ours)
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT
# Where a menu builder would write, had Wine run one.
export XDG_DATA_HOME=$out/xdg-data XDG_CONFIG_HOME=$out/xdg-config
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

size=$(win reg query "$uninstall_key" /v EstimatedSize | grep -o '0x[0-9a-f]*' || true)
[ -n "$size" ] && [ $((size)) -gt 100 ] || fail "no EstimatedSize in the uninstall entry ($size)"
grep -q 'Start menu' "$folder/README.txt" || fail "README.txt is not the installed copy's"

# The copy the user runs.
"$wine" "$folder/sorvane.exe" </dev/null >/dev/null 2>&1 &
for _ in $(seq 100); do
    [ -n "$(running)" ] && break
    sleep 0.1
done
sleep 2  # its window, which the installer looks for, comes a moment after the process
before=$(running)
[ -n "$before" ] || fail "the installed sorvane.exe did not start"

# An upgrade with the default choices keeps the start at log-in and the running copy.
"$wine" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the upgrade failed"
[ "$(run_value)" = sorvane.exe ] || fail "the upgrade took the start at log-in away"
! kill -0 "$before" 2>/dev/null || fail "the copy that ran before the upgrade still runs"
for _ in $(seq 100); do
    [ -n "$(running)" ] && break
    sleep 0.1
done
after=$(running)
[ -n "$after" ] && [ "$after" != "$before" ] || fail "the running copy was not started again"

"$wine" "$installer" /S /NOAUTOSTART </dev/null >/dev/null 2>&1 || fail "the install with /NOAUTOSTART failed"
[ -z "$(run_value)" ] || fail "the Run value stayed after /NOAUTOSTART"

# An older installer than the installed version gives way, unless told.
win reg add "$uninstall_key" /v DisplayVersion /d 99.0.0 /f >/dev/null
if "$wine" "$installer" /S </dev/null >/dev/null 2>&1; then fail "a downgrade went ahead"; fi
win reg query "$uninstall_key" /v DisplayVersion | grep -q 99.0.0 || fail "the refused downgrade changed the entry"
"$wine" "$installer" /S /DOWNGRADE </dev/null >/dev/null 2>&1 || fail "the downgrade with /DOWNGRADE failed"

"$wine" "$installer" /S /AUTOSTART </dev/null >/dev/null 2>&1 || fail "the third install failed"
echo "[HotKey]" >"$folder/sorvane.INI"

# The copy that runs now is ended, and one is started on a desktop of its own: its window is
# not on the uninstaller's desktop.
pids=$(ours)
[ -z "$pids" ] || kill $pids
for _ in $(seq 100); do
    [ -z "$(running)" ] && break
    sleep 0.1
done
"$wine" explorer /desktop=elsewhere,640x480 "$folder/sorvane.exe" </dev/null >/dev/null 2>&1 &
for _ in $(seq 100); do
    [ -n "$(running)" ] && break
    sleep 0.1
done
sleep 2
[ -n "$(running)" ] || fail "the copy on another desktop did not start"
# The uninstaller copies itself away and returns at once: wait for it to finish.
"$wine" "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
for _ in $(seq 200); do
    [ -e "$folder" ] || break
    sleep 0.1
done
[ ! -e "$folder" ] || { ls -la "$folder"; fail "the program's folder is still there"; }
[ ! -e "$shortcut" ] || fail "the Start menu entry is still there"
[ -z "$(run_value)" ] || fail "the Run value is still there"
[ -z "$(running)" ] || fail "the uninstaller left Sorvane running"
if win reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
made=$(find "$out/xdg-data" "$out/xdg-config" -type f 2>/dev/null | head -n3 || true)
[ -z "$made" ] || fail "Wine's menu builder made entries in this machine's menus: $made"
echo "installer test passed"
