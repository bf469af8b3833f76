#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test inside the usb lab (a qemu guest with the switch as a real USB device).
#   run-usblab.sh LAB_DIR PROGRAM [TIMEOUT_S [ARGUMENTS...]]
#   run-usblab.sh --wine LAB_DIR GUEST_SCRIPT PROBE.exe
#   run-usblab.sh --input [--file FILE]... LAB_DIR PROGRAM [TIMEOUT_S [ARGUMENTS...]]
# With --wine the guest runs GUEST_SCRIPT under busybox sh, beside PROBE.exe and the shared
# guest helpers (usblab_guest_waits.sh), under the lab's 64-bit Wine.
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
    exec "$lab/run-lab.sh" --wine --timeout 420 "$2" "$3" "$here/usblab_guest_waits.sh"
fi
program=$2
timeout=${3:-180}
shift 2
[ $# -gt 0 ] && shift
# shellcheck disable=SC2086 # the options and files are separate words
exec "$lab/run-lab.sh" $input --timeout "$timeout" "$program" $files -- "$@"
