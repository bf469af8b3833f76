#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs inside the usb lab guest (busybox sh, as root, the switch plugged in), with udevadm,
# the system's udev rules (rules.d) and the rule under test (in rule/) in /payload.
# Asks the rules engine (udevadm test: udev's rules without the daemon) what it would do with
# every hidraw node, for the switch and for two devices that are not the switch, and checks
# that only the switch's interface 1 is handed to the seated user.
set -u
mkdir -p /usr/lib/udev/rules.d
cp /payload/rules.d/* /usr/lib/udev/rules.d/
cp /payload/rule/* /usr/lib/udev/rules.d/
gadget=/sys/kernel/config/usb_gadget/lab
# The keys service's group, as its package makes it.
grep -q '^sorvane-keys:' /etc/group 2>/dev/null || echo 'sorvane-keys:x:990:' >>/etc/group
failures=0
log=/tmp/udevadm.log

# "granted" when udev tags the node uaccess and 73-seat-late.rules then queues the uaccess
# builtin (which gives the seated user access), else "closed"; "+service" when the node also
# goes to the keys service's group.
verdict() {
    # udevadm test keeps a database in /run/udev that a later device with the same node
    # numbers would inherit; the daemon drops it on removal. Start afresh each time.
    rm -rf /run/udev
    if ! /payload/udevadm test --action="$2" "/sys/class/hidraw/$1" >$log 2>&1; then
        echo "udevadm-failed"
        return
    fi
    service=
    grep -qE 'GROUP[ =]"?990' $log && service=+service
    if grep -q '^TAGS=.*:uaccess:' $log && grep -q "^run: 'uaccess'" $log; then
        echo granted$service
    else
        echo closed$service
    fi
}

# Whether the rule under test ran the usb_id builtin for the node just tested.
imported_by_rule() {
    grep -q "70-sorvane.rules:[0-9]* Importing properties from results of builtin command 'usb_id'" $log
}

# check VID PID EXPECTED_IF00 EXPECTED_IF01: plugs the device in as VID:PID and checks both
# of its hidraw nodes, for a new device (add) and for a rules reload (change). The rule
# imports the USB ids for the switch's nodes only, not for every HID device.
check() {
    vid=$1 pid=$2
    import=no
    [ "$vid:$pid" = 0x2101:0x1407 ] && import=yes
    if [ "$(cat $gadget/idVendor)" != "$vid" ] || [ "$(cat $gadget/idProduct)" != "$pid" ]; then
        lab-gadget unplug || exit 1
        echo "$vid" >$gadget/idVendor
        echo "$pid" >$gadget/idProduct
        LAB_VID=$vid LAB_PID=$pid lab-gadget plug || exit 1
    fi
    nodes=0
    LAB_VID=$vid LAB_PID=$pid lab-gadget status >/tmp/nodes
    while read -r node interface; do
        nodes=$((nodes + 1))
        case $interface in
        00) expected=$3 ;;
        01) expected=$4 ;;
        *) expected=closed ;;
        esac
        for action in add change; do
            got=$(verdict "$node" $action)
            echo "$vid:$pid interface $interface ($node, $action): $got"
            if [ "$got" != "$expected" ]; then
                echo "FAIL: expected $expected; udev said:"
                grep -E '^(ID_VENDOR_ID|ID_MODEL_ID|ID_USB_INTERFACE_NUM|TAGS|run:)|sorvane|rror|GROUP' $log
                failures=$((failures + 1))
            fi
            imported=no
            imported_by_rule && imported=yes
            if [ $imported != $import ]; then
                echo "FAIL: the rule ran usb_id: $imported, expected $import; udev said:"
                grep -E 'usb_id|sorvane' $log
                failures=$((failures + 1))
            fi
        done
    done </tmp/nodes
    if [ $nodes -ne 2 ]; then
        echo "FAIL: $vid:$pid showed $nodes hidraw nodes, not 2"
        failures=$((failures + 1))
    fi
}

check 0x2101 0x1407 closed granted+service  # the switch: its keyboard stays closed
check 0x2101 0x1408 closed closed   # another product of the same maker
check 0x2102 0x1407 closed closed   # the same product number from another maker

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "udev rule: all checks passed"
