#!/usr/bin/env bash
# Installs the Debian packages that building (deps.sh build), testing (deps.sh test) or
# benchmarking (deps.sh bench) Sorvane needs, and only those that are missing. Uses sudo when not run as root.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
    libxcb1-dev libxcb-keysyms1-dev libx11-dev libx11-xcb-dev libxtst-dev
    fonts-dejavu-core
)
test_packages=(
    libgtest-dev clang-format xvfb xauth trayer xdotool imagemagick
    g++-mingw-w64-x86-64-posix dpkg-dev udev desktop-file-utils
    # the USB lab that plays the switch on a real kernel
    qemu-system-x86 busybox-static kmod cpio xz-utils binutils gcc
)
# the benchmarks' reference: hidapi's hidraw backend
bench_packages=(libhidapi-dev)

case "${1:-build}" in
    build) wanted=("${build_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    bench) wanted=("${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
    *) echo "usage: $0 [build|test|bench]" >&2; exit 2 ;;
esac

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
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
