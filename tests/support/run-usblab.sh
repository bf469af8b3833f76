#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test inside the usb lab (a qemu guest with the switch as a real USB device).
#   run-usblab.sh LAB_DIR PROGRAM [TIMEOUT_S [ARGUMENTS...]]
#   run-usblab.sh --wine LAB_DIR GUEST_SCRIPT PROBE.exe
#   run-usblab.sh --input [--file FILE]... LAB_DIR PROGRAM [TIMEOUT_S [ARGUMENTS...]]
# With --wine the guest runs GUEST_SCRIPT under busybox sh, beside PROBE.exe and the shared
# guest helpers (usblab_guest_waits.sh), under the lab's Wine (its 32-bit loader for an x86
# probe).
# With --input the guest has the kernel's input layer (evdev, uinput) and no responder: the
# program reads the switch's side itself. Each --file goes along beside the program.
# Without the lab this is a skip (exit 77), except in CI, where it is a failure.
wine=
input=
files=
while :; do
    case $1 in
        --wine) wine=yes ;;
        --input) input="--input --no-responder" ;;
        --file) files="$files $2"; shift ;;
        *) break ;;
    esac
    shift
done
lab=$1
if [ ! -x "$lab/run-lab.sh" ]; then
    if [ "${CI:-}" = true ]; then
        echo "usb lab not found at $lab: it is required in CI" >&2
        exit 1
    fi
    echo "usb lab not found at $lab: skipping the real-kernel test"
    exit 77
fi
if [ -n "$wine" ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    # An x86 probe needs the 32-bit side of the lab's Wine, which the lab makes only where
    # this machine runs 32-bit programs; its root says which ("x86 yes" or "x86 no"). The
    # machine field follows "PE\0\0" at the offset stored at 0x3c.
    pe=$(od -An -tu4 -j 60 -N 4 "$3" | tr -d ' ')
    if [ "$(od -An -tx2 -j $((pe + 4)) -N 2 "$3" | tr -d ' ')" = 014c ]; then
        info=${USBLAB_STATE:-${XDG_CACHE_HOME:-$HOME/.cache}/usblab}/wine-root/.lab/info
        if grep -qx 'x86 no' "$info" 2>/dev/null; then
            echo "SKIP: the usb lab's Wine has no 32-bit side ($info says x86 no: this" \
                "machine's kernel runs no 32-bit programs, so its prefix could not get one)"
            exit 77
        fi
    fi
    exec "$lab/run-lab.sh" --wine --timeout 420 "$2" "$3" "$here/usblab_guest_waits.sh"
fi
program=$2
timeout=${3:-180}
shift 2
[ $# -gt 0 ] && shift
# shellcheck disable=SC2086 # the options and files are separate words
exec "$lab/run-lab.sh" $input --timeout "$timeout" "$program" $files -- "$@"
