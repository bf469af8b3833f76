# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Start-up shared by the tests that run the real program: sourced, not run. Each piece uses
# $work (the test's own folder) and adds what it starts to $pids, which the test's clean-up
# kills.
# shellcheck source=process_waits.sh
source "$(dirname "${BASH_SOURCE[0]}")/process_waits.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

# A work folder removed at the end (KEEP=1 keeps it, and leaves what runs there running), a
# copy of the program in it, so that its settings file is made beside it, and a home and
# runtime folder of its own; no session bus, so the tray is reached over XEmbed only.
#   sandbox_program <name> <sorvane>      sets work, pids and sorvane
sandbox_program() {
    work=$(mktemp -d "/tmp/sorvane-$1-XXXXXX")
    pids=()
    trap sandbox_cleanup EXIT
    [ -n "${KEEP:-}" ] && trap 'echo "kept $work"' EXIT
    sorvane=$work/sorvane
    cp "$2" "$sorvane" || fail "no program at $2"
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}
sandbox_cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}

# An X server of its own. Sets xvfb (its process) and display (":N"); the caller decides
# who gets DISPLAY.
start_xvfb() {
    Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
    # shellcheck disable=SC2034  # read by the tests that source this file
    display=:$(cat "$work/display")
}

# The switch, played by fake_switch (its arguments after the first are passed on): every
# report the program writes to it is a line of $work/switch.out. Sets switch_root, the
# fixture tree the program is pointed at with SORVANE_TEST_SYS_ROOT and SORVANE_TEST_DEV_ROOT,
# and switch_pid.
#   start_switch <fake_switch> [ARGS...]
start_switch() {
    local fake=$1
    shift
    rm -f "$work/switch.ready"  # a switch started before left its own
    "$fake" "$work/switch.ready" "$@" >"$work/switch.out" 2>"$work/switch.log" &
    switch_pid=$!
    pids+=("$switch_pid")
    wait_for 10 test -s "$work/switch.ready" || fail "the fake switch did not start"
    # shellcheck disable=SC2034  # read by the tests that source this file
    switch_root=$(cat "$work/switch.ready")
}
received() { grep -qx "$1" "$work/switch.out"; }

# A private session bus with nothing on it but what the test starts there (no service is
# started on demand), for the programs started after this, whichever user runs them. Sets
# DBUS_SESSION_BUS_ADDRESS.
start_private_bus() {
    cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/><allow user="*"/></policy></busconfig>
EOF
    dbus-daemon --nofork --nopidfile --config-file="$work/bus.conf" >"$work/bus.log" 2>&1 &
    pids+=("$!")
    wait_for 10 test -S "$work/bus" || fail "dbus-daemon did not start: $(cat "$work/bus.log")"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
}
