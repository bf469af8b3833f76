#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Sorvane and runs every test: the normal build (core, Qt
# view under the offscreen platform, X11 and tray under Xvfb, hidraw on fixture trees and on
# a real kernel in the USB lab), the parsers again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded code under ThreadSanitizer, a short fuzzing run of
# every parser of outside input, and the Windows build (x86 and x64, the same core) with its
# tests under Wine. The code's format is checked first.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh test

jobs=$(nproc)
step() { printf '\n=== %s\n' "$*"; }

# The real Wayland desktops' roots are built once and cached; a missing one is built in the
# background while Sorvane builds (5 to 20 minutes each on a fresh machine, mostly downloads).
wlab=../shared/waylandlab
wlab_roots=
if [ -x "$wlab/build-root.sh" ] && [ "$(id -u)" -eq 0 ]; then
    step "Wayland lab roots: built in the background (log: build/waylandlab-roots.log)"
    mkdir -p build
    ./tools/waylandlab-roots.sh "$wlab" kde gnome >build/waylandlab-roots.log 2>&1 &
    wlab_roots=$!
fi

step "the code follows .clang-format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files '*.cpp' '*.h'
else
    find app device hotkeys ui tests packaging -name '*.cpp' -o -name '*.h'
fi | xargs clang-format --dry-run --Werror

# The lab that plays the switch on a real kernel is built once here, not by two of its tests
# at the same time.
lab=../shared/usblab
if [ -x "$lab/build-lab.sh" ]; then
    step "prepare the USB lab"
    "$lab/build-lab.sh"
fi

step "build and test"
cmake -S . -B build -G Ninja -DSORVANE_WERROR=ON
cmake --build build -j "$jobs"
# The real Wayland desktops come last, so that their roots have the whole run to be built.
ctest --test-dir build --output-on-failure -j "$jobs" -LE waylandlab

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DSORVANE_WERROR=ON -DSORVANE_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L sanitize

step "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DSORVANE_WERROR=ON -DSORVANE_SANITIZE=thread
cmake --build build-tsan -j "$jobs"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L tsan

step "fuzzing: a short run of each parser of outside input (tools/fuzz.sh for long runs)"
cmake -S . -B build-fuzz -G Ninja -DSORVANE_WERROR=ON -DSORVANE_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz

step "Windows build under Wine"
./tools/windows-tests.sh

step "Sorvane on real Wayland desktops (KDE Plasma and GNOME)"
if [ -n "$wlab_roots" ]; then
    wait "$wlab_roots" || { cat build/waylandlab-roots.log; exit 1; }
    tail -2 build/waylandlab-roots.log
fi
ctest --test-dir build --output-on-failure -L waylandlab

step "all tests passed"
