#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs in the usb lab's guest (busybox sh), in Wine mode: starts the arrival probe under
# Wine, pulls the switch out and plugs it in again when the probe asks.
#   run-usblab.sh --wine LAB_DIR usblab-arrival.sh device_windows_arrival_probe.exe
. ./usblab_guest_waits.sh
start_probe device_windows_arrival_probe.exe

wait_for READY-FOR-UNPLUG && sleep 2 && lab-unplug && echo "=== unplugged at $(cut -d' ' -f1 /proc/uptime)"
# A pause before the plug, for Wine to take the old device down (see usblab-wine.sh).
wait_for READY-FOR-PLUG && sleep 2 && lab-plug && echo "=== plugged at $(cut -d' ' -f1 /proc/uptime)"
wait_for_probe_exit
exit "${rc:-1}"
