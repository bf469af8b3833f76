#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Sorvane for Windows (x86 and x64, static, mingw-w64) and runs the tests under
# Wine, headless: one Xvfb, one persistent wineserver, a prefix under build-windows-wine.
#   tools/windows-tests.sh            # both architectures
#   tools/windows-tests.sh x64        # one of them (x86 needs wine32:i386)
# JOBS sets the build's and ctest's parallelism (default: the number of cores). Extra
# configure options can be given in SORVANE_WINDOWS_CMAKE_ARGS (e.g. the ccache launcher).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
archs=("$@")
[ ${#archs[@]} -eq 0 ] && archs=(x86 x64)
jobs=${JOBS:-$(nproc)}
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine

for arch in "${archs[@]}"; do
    case "$arch" in
        x86) [ -x "$wine32" ] || { echo "windows-tests: $wine32 missing: install wine32:i386 (tools/deps.sh test)" >&2; exit 1; } ;;
        x64) [ -x "$wine64" ] || { echo "windows-tests: $wine64 missing: install wine64 (tools/deps.sh test)" >&2; exit 1; } ;;
        *) echo "usage: $0 [x86] [x64]" >&2; exit 2 ;;
    esac
done

# Some virtual machines run no 32-bit x86 code at all (their kernel refuses 32-bit programs
# with "Exec format error"), Wine's 32-bit loader included. There the x86 build is still
# made and its imports checked, but its tests cannot run, and the run says so.
run_x86_tests=yes
if [[ " ${archs[*]} " == *" x86 "* ]] && ! "$wine32" --version >/dev/null 2>&1; then
    run_x86_tests=no
    echo "windows-tests: this machine cannot run 32-bit programs ($wine32 does not start):" \
        "the x86 build is made and checked, its tests under Wine are SKIPPED" >&2
fi

state=$root/build-windows-wine
export WINEPREFIX=$state/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$state"

xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A display for the programs that make windows; its number is the first free one.
exec 3>"$state/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$state/display" ] && break
    sleep 0.1
done
[ -s "$state/display" ] || { echo "windows-tests: Xvfb did not start" >&2; cat "$state/xvfb.log" >&2; exit 1; }
DISPLAY=:$(head -n1 "$state/display")
export DISPLAY

# The prefix is made once and reused. A 32-bit side is added when wine32 appears later.
stamp=$WINEPREFIX/.sorvane-ready
want_wow64=no
[ -x "$wine32" ] && [ "$run_x86_tests" = yes ] && want_wow64=yes
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "wow64=$want_wow64" ]; then
    echo "windows-tests: making the Wine prefix $WINEPREFIX"
    start=$(date +%s)
    rm -rf "$WINEPREFIX"
    "$wine64" wineboot -i </dev/null >"$state/wineboot.log" 2>&1
    reg() { "$wine64" reg add "$@" /f </dev/null >>"$state/wineboot.log" 2>&1; }
    # A virtual desktop: without a window manager, hiding a window or removing a tray icon
    # would wait for an answer that never comes.
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768
    # A crash ends the test with a backtrace instead of waiting for a dialog to be closed.
    reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    wineserver -w
    echo "wow64=$want_wow64" >"$stamp"
    echo "windows-tests: prefix made in $(($(date +%s) - start)) s"
fi

# One server for the whole run, and Wine's services started once with their output on
# /dev/null, so that each test program starts in a few milliseconds.
wineserver -p
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1

# The usb lab's Wine (a Debian 13 root with Wine 10, for the test against the switch as a
# real USB device) is built once here, not inside that test's time limit. x64 only.
lab=$root/../shared/usblab
if [[ " ${archs[*]} " == *" x64 "* ]] && [ -x "$lab/build-wine-root.sh" ]; then
    "$lab/build-lab.sh"
    "$lab/build-wine-root.sh"
fi

status=0
for arch in "${archs[@]}"; do
    printf '\n--- Windows %s\n' "$arch"
    # shellcheck disable=SC2086
    cmake --preset "windows-$arch" ${SORVANE_WINDOWS_CMAKE_ARGS:-} >/dev/null
    cmake --build --preset "windows-$arch" -j "$jobs"
    if [ "$arch" = x86 ] && [ "$run_x86_tests" = no ]; then
        ctest --preset "windows-$arch" --no-tests=error -j "$jobs" -L build || status=1
    else
        ctest --preset "windows-$arch" --no-tests=error -j "$jobs" || status=1
    fi
done
exit $status
