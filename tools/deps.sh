#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building (deps.sh build), testing (deps.sh test), the
# package check (deps.sh package, for .ci/install-check.sh) or the benchmarks (deps.sh bench,
# for tools/bench.sh) need, and only those that are
# missing. Uses sudo when not run as root. "deps.sh list MODE" prints what MODE installs, one
# package a line, and installs nothing.
#
# tools/check-deps.py, run with the tests, fails when the build or a test takes a file from a
# package that these lists do not bring in: add the package it names to the list it names.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
    libxcb1-dev libxcb-keysyms1-dev libx11-dev libx11-xcb-dev libxtst-dev
    # the hidraw monitor (libudev1 comes with it)
    libudev-dev
    # the keys service's keyboards (libevdev2 comes with it), and sd-bus for logind
    libevdev-dev libsystemd-dev
    fonts-dejavu-core
)
test_packages=(
    libgtest-dev clang-format xvfb xauth trayer xdotool imagemagick libxcb-xtest0-dev
    # private session buses for the portal and StatusNotifierItem tests, and dbus-send
    dbus-daemon dbus-bin
    # the accessibility bus and a screen reader's side of it (the keyboard and screen reader test)
    at-spi2-core python3-pyatspi
    dpkg-dev file udev desktop-file-utils
    # the manual pages rendered and the software centres' metadata validated
    man-db appstream
    # the system's udev rules that the rule under test is judged with (73-seat-late.rules)
    systemd
    # the check that these lists are complete
    python3
    # fuzzing: clang with libFuzzer and the sanitizers' runtimes
    clang libclang-rt-14-dev
    # the Windows build (x86 and x64) and Wine to run its tests; wine32 runs the x86 side
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 wine wine32:i386
    # the Windows installer (CPack's NSIS generator)
    nsis
    # the USB lab that plays the switch on a real kernel
    qemu-system-x86 busybox-static kmod cpio xz-utils binutils gcc
    # real desktop sessions: Xfce (session manager, window manager, panel with its
    # notification area, notification daemon) and xsm with iceauth
    xfce4-session xfwm4 xfce4-panel xfce4-notifyd x11-session-utils x11-xserver-utils
    # an X11 screen locker that does not tell logind it locks, for the keys service's test
    i3lock
    # the Wayland lab's desktop roots
    debootstrap
    # static analysis (tools/static-analysis.sh)
    clang-tidy shellcheck
    # the benchmarks, built and run once by the test command: hidapi is their reference
    libhidapi-dev
)
# The benchmarks' reference: hidapi's hidraw backend (tools/bench.sh).
bench_packages=(libhidapi-dev)
# Besides the build: CPack's Debian generator (dpkg-shlibdeps, file) and RPM generator
# (rpmbuild), the packages' checkers, the manual pages' renderer, the software centres'
# metadata tools, and an X server with a tray host and the desktop's entry checker for the
# installed program.
package_check_packages=(
    dpkg-dev file rpm lintian rpmlint man-db appstream appstream-compose
    xvfb trayer xdotool desktop-file-utils
)

wanted_for() {
    case "$1" in
        build) wanted=("${build_packages[@]}") ;;
        test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
        package) wanted=("${build_packages[@]}" "${package_check_packages[@]}") ;;
        bench) wanted=("${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
        *) echo "usage: $0 [build|test|package|bench] | $0 list [build|test|package|bench]" >&2; exit 2 ;;
    esac
}

if [ "${1:-}" = list ]; then
    wanted_for "${2:-build}"
    printf '%s\n' "${wanted[@]}"
    exit 0
fi
wanted_for "${1:-build}"

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# wine32 comes from the i386 side of the archive.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
