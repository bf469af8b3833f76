#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Several copies of the real sorvane program started at the same moment, round after round,
# on their own X server: in each round exactly one copy runs (it holds the hotkeys) and every
# other copy ends promptly with exit code 0. The survivor is then killed with SIGKILL, as a
# crash would end it, and the next round must start cleanly from what it left behind: its lock
# file stays on disk with its lock released, its hotkeys are let go by the X server.
#
#   racing_starts.sh <sorvane> <x11_probe> [ROUNDS [COPIES]]      defaults: 100 rounds, 4 copies
set -uo pipefail
sorvane_built=$1 probe=$2 rounds=${3:-100} copies=${4:-4}

# shellcheck source=../support/program_sandbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_sandbox.sh"
sandbox_program racing "$sorvane_built"
start_xvfb
export DISPLAY=$display

hotkey_is() { [ "$("$probe" grab 1)" = "$1" ]; }
ended_count() {
    local pid count=0
    for pid in "${copies_pids[@]}"; do alive "$pid" || count=$((count + 1)); done
    echo $count
}
ended_count_is() { [ "$(ended_count)" -eq "$1" ]; }

started=$(date +%s%N)
for round in $(seq "$rounds"); do
    copies_pids=()
    for copy in $(seq "$copies"); do
        "$sorvane" >>"$work/stdout" 2>"$work/stderr.$copy" &
        copies_pids+=("$!")
    done
    pids+=("${copies_pids[@]}")

    # Those that give way end by themselves; the one that runs never does.
    wait_for 10 ended_count_is $((copies - 1)) ||
        fail "round $round: $((copies - $(ended_count))) copies run"
    survivor=
    for copy in $(seq "$copies"); do
        pid=${copies_pids[copy - 1]}
        if alive "$pid"; then
            survivor=$pid
            survivor_stderr=$work/stderr.$copy
        else
            wait "$pid"
            rc=$?
            [ $rc -eq 0 ] || fail "round $round: a copy that gave way ended with $rc"
        fi
    done
    [ -n "$survivor" ] || fail "round $round: no copy runs"
    # It runs in earnest: its hotkeys are registered. With no tray on this display it says so
    # a few seconds after start, well after registering them; the probe must not try its own
    # grab before that, or it could hold the combination at the very moment the copy
    # registers it.
    wait_for 20 grep -q "no notification area" "$survivor_stderr" ||
        fail "round $round: the running copy did not finish starting"
    hotkey_is taken || fail "round $round: the running copy holds no hotkey"
    alive "$survivor" || fail "round $round: the running copy ended"

    kill -KILL "$survivor"
    wait "$survivor" 2>/dev/null
    cat "$work"/stderr.* >>"$work/stderr"
    rm -f "$work"/stderr.*
    wait_for 10 hotkey_is free || fail "round $round: a killed copy's hotkey is still held"
done
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

# What a killed copy leaves: its lock files, whose locks the kernel released with the process,
# and the socket a later start asks it through, which answers no one now and which the next
# copy to hold the guard replaces. No other file is left in the lock folder, no half-written
# settings file beside the program, and no copy is left running.
leftover=$(ls -A "$XDG_RUNTIME_DIR")
for file in $leftover; do
    case $file in
        *.lock)
            flock -n "$XDG_RUNTIME_DIR/$file" true || fail "$file is still locked"
            ;;
        *.socket)
            python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except ConnectionRefusedError:
    sys.exit(0)
sys.exit(1)' "$XDG_RUNTIME_DIR/$file" || fail "a killed copy's socket still answers: $file"
            ;;
        *) fail "left in the lock folder: $file" ;;
    esac
done
compgen -G "$work/*.new" >/dev/null && fail "a half-written settings file is left"
for pid in "${pids[@]:1}"; do alive "$pid" && fail "a copy is still running"; done
# The one message a copy without a tray may print; nothing else.
if grep -v "no notification area" "$work/stderr" | grep -q .; then
    fail "printed: $(sort -u "$work/stderr")"
fi
seconds=$((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100))
echo "racing starts: $rounds rounds of $copies copies in $seconds s; lock files left:" $leftover
echo "-- ok"
