#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs in the usb lab's guest (busybox sh), in Wine mode: starts the arrival probe under
# Wine, pulls the switch out and plugs it in again when the probe asks.
#   run-lab.sh --wine usblab-arrival.sh device_windows_arrival_probe.exe
out=/tmp/probe.out
: >"$out"
( lab-wine ./device_windows_arrival_probe.exe; echo "PROBE-EXIT $?" ) 2>&1 | tee "$out" &

wait_for() {
    i=0
    while ! grep -q "^$1" "$out"; do
        grep -q '^PROBE-EXIT' "$out" && return 1
        [ $i -ge 1800 ] && { echo "usblab-arrival: no $1 from the probe" >&2; return 1; }
        usleep 100000
        i=$((i + 1))
    done
}

wait_for READY-FOR-UNPLUG && sleep 2 && lab-unplug && echo "=== unplugged at $(cut -d' ' -f1 /proc/uptime)"
wait_for READY-FOR-PLUG && lab-plug && echo "=== plugged at $(cut -d' ' -f1 /proc/uptime)"
wait_for PROBE-EXIT
wait
rc=$(sed -n 's/^PROBE-EXIT //p' "$out")
exit "${rc:-1}"
