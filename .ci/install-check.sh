#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Sorvane's Debian package, installs it with apt as a user would, checks every file,
# starts the installed program on its own X server, then removes and purges the package and
# checks that its files are gone. Runs as root, on a machine where sorvane is not installed;
# installs what it needs first (tools/deps.sh package).
#
#   .ci/install-check.sh [BUILD_DIR]     (default: build-install in the repository)
#
# BUILD_DIR is configured as a Release build for the prefix /usr, the package's own.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-install}")
check_files=$repo/packaging/tests/check-installed-files.sh

step() { printf '\n=== install-check: %s\n' "$*"; }
fail() {
    echo "install-check: FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and removes a package"
if dpkg-query -W -f='${Status}' sorvane 2>/dev/null | grep -q "install ok installed"; then
    fail "sorvane is already installed here; remove it first (apt-get purge sorvane), as this check ends by removing it"
fi
step "install what building and checking the package needs"
"$repo/tools/deps.sh" package || fail "tools/deps.sh package could not install what this check needs"

work=$(mktemp -d /tmp/sorvane-install-check-XXXXXX)
installed_by_us=0
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ $installed_by_us = 1 ] && dpkg-query -W sorvane >/dev/null 2>&1; then
        echo "install-check: purging the package it installed" >&2
        apt-get purge -y -q sorvane >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step "configure and build a Release for /usr in $build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DSORVANE_BUILD_TESTS=OFF ||
    fail "cmake could not configure $build"
cmake --build "$build" -j "$(nproc)" || fail "the build failed"

step "make the package"
rm -f "$build"/sorvane_*.deb
(cd "$build" && cpack -G DEB) || fail "cpack could not make the package"
debs=("$build"/sorvane_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single sorvane_*.deb in $build"
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "sorvane_${version}_${arch}.deb" ] ||
    fail "the package is named $(basename "$deb"), not sorvane_${version}_${arch}.deb"
project_version=$(sed -n 's/^project(sorvane VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[ "$version" = "$project_version" ] ||
    fail "the package's version \"$version\" is not the project's \"$project_version\""
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sorvane ] || fail "the package is called $(field Package)"
[ "$(field Maintainer)" = "Sorvane developers <sorvane@example.invalid>" ] ||
    fail "the maintainer is $(field Maintainer)"
[ "$(field Section)" = utils ] || fail "the section is $(field Section), not utils"
depends=$(field Depends)
# The artwork is drawn from PNGs built into the program, so QtSvg is needed at build time only.
for needed in qt6-qpa-plugins libqt6widgets6 libxcb1 libc6; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed: $depends"
done
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
for script in postinst postrm; do
    mode=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - "./$script" 2>/dev/null | awk '{print $1}')
    [ "$mode" = "-rwxr-xr-x" ] || fail "the package's $script is missing or not executable ($mode)"
done

step "install it with apt"
installed_by_us=1
if ! apt-get install -y -q "$deb"; then
    echo "install-check: updating apt's package lists, then trying again"
    apt-get update -q || fail "apt-get update failed"
    apt-get install -y -q "$deb" || fail "apt could not install $deb"
fi
dpkg-query -W -f='${Status}' sorvane | grep -q "install ok installed" ||
    fail "the package is not installed after apt-get install"

step "check the installed files"
dpkg -L sorvane | while IFS= read -r path; do [ -d "$path" ] || echo "$path"; done >"$work/listed"
"$check_files" / /usr /usr/lib/udev/rules.d "$work/listed" || fail "the installed files are wrong"

step "start the installed program on its own X server"
home=$work/home
mkdir -p "$home" && mkdir -m 700 "$work/run"
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(cat "$work/display")
# A tray host, so that the program's icon has somewhere to show.
DISPLAY=$display trayer --edge top --align right --widthtype request --height 32 \
    --SetDockType false --transparent false >/dev/null 2>&1 &
pids+=("$!")
# A session of its own: a private home, runtime folder and display, and the tray over XEmbed
# only (no session bus).
as_user=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config"
    XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    DISPLAY="$display")
# A plain command, so that $! is the program itself and not a shell around it.
"${as_user[@]}" /usr/bin/sorvane >"$work/sorvane.out" 2>"$work/sorvane.err" &
sorvane=$!
pids+=("$sorvane")
# Fails, showing what the program printed.
fail_run() {
    echo "--- what sorvane printed:" >&2
    cat "$work/sorvane.out" "$work/sorvane.err" >&2
    fail "$@"
}
running() { kill -0 "$sorvane" 2>/dev/null; }
sleep 3
running || fail_run "the installed sorvane ended within 3 seconds of its start"
icon=""
for _ in $(seq 100); do
    icon=$("${as_user[@]}" xdotool search --onlyvisible --class sorvane 2>/dev/null | head -1)
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || fail_run "the installed sorvane's icon did not appear in the tray"
kill -HUP "$sorvane"
for _ in $(seq 100); do
    running || break
    sleep 0.1
done
! running || fail_run "sorvane did not end within 10 seconds of SIGHUP"
rc=0
wait "$sorvane" || rc=$?
[ $rc -eq 0 ] || fail_run "sorvane ended with exit code $rc after SIGHUP, not 0"
echo "sorvane ran for 3 seconds, showed its tray icon, and ended with exit code 0 on SIGHUP"

step "autostart on and off, as the user"
"${as_user[@]}" /usr/bin/sorvane-autostart on || fail "sorvane-autostart on failed"
cmp -s /usr/share/applications/sorvane.desktop "$home/.config/autostart/sorvane.desktop" ||
    fail "sorvane-autostart on did not copy the menu entry"
"${as_user[@]}" /usr/bin/sorvane-autostart off || fail "sorvane-autostart off failed"
[ ! -e "$home/.config/autostart/sorvane.desktop" ] || fail "sorvane-autostart off left the entry"

step "remove and purge"
apt-get remove -y -q sorvane || fail "apt-get remove failed"
left=$(while IFS= read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$work/listed")
[ -z "$left" ] || fail "files left after apt-get remove: $left"
apt-get purge -y -q sorvane || fail "apt-get purge failed"
status=$(dpkg-query -W -f='${Status}' sorvane 2>/dev/null || true)
[ -z "$status" ] || [[ $status == *not-installed ]] ||
    fail "sorvane is still \"$status\" after the purge"
installed_by_us=0

step "passed: $(basename "$deb") installs, starts and goes away cleanly"
