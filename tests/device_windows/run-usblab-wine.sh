#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the Win32 HID probe under Wine inside the usb lab (a qemu guest with the switch as a
# real USB device). Usage: run-usblab-wine.sh LAB_DIR PROBE.exe [SCRIPT]
# SCRIPT is the guest's side of the run, usblab-wine.sh unless given.
# Without the lab this is a skip (exit 77), except in CI, where it is a failure.
lab=$1
probe=$2
script=${3:-usblab-wine.sh}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$lab/run-lab.sh" ]; then
    if [ "${CI:-}" = true ]; then
        echo "usb lab not found at $lab: it is required in CI" >&2
        exit 1
    fi
    echo "usb lab not found at $lab: skipping the real-kernel test"
    exit 77
fi
exec "$lab/run-lab.sh" --wine --timeout 420 "$here/$script" "$probe"
