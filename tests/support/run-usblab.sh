#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test inside the usb lab (a qemu guest with the switch as a real USB device).
#   run-usblab.sh LAB_DIR PROGRAM [TIMEOUT_S [ARGUMENTS...]]
#   run-usblab.sh --wine LAB_DIR GUEST_SCRIPT PROBE.exe
# With --wine the guest runs GUEST_SCRIPT under busybox sh, beside PROBE.exe and the shared
# guest helpers (usblab_guest_waits.sh), under the lab's 64-bit Wine.
# Without the lab this is a skip (exit 77), except in CI, where it is a failure.
wine=
if [ "$1" = --wine ]; then
    wine=yes
    shift
fi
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
exec "$lab/run-lab.sh" --timeout "$timeout" "$program" -- "$@"
