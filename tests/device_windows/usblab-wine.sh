#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs in the usb lab's guest (busybox sh), in Wine mode: starts the probe under Wine,
# unplugs and plugs the switch when it asks for it, and checks the device side's log.
#   run-usblab.sh --wine LAB_DIR usblab-wine.sh device_windows_usblab_probe.exe
# shellcheck source=../support/usblab_guest_waits.sh
. ./usblab_guest_waits.sh
start_probe device_windows_usblab_probe.exe

failed=0
if wait_for READY-FOR-UNPLUG; then
    # The read has been waiting for a moment; give it time to reach the device.
    sleep 1
    lab-unplug || failed=1
    echo "=== unplugged"
fi
if wait_for READY-FOR-PLUG; then
    # Wine takes the old device's collections down a moment after the probe has seen the
    # switch gone; a plug within that moment collides with them, and Wine then never lists
    # interface 0 again in this session.
    sleep 2
    lab-plug || failed=1
    echo "=== plugged again: $(lab-gadget node)"
fi
wait_for_probe_exit

echo "--- device side (/run/switchsim.log)"
cat /run/switchsim.log
# The echo request on each connection, and the switch command, reached the device whole.
[ "$(grep -c '^OUT 0300000000$' /run/switchsim.log)" -ge 2 ] ||
    { echo "FAIL the device side did not get an echo request per connection"; failed=1; }
grep -q '^OUT 035c020000$' /run/switchsim.log ||
    { echo "FAIL the device side did not get 03 5c 02 00 00"; failed=1; }

[ "$rc" = 0 ] && [ $failed = 0 ] && { echo "usblab-wine: PASS"; exit 0; }
echo "usblab-wine: FAIL (probe exit ${rc:-none})"
exit 1
