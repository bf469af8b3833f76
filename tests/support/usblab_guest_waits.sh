# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that run in the usb lab's guest (busybox sh) in Wine mode: starts a
# probe under Wine with its output in $out, and waits for the lines it prints.

out=/tmp/probe.out

# Starts the probe under Wine in the background; its last line is "PROBE-EXIT <status>",
# on a line of its own even where the probe's output ends without a line feed.
start_probe() {
    : >"$out"
    ( lab-wine "./$1"; printf '\nPROBE-EXIT %s\n' "$?" ) 2>&1 | tee "$out" &
}

# Waits for a line of the probe starting with $1 (or for its end) for at most 180 s.
wait_for() {
    i=0
    while ! grep -q "^$1" "$out"; do
        grep -q '^PROBE-EXIT' "$out" && return 1
        [ $i -ge 1800 ] && { echo "$0: no $1 from the probe" >&2; return 1; }
        usleep 100000
        i=$((i + 1))
    done
}

# Waits for the probe's end and sets rc to its exit status (empty when it printed none).
wait_for_probe_exit() {
    wait_for PROBE-EXIT
    wait
    # shellcheck disable=SC2034  # read by the probe scripts that source this file
    rc=$(sed -n 's/^PROBE-EXIT //p' "$out")
}
