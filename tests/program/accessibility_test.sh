#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program as a screen reader and a keyboard-only user meet it: on its own X server,
# with the accessibility bus of at-spi2-core on a private session bus, Sorvane's accessible
# tree is read over AT-SPI (every showing control's role and name, nothing hidden, no events
# from the hidden log), then the window is worked with keys sent through XTest alone.
#
#   accessibility_test.sh <sorvane> <fake_switch>
set -uo pipefail
sorvane_built=$1 fake_switch=$2
here=$(dirname "${BASH_SOURCE[0]}")
client=$here/atspi_client.py

source "$here/../support/program_sandbox.sh"
sandbox_program accessibility "$sorvane_built"
start_xvfb
export DISPLAY=$display
start_private_bus
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
pids+=("$!")
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}
wait_for 10 a11y_bus_up || fail "the accessibility bus did not start: $(cat "$work/a11y.log")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start() {
    "$sorvane" >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
    wait_for 10 "$client" app || fail "Sorvane did not come onto the accessibility bus"
}
# Opens the window as a user without a tray would (start Sorvane again) and gives it the
# keyboard.
open_window() {
    "$sorvane" --settings >>"$work/stdout" 2>>"$work/stderr"
    wait_for 10 visible_window || fail "the window did not open"
    xdotool windowfocus --sync "$(visible_window)"
    wait_for 5 focused "push button	Exit" || fail "Exit does not have the focus: $("$client" tree)"
}
visible_window() { xdotool search --onlyvisible --name '^Sorvane$' | head -1 | grep .; }
key() { xdotool key --delay 50 "$@"; sleep 0.3; }
# The showing control whose line begins with $1 has the focus.
focused() {
    local tree
    tree=$("$client" tree) && grep -q "^$1.*focused" <<<"$tree"
}
stop() {
    kill "$sorvane_pid"
    wait_for 5 gone "$sorvane_pid" || fail "sorvane did not end"
}

note "no switch: the search runs every two seconds, writing the hidden log"
printf '[HotKey]\nKey0=1\nKey1=2\nKey2=3\n' >"$work/sorvane.INI"
mkdir -p "$work/empty/sys/class/hidraw" "$work/empty/dev"
export SORVANE_TEST_SYS_ROOT=$work/empty/sys SORVANE_TEST_DEV_ROOT=$work/empty/dev
start
open_window

note "the tree: every showing control with its role and what it does, nothing hidden"
"$client" tree >"$work/tree" || fail "the tree could not be read: $(cat "$work/tree")"
expected=$(printf '%s\n' \
    "frame	Sorvane		showing" \
    "push button	Exit		showing,focusable,focused" \
    "combo box	2	Audio Switch hotkey digit	showing,focusable" \
    "combo box	3	All Switch hotkey digit	showing,focusable" \
    "push button	Audio Switch		showing,focusable" \
    "push button	All Switch		showing,focusable" \
    "push button	KVM Switch		showing,focusable" \
    "combo box	1	KVM Switch hotkey digit	showing,focusable" \
    "label	 ctrl + alt +		showing" \
    "label	 ctrl + alt +		showing" \
    "label	 ctrl + alt +		showing")
[ "$(cat "$work/tree")" = "$expected" ] || fail "the tree is:
$(cat "$work/tree")"

note "no event from the hidden log over two search ticks"
"$client" listen 4.5 >"$work/events" 2>&1
grep -q '^listening$' "$work/events" || fail "could not listen: $(cat "$work/events")"
[ "$(grep -vc '^listening$' "$work/events")" -eq 0 ] || fail "events while nothing changed on screen:
$(cat "$work/events")"

note "keys only: Tab to the KVM box, three Down, Tab away"
for _ in 1 2 3 4 5 6; do key Tab; done
focused "combo box	1	KVM Switch hotkey digit" || fail "the KVM box has no focus: $("$client" tree)"
"$client" listen 2 >"$work/steps" 2>&1 &
listener=$!
sleep 0.5
key Down
key Down
key Down
wait "$listener"
# A reader speaks a focused control whose value changes.
for digit in 2 3 4; do
    grep -qx "object:property-change:accessible-value combo box $digit" "$work/steps" ||
        fail "the step to $digit was not announced: $(cat "$work/steps")"
done
[ "$("$client" value "KVM Switch hotkey digit")" = 4.0 ] || fail "the box's value is not 4"
focused "combo box	4	KVM Switch hotkey digit" || fail "the box does not say 4: $("$client" tree)"
grep -q '^Key0=1$' "$work/sorvane.INI" || fail "a step was taken: $(cat "$work/sorvane.INI")"
key Tab
[ "$(cat "$work/sorvane.INI")" = "$(printf '[HotKey]\nKey0=4\nKey1=2\nKey2=3')" ] ||
    fail "settings after Tab: $(cat "$work/sorvane.INI")"
"$client" tree >"$work/tree"
grep -q "^combo box	2	Audio Switch" "$work/tree" || fail "the audio digit moved: $(cat "$work/tree")"

note "Escape hides the window; Sorvane keeps running"
key Escape
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Sorvane\$" >/dev/null' ||
    fail "Escape left the window shown"
sleep 0.5
alive "$sorvane_pid" || fail "Sorvane ended on Escape"
stop

note "with the switch: Return on the focused KVM Switch button sends its report"
unset SORVANE_TEST_SYS_ROOT SORVANE_TEST_DEV_ROOT
start_switch "$fake_switch"
export SORVANE_TEST_SYS_ROOT=$switch_root/sys SORVANE_TEST_DEV_ROOT=$switch_root/dev
start
wait_for 10 received "03 00 00 00 00" || fail "the program did not connect"
open_window
for _ in 1 2 3 4 5; do key Tab; done
focused "push button	KVM Switch" || fail "KVM Switch has no focus: $("$client" tree)"
key Return
wait_for 5 received "03 5c 02 00 00" || fail "no KVM report: $(cat "$work/switch.out")"
key KP_Enter
wait_for 5 sh -c "[ \$(grep -c '^03 5c 02 00 00$' '$work/switch.out') -eq 2 ]" ||
    fail "keypad Enter sent no report: $(cat "$work/switch.out")"
stop
echo PASS
