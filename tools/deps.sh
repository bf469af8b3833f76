#!/usr/bin/env bash
# Installs the Debian packages that building (deps.sh build) or testing (deps.sh test)
# Sorvane needs, and only those that are missing. Uses sudo when not run as root.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
    libxcb1-dev libxcb-keysyms1-dev libx11-dev libx11-xcb-dev libxtst-dev
    fonts-dejavu-core
)
test_packages=(
    libgtest-dev clang-format xvfb xauth trayer xdotool imagemagick
    # private session buses for the portal and StatusNotifierItem tests, and dbus-send
    dbus-daemon dbus-bin
    dpkg-dev udev desktop-file-utils
    # the Windows build (x86 and x64) and Wine to run its tests; wine32 runs the x86 side
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 wine wine32:i386
    # the Windows installer (CPack's NSIS generator)
    nsis
    # the USB lab that plays the switch on a real kernel
    qemu-system-x86 busybox-static kmod cpio xz-utils binutils gcc
)

case "${1:-build}" in
    build) wanted=("${build_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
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
# wine32 comes from the i386 side of the archive.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
