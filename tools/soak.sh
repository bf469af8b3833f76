#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The long reliability runs, beyond what the test command does: the device link through many
# unplug/replug cycles on a real kernel in the usb lab, and rounds of copies of the program
# started together on their own X server. Both print their figures.
#
#   tools/soak.sh                  1000 cycles, 100 rounds
#   tools/soak.sh CYCLES [ROUNDS]  e.g. tools/soak.sh 200 0 (0 skips that part)
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:-1000}
rounds=${2:-100}
lab=../shared/usblab

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j 2 --target link_usblab_soak sorvane x11_probe >/dev/null

status=0
if [ "$cycles" -gt 0 ]; then
    echo "=== device link: $cycles unplug/replug cycles in the usb lab"
    # The emulated guest needs about 2 s a cycle.
    nice -n 10 tests/support/run-usblab.sh "$lab" build/tests/link_soak/link_usblab_soak \
        $((cycles * 5 + 120)) "$cycles" || status=1
fi
if [ "$rounds" -gt 0 ]; then
    echo "=== $rounds rounds of 4 copies started together"
    tests/program/racing_starts.sh build/app/linux/sorvane build/tests/program/x11_probe \
        "$rounds" 4 || status=1
fi
exit $status
