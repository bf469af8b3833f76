#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the udev rule on a real kernel: the usb lab boots a qemu guest in which the switch
# is a real USB device, and this machine's udevadm and udev rules judge its hidraw nodes there.
#
#   udev_rule_usblab.sh LAB_DIR RULE
#
# Without the lab or udevadm this is a skip (exit 77), except in CI, where it is a failure.
set -uo pipefail
lab=$1 rule=$2
system_rules=/usr/lib/udev/rules.d

missing() {
    if [ "${CI:-}" = true ]; then
        echo "$1: required in CI" >&2
        exit 1
    fi
    echo "$1: skipping the real-kernel test of the udev rule"
    exit 77
}
[ -x "$lab/run-lab.sh" ] || missing "usb lab not found at $lab"
udevadm=$(command -v udevadm) || missing "udevadm not found (package udev)"
[ -f "$system_rules/73-seat-late.rules" ] || missing "$system_rules/73-seat-late.rules not found (package systemd)"

work=$(mktemp -d /tmp/sorvane-udev-lab-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -L "$udevadm" "$work/udevadm"
mkdir "$work/rules.d"
cp -L "$system_rules"/*.rules "$work/rules.d/"
# Under its own name: the name decides when udev reads it.
mkdir "$work/rule"
cp "$rule" "$work/rule/"
cp "$(dirname "$0")/udev_rule_in_lab.sh" "$work/"
"$lab/run-lab.sh" --timeout 180 "$work/udev_rule_in_lab.sh" \
    "$work/udevadm" "$work/rules.d" "$work/rule"
