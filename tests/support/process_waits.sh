# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Shell helpers shared by the tests that run the real program: sourced, not run.

note() { echo "-- $*"; }

# Waits up to $1 seconds for a command to succeed.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

# A process that has ended but is not reaped yet counts as ended.
alive() { [ -e "/proc/$1" ] && ! grep -q '^[^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
gone() { ! alive "$1"; }
