#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Sorvane for Windows (x86 and x64, static, mingw-w64) and runs the tests under
# Wine, headless: one Xvfb, one persistent wineserver, a prefix under build-windows-wine.
#   tools/windows-tests.sh            # both architectures
#   tools/windows-tests.sh x64        # one of them (x86 needs wine32:i386)
# JOBS sets the build's and ctest's parallelism (default: the number of cores). Extra
# configure options can be given in SORVANE_WINDOWS_CMAKE_ARGS (e.g. the ccache launcher).
# The run ends with a summary of what did not run on each architecture, and why.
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
# No Mono or Gecko prompts, and no menu builder: it would copy the installer test's Start
# menu entry into this machine's own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$state"

# Every Wine process of this prefix ends with the run, also when a test failed or the run
# was stopped.
xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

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

# One server for each architecture's tests, and Wine's services started once with their
# output on /dev/null, so that each test program starts in a few milliseconds. The server
# is ended after them: what one architecture's tests left running cannot touch the next's.
start_wine() {
    wineserver -p
    "$wine64" cmd /c exit </dev/null >/dev/null 2>&1
}

# Wine's own faces (its recommended fonts package), for the window's layout test with them.
# They are unpacked here, not installed: Wine would then use them in every test.
faces=$state/wine-faces
if ! ls "$faces"/*.ttf >/dev/null 2>&1; then
    unpack=$(mktemp -d)
    if (cd "$unpack" && apt-get download fonts-wine >/dev/null 2>&1) &&
        dpkg-deb -x "$unpack"/fonts-wine_*.deb "$unpack/root"; then
        mkdir -p "$faces"
        cp "$unpack"/root/usr/share/wine/fonts/*.ttf "$faces"/
    else
        echo "windows-tests: fonts-wine could not be downloaded: the layout test with Wine's" \
            "own faces skips itself" >&2
    fi
    rm -rf "$unpack"
fi

# The usb lab's Wine (a Debian 13 root with Wine 10, for the tests against the switch as a
# real USB device) is built once here, not inside those tests' time limit.
# The lab's own build rewrites its boot image in place, so it runs only when the lab asks
# for it, as run-lab.sh would: a lab test of another run on this machine may be booting it.
lab=$root/../shared/usblab
lab_build=${USBLAB_STATE:-${XDG_CACHE_HOME:-$HOME/.cache}/usblab}/build
if [ -x "$lab/build-wine-root.sh" ]; then
    if [ ! -f "$lab_build/initramfs.gz" ] ||
        [ -n "$(find "$lab/guest" "$lab/src" "$lab/build-lab.sh" -newer "$lab_build/initramfs.gz" 2>/dev/null)" ]; then
        "$lab/build-lab.sh"
    fi
    "$lab/build-wine-root.sh"
fi

# The tests that ctest skipped, each with the first line of its output that says why.
skipped_tests() {
    local build=$1 log=$2 name
    sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .*Skipped.*$/\1/p' "$log" |
        while read -r name; do
            reason=$(awk -v t="$name" '
                $0 ~ "^[0-9]+/[0-9]+ Testing: " && $3 == t { on = 1; next }
                on && /^Output:/ { out = 1; next }
                out && /^<end of output>/ { exit }
                out && tolower($0) ~ /skip|no faces|cannot|not found/ { print; exit }
            ' "$build/Testing/Temporary/LastTest.log")
            echo "  $name: ${reason:-skipped (see its output)}"
        done
}

summary=""
status=0
for arch in "${archs[@]}"; do
    printf '\n--- Windows %s\n' "$arch"
    # shellcheck disable=SC2086
    cmake --preset "windows-$arch" ${SORVANE_WINDOWS_CMAKE_ARGS:-} >/dev/null
    cmake --build --preset "windows-$arch" -j "$jobs"
    build=$root/build-windows-$arch
    log=$state/ctest-$arch.log
    start_wine
    if [ "$arch" = x86 ] && [ "$run_x86_tests" = no ]; then
        ctest --preset "windows-$arch" --no-tests=error -j "$jobs" -L build 2>&1 | tee "$log" || status=1
        summary+=$'\n'"x86: every test under Wine SKIPPED, this machine cannot run 32-bit programs:"
        summary+=$'\n'$(ctest --preset "windows-$arch" -N -LE build | sed -n 's/^ *Test *#[0-9]*: /  /p')
    else
        ctest --preset "windows-$arch" --no-tests=error -j "$jobs" 2>&1 | tee "$log" || status=1
    fi
    skips=$(skipped_tests "$build" "$log")
    [ -z "$skips" ] || summary+=$'\n'"$arch: skipped"$'\n'"$skips"
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
done
printf '\n--- Windows summary\n'
echo "${summary:-every test ran}" | sed '/^$/d'
exit $status
