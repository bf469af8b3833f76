#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test program inside the usb lab (a qemu guest with the switch as a real USB
# device). Usage: run-usblab.sh LAB_DIR PROGRAM [TIMEOUT_S [ARGUMENTS...]]
# Without the lab this is a skip (exit 77), except in CI, where it is a failure.
lab=$1
probe=$2
timeout=${3:-180}
shift 2
[ $# -gt 0 ] && shift
if [ ! -x "$lab/run-lab.sh" ]; then
    if [ "${CI:-}" = true ]; then
        echo "usb lab not found at $lab: it is required in CI" >&2
        exit 1
    fi
    echo "usb lab not found at $lab: skipping the real-kernel test"
    exit 77
fi
exec "$lab/run-lab.sh" --timeout "$timeout" "$probe" -- "$@"
