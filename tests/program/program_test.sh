#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real sorvane program on its own X server (Xvfb) with a tray host (trayer) and acts
# on it as a user and as other programs would: tray menu clicks, a window manager's close,
# SIGINT, SIGTERM, SIGHUP, a tray host that restarts, a second copy and a second start, a lost
# display; and `sorvane switch` and `sorvane status` against a switch played by a fixture tree
# (fake_switch); and the hotkeys of a Wayland session through a desktop portal played by
# fake_portal on a private session bus.
#
#   program_test.sh <sorvane> <x11_probe> <scenario> [<fake_switch> [<fake_portal>
#                   [<fake_notifications>]]]
set -uo pipefail
sorvane_built=$1 probe=$2 scenario=$3 fake_switch=${4:-} fake_portal=${5:-}
fake_notifications=${6:-}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=../support/program_sandbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_sandbox.sh"
sandbox_program program "$sorvane_built"
start_xvfb
export DISPLAY=$display
trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
    --transparent false >/dev/null 2>&1 &
trayer=$!
pids+=("$trayer")

# The exit code of a started copy, once it has ended (waits up to $2 seconds).
exit_code() {
    wait_for "${2:-5}" gone "$1" || fail "sorvane did not end"
    wait "$1"
}

start() {
    "$sorvane" >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
    wait_for 10 find_tray_icon || fail "the tray icon did not appear"
    icon=$(find_tray_icon)
    # The tray host moves the icon after docking: let it settle.
    sleep 1
}
# Before any menu opens, the icon is the one visible window named after the program.
find_tray_icon() { xdotool search --onlyvisible --class '^sorvane$' | head -1 | grep .; }
tray_icon() { echo "$icon"; }
visible_window() { xdotool search --onlyvisible --name "$1" | head -1 | grep .; }
# A click with the given button on the tray icon, then on the menu item at its row.
tray_menu() {
    local row=$1 menu
    xdotool mousemove --window "$icon" 10 10 click 3
    wait_for 5 menu_window || fail "the tray menu did not open"
    menu=$(menu_window)
    # "Setting", then "Start at login" where sorvane-autostart is beside the program, then
    # "Exit", each about 22 pixels high.
    xdotool mousemove --window "$menu" 30 $((11 + row * 22)) click 1
}
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --class sorvane); do
        [ "$w" != "$icon" ] && [ "$(xdotool getwindowname "$w")" != Sorvane ] && { echo "$w"; return 0; }
    done
    return 1
}
answer_question() {
    local box
    box=$(visible_window '^Sorvane$') || fail "no question shown"
    xdotool windowfocus --sync "$box"
    xdotool key --window "$box" "$1"
}
question_count() { xdotool search --onlyvisible --name '^Sorvane$' 2>/dev/null | wc -l; }

# The switch, played by fake_switch; the program is pointed at its fixture tree.
start_fake_switch() {
    start_switch "$fake_switch" "$@"
    export SORVANE_TEST_SYS_ROOT=$switch_root/sys SORVANE_TEST_DEV_ROOT=$switch_root/dev
}
# `sorvane switch ...` as a desktop shortcut would start it: no display at all.
switch_command() {
    env -u DISPLAY -u WAYLAND_DISPLAY "$sorvane" switch "$@" >"$work/cmd.out" 2>"$work/cmd.err"
}
# Its exit code is $1 and it said one line matching $2 on stderr, nothing on stdout.
said_once() {
    [ "$rc" -eq "$1" ] || fail "exit code $rc, not $1; said: $(cat "$work/cmd.err")"
    [ "$(grep -c . "$work/cmd.err")" -eq 1 ] || fail "said: $(cat "$work/cmd.err")"
    grep -q "$2" "$work/cmd.err" || fail "said: $(cat "$work/cmd.err")"
    [ ! -s "$work/cmd.out" ] || fail "printed: $(cat "$work/cmd.out")"
}

portal_said() { grep -q "$1" "$work/portal.out"; }
# The desktop reports a press of one of the bound shortcuts.
press_shortcut() {
    dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop \
        /org/freedesktop/portal/desktop org.sorvane.test.FakePortal.Activate "string:$1" \
        >/dev/null || fail "the fake portal did not take the press"
}

case $scenario in
start-at-login)
    # With sorvane-autostart installed beside it, the menu's "Start at login" (between
    # "Setting" and "Exit") writes and removes the same entry, and follows a change made by
    # the command meanwhile.
    prefix=$work/prefix
    mkdir -p "$prefix/bin" "$prefix/share/applications"
    cp "$sorvane" "$prefix/bin/sorvane"
    cp "$source_dir/packaging/sorvane-autostart" "$prefix/bin/"
    cp "$source_dir/packaging/org.sorvane.Sorvane.desktop" "$prefix/share/applications/"
    sorvane=$prefix/bin/sorvane
    entry=$XDG_CONFIG_HOME/autostart/org.sorvane.Sorvane.desktop
    start
    tray_menu 1
    wait_for 5 test -f "$entry" || fail "ticking wrote no autostart entry"
    cmp -s "$entry" "$prefix/share/applications/org.sorvane.Sorvane.desktop" || fail "a different entry"
    tray_menu 1
    wait_for 5 test ! -e "$entry" || fail "unticking left the entry"
    "$prefix/bin/sorvane-autostart" on >/dev/null || fail "sorvane-autostart on failed"
    tray_menu 1  # shows ticked now, so a click unticks it
    wait_for 5 test ! -e "$entry" || fail "the item did not follow sorvane-autostart"
    tray_menu 2
    exit_code "$sorvane_pid" || fail "Exit is no longer the last item"
    ;;
hooks)
    # Each event runs its hook once, with its variables, in the home folder: plug-in (the
    # switch's first answer), a hotkey, a button, a tray click, the switch command, unplug.
    start_fake_switch answer
    export HOOKS_OUT=$work/hooks.out
    cat >"$work/sorvane.INI" <<'INI'
[HotKey]
Key0=1
Key1=2
Key2=3

[Hooks]
OnSwitch=echo "$SORVANE_EVENT $SORVANE_TARGET $SORVANE_SOURCE $PWD" >>"$HOOKS_OUT"
OnLine=echo "$SORVANE_EVENT $SORVANE_DEVICE $PWD" >>"$HOOKS_OUT"; read line; echo "stdin [$line]" >>"$HOOKS_OUT"
OffLine=echo "$SORVANE_EVENT $SORVANE_DEVICE" >>"$HOOKS_OUT"; echo said on its output; exit 3
INI
    chmod 600 "$work/sorvane.INI"
    hooked() { [ "$(grep -cx "$1" "$HOOKS_OUT" 2>/dev/null)" = "${2:-1}" ]; }
    export QT_LOGGING_RULES="sorvane.hooks.debug=true"
    start
    node=$SORVANE_TEST_DEV_ROOT/hidraw1
    wait_for 10 hooked "online $node $HOME" || fail "no OnLine: $(cat "$HOOKS_OUT" 2>&1)"
    wait_for 5 hooked "stdin \[\]" || fail "the hook read something: $(cat "$HOOKS_OUT")"
    xdotool key ctrl+alt+1
    wait_for 5 hooked "switch kvm hotkey $HOME" || fail "no OnSwitch for the hotkey: $(cat "$HOOKS_OUT")"
    xdotool mousemove --window "$icon" 10 10 click 1
    wait_for 5 hooked "switch all tray $HOME" || fail "no OnSwitch for the tray: $(cat "$HOOKS_OUT")"
    "$sorvane" --settings
    wait_for 5 visible_window '^Sorvane$' || fail "the window did not show"
    xdotool mousemove --window "$(visible_window '^Sorvane$')" 40 20 click 1
    wait_for 5 hooked "switch kvm button $HOME" || fail "no OnSwitch for the button: $(cat "$HOOKS_OUT")"
    switch_command pc3 --now || fail "switch pc3: $(cat "$work/cmd.err")"
    wait_for 5 received "03 5c 30 00 00" || fail "no PC 3 report: $(cat "$work/switch.out")"
    wait_for 5 hooked "switch pc3 command $HOME" || fail "no OnSwitch for the command: $(cat "$HOOKS_OUT")"
    kill -USR1 "$switch_pid"
    wait_for 10 hooked "offline $node" || fail "no OffLine: $(cat "$HOOKS_OUT")"
    wait_for 5 grep -q "OffLine: said on its output" "$work/stderr" || fail "log: $(cat "$work/stderr")"
    wait_for 5 grep -q "OffLine: exit status 3" "$work/stderr" || fail "log: $(cat "$work/stderr")"
    sleep 3  # searches while off line run no hook
    [ "$(grep -c . "$HOOKS_OUT")" -eq 7 ] || fail "hooks ran: $(cat "$HOOKS_OUT")"
    env -u DISPLAY "$sorvane" status >"$work/status.out" 2>&1
    grep -qx '  OnSwitch: echo .* (will run)' "$work/status.out" || fail "status: $(cat "$work/status.out")"
    chmod 666 "$work/sorvane.INI"
    env -u DISPLAY "$sorvane" status >"$work/status.out" 2>&1
    grep -qx "  OffLine: echo .* (will not run: the file $work/sorvane.INI can be written by every user)" \
        "$work/status.out" || fail "status: $(cat "$work/status.out")"
    ;;
slow-hook)
    # A hook that takes 10 s delays no report, and an event while it runs is skipped and
    # logged: no second run piles up behind it.
    start_fake_switch
    export HOOKS_OUT=$work/hooks.out
    printf '[HotKey]\nKey0=1\nKey1=2\nKey2=3\n[Hooks]\nOnSwitch=echo "start $SORVANE_TARGET" >>"$HOOKS_OUT"; sleep 10; echo end >>"$HOOKS_OUT"\n' \
        >"$work/sorvane.INI"
    chmod 600 "$work/sorvane.INI"
    export QT_LOGGING_RULES="sorvane.hooks.debug=true"
    start
    wait_for 10 received "03 00 00 00 00" || fail "the program did not connect"
    xdotool key ctrl+alt+1
    wait_for 5 grep -qx "start kvm" "$HOOKS_OUT" || fail "the hook did not start"
    xdotool key ctrl+alt+2
    wait_for 5 received "03 5c 01 00 00" || fail "no audio report"
    ! grep -qx end "$HOOKS_OUT" || fail "the audio report waited for the hook"
    wait_for 5 grep -q "OnSwitch: still running, this event is skipped" "$work/stderr" ||
        fail "no word of the skipped run: $(cat "$work/stderr")"
    wait_for 15 grep -qx end "$HOOKS_OUT" || fail "the hook did not end"
    [ "$(grep -c start "$HOOKS_OUT")" -eq 1 ] || fail "runs: $(cat "$HOOKS_OUT")"
    xdotool key ctrl+alt+3
    wait_for 5 grep -qx "start all" "$HOOKS_OUT" || fail "no run after the first ended"
    ;;
unsafe-hooks)
    # A settings file that someone else could change runs no command; the user hears once
    # which file and why. Three ways: the file open to all, its folder open to all, the file
    # of another user (that one needs root).
    start_private_bus
    "$fake_notifications" >"$work/notes.out" 2>&1 &
    pids+=("$!")
    wait_for 10 grep -q ready "$work/notes.out" || fail "fake_notifications did not start"
    start_fake_switch
    export HOOKS_OUT=$work/hooks.out
    cases=(file-666 folder-777)
    [ "$(id -u)" -eq 0 ] && cases+=(other-owner)
    for case in "${cases[@]}"; do
        note "$case"
        chmod 700 "$work"
        printf '[Hooks]\nOnSwitch=echo ran >>"$HOOKS_OUT"\n' >"$work/sorvane.INI"
        chmod 600 "$work/sorvane.INI"
        case $case in
        file-666) chmod 666 "$work/sorvane.INI" && why="can be written by every user" ;;
        folder-777) chmod 777 "$work" && why="its folder $work can be written by every user" ;;
        other-owner) chown 65534 "$work/sorvane.INI" && why="belongs to another user (uid 65534)" ;;
        esac
        before=$(grep -c "^notify" "$work/notes.out")
        start
        wait_for 10 received "03 00 00 00 00" || fail "$case: the program did not connect"
        wait_for 5 sh -c "[ \$(grep -c '^notify' '$work/notes.out') -gt $before ]" ||
            fail "$case: no notice"
        xdotool mousemove --window "$icon" 10 10 click 1
        sleep 0.5
        xdotool mousemove --window "$icon" 10 10 click 1
        wait_for 5 sh -c "[ \$(grep -c '03 5c 04 00 00' '$work/switch.out') -ge 2 ]" ||
            fail "$case: no All reports"
        sleep 1
        [ ! -e "$HOOKS_OUT" ] || fail "$case: a hook ran"
        [ "$(grep -c "^notify" "$work/notes.out")" -eq $((before + 1)) ] ||
            fail "$case: notices: $(cat "$work/notes.out")"
        notice=$(grep "^notify" "$work/notes.out" | tail -1)
        [[ $notice == *"the commands in $work/sorvane.INI are ignored: "*"$why"* ]] ||
            fail "$case: $notice"
        kill -TERM "$sorvane_pid"
        exit_code "$sorvane_pid" || fail "$case: sorvane did not end"
        : >"$work/switch.out"
    done
    chmod 700 "$work"
    ;;
wayland-portal)
    # The hotkeys are bound through the portal, not grabbed, and a press switches after the
    # hotkey's wait.
    start_fake_switch
    start_private_bus
    "$fake_portal" normal >"$work/portal.out" 2>"$work/portal.err" &
    pids+=("$!")
    wait_for 10 portal_said '^ready$' || fail "the fake portal did not start"
    export XDG_SESSION_TYPE=wayland
    printf '[HotKey]\nKey0=1\nKey1=2\nKey2=3\n' >"$work/sorvane.INI"
    start
    wait_for 10 received "03 00 00 00 00" || fail "the program did not connect"
    wait_for 10 portal_said "^bind .* switch-kvm=CTRL+ALT+1 .*switch-audio=CTRL+ALT+2 .*switch-all=CTRL+ALT+3 " ||
        fail "the hotkeys were not bound: $(cat "$work/portal.out")"
    [ "$("$probe" grab 1)" = free ] || fail "Ctrl+Alt+1 was grabbed on X11 as well"
    begin=$(date +%s%N)
    press_shortcut switch-all
    wait_for 5 received "03 5c 04 00 00" || fail "no All report: $(cat "$work/switch.out")"
    elapsed_ms=$((($(date +%s%N) - begin) / 1000000))
    [ $elapsed_ms -ge 500 ] || fail "switched after $elapsed_ms ms, before the keys were up"
    [ ! -s "$work/stderr" ] || fail "printed: $(cat "$work/stderr")"
    ;;
wayland-no-portal)
    # Nobody takes the shortcuts: the X11 grabs as before, and the user hears why, once.
    start_private_bus
    export XDG_SESSION_TYPE=wayland
    start
    wait_for 10 grep -q "no GlobalShortcuts portal" "$work/stderr" || fail "no word about the hotkeys"
    grep -q "sorvane switch" "$work/stderr" || fail "said: $(cat "$work/stderr")"
    wait_for 5 sh -c "[ \"\$('$probe' grab 1)\" = taken ]" || fail "no X11 grab to fall back on"
    sleep 1
    [ "$(grep -c . "$work/stderr")" -eq 1 ] || fail "printed: $(cat "$work/stderr")"
    ;;
switch-command)
    start_fake_switch
    note "each target, the first after its half-second wait"
    begin=$(date +%s%N)
    switch_command kvm
    rc=$?
    elapsed_ms=$((($(date +%s%N) - begin) / 1000000))
    [ $rc -eq 0 ] || fail "switch kvm: exit code $rc: $(cat "$work/cmd.err")"
    [ ! -s "$work/cmd.err" ] && [ ! -s "$work/cmd.out" ] || fail "switch kvm printed something"
    wait_for 5 received "03 5c 02 00 00" || fail "no KVM report: $(cat "$work/switch.out")"
    [ $elapsed_ms -ge 500 ] || fail "switched after $elapsed_ms ms, before the keys were up"
    switch_command audio --now
    rc=$?
    [ $rc -eq 0 ] || fail "switch audio: exit code $rc"
    wait_for 5 received "03 5c 01 00 00" || fail "no audio report: $(cat "$work/switch.out")"
    switch_command --now all
    rc=$?
    [ $rc -eq 0 ] || fail "switch all: exit code $rc"
    wait_for 5 received "03 5c 04 00 00" || fail "no all report: $(cat "$work/switch.out")"
    for target in pc3:30 pc4:40; do
        switch_command "${target%:*}" --now
        rc=$?
        [ $rc -eq 0 ] || fail "switch ${target%:*}: exit code $rc"
        wait_for 5 received "03 5c ${target#*:} 00 00" || fail "no ${target%:*} report: $(cat "$work/switch.out")"
    done
    note "wrong arguments: usage, exit code 2, nothing sent"
    for args in "" "sideways" "kvm audio"; do
        # shellcheck disable=SC2086
        switch_command $args
        rc=$?
        [ $rc -eq 2 ] || fail "switch $args: exit code $rc"
        grep -q "^Usage: sorvane" "$work/cmd.err" || fail "switch $args: no usage"
    done
    "$sorvane" --bogus >/dev/null 2>"$work/cmd.err"
    [ $? -eq 2 ] && grep -q "^Usage: sorvane" "$work/cmd.err" || fail "--bogus was not refused"
    env -u DISPLAY "$sorvane" --help >"$work/cmd.out" 2>&1 && grep -q "sorvane switch" "$work/cmd.out" ||
        fail "--help: $(cat "$work/cmd.out")"
    env -u DISPLAY "$sorvane" --version >"$work/cmd.out" 2>&1 && grep -qx "sorvane [0-9.]*" "$work/cmd.out" ||
        fail "--version: $(cat "$work/cmd.out")"
    sleep 0.5
    [ "$(grep -c . "$work/switch.out")" -eq 5 ] || fail "reports: $(cat "$work/switch.out")"
    ;;
switch-failures)
    note "no switch"
    mkdir -p "$work/empty/sys/class/hidraw" "$work/empty/dev"
    SORVANE_TEST_SYS_ROOT=$work/empty/sys SORVANE_TEST_DEV_ROOT=$work/empty/dev switch_command kvm
    rc=$?
    said_once 1 "not plugged in"
    note "a node that cannot be opened (a folder, for root too)"
    start_fake_switch node-folder
    switch_command kvm --now
    rc=$?
    said_once 1 "plugged in, but it could not be opened"
    kill "${pids[-1]}"
    wait "${pids[-1]}"
    note "a node this user may not open"
    start_fake_switch
    if [ "$(id -u)" -eq 0 ]; then
        # Root may open anything: ask as a user without rights to the node.
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        chmod 000 "$(readlink "$SORVANE_TEST_DEV_ROOT/hidraw1")"
        as_user=()
    fi
    env -u DISPLAY "${as_user[@]}" "$sorvane" switch all --now >"$work/cmd.out" 2>"$work/cmd.err"
    rc=$?
    said_once 1 "the switch is at .*/hidraw1, but this user may not open it.*Permissions.*README"
    sleep 0.5
    [ ! -s "$work/switch.out" ] || fail "reports: $(cat "$work/switch.out")"
    ;;
switch-beside-tray)
    # A running copy holds the switch open and the single-copy guard; the command disturbs
    # neither, and the running copy's link keeps working.
    start_fake_switch
    start
    wait_for 10 received "03 00 00 00 00" || fail "the running copy did not connect"
    switch_command kvm --now
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc beside a running copy: $(cat "$work/cmd.err")"
    wait_for 5 received "03 5c 02 00 00" || fail "no KVM report: $(cat "$work/switch.out")"
    alive "$sorvane_pid" || fail "the running copy ended"
    "$sorvane"
    [ $? -eq 0 ] || fail "a second tray copy did not give way"
    xdotool mousemove --window "$icon" 10 10 click 1
    wait_for 5 received "03 5c 04 00 00" || fail "the running copy's link broke: $(cat "$work/switch.out")"
    [ ! -s "$work/stderr" ] || fail "the running copy printed: $(cat "$work/stderr")"
    ;;
single-copy)
    start
    "$sorvane"
    [ $? -eq 0 ] || fail "a second copy did not give way with exit code 0"
    alive "$sorvane_pid" || fail "the first copy ended"
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" || fail "the first copy did not end with exit code 0"
    note "a crashed copy leaves nothing behind that stops the next"
    kill -KILL "$sorvane_pid"
    wait "$sorvane_pid" 2>/dev/null
    start
    sleep 1
    alive "$sorvane_pid" || fail "no copy runs after a crash"
    kill -HUP "$sorvane_pid"
    wait_for 5 gone "$sorvane_pid" || fail "did not end"
    note "two copies started together"
    for round in 1 2 3; do
        "$sorvane" 2>/dev/null & a=$!
        "$sorvane" 2>/dev/null & b=$!
        pids+=("$a" "$b")
        sleep 2
        running=0
        alive "$a" && running=$((running + 1))
        alive "$b" && running=$((running + 1))
        [ $running -eq 1 ] || fail "round $round: $running copies running"
        kill -HUP "$a" "$b" 2>/dev/null
        wait_for 5 gone "$a" && wait_for 5 gone "$b" || fail "round $round: copies did not end"
    done
    ;;
second-start)
    start
    ! visible_window '^Sorvane$' || fail "the window shows at start"
    "$sorvane" 2>>"$work/stderr"
    rc=$?
    [ $rc -eq 0 ] || fail "the second copy ended with $rc"
    wait_for 5 visible_window '^Sorvane$' || fail "a second start did not show the settings window"
    alive "$sorvane_pid" || fail "the running copy ended"
    note "status asks the running copy for its hotkeys"
    env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>"$work/cmd.err"
    grep -q "(the running copy, through X11 key grabs)" "$work/cmd.out" ||
        fail "status: $(cat "$work/cmd.out")"
    grep -q "^  Ctrl+Alt+2: audio switch$" "$work/cmd.out" || fail "status: $(cat "$work/cmd.out")"
    note "another user's process cannot reach the running copy"
    socket=$XDG_RUNTIME_DIR/Zemrik-Sorvane.socket
    [ -S "$socket" ] || fail "no socket at $socket"
    ask() {
        "$@" python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(3)
try:
    s.connect(sys.argv[1]); s.sendall(b"hotkey-state\n"); s.shutdown(socket.SHUT_WR)
    sys.stdout.write(s.recv(4096).decode())
except OSError as e:
    sys.stderr.write(str(e))' "$socket"
    }
    [ -n "$(ask)" ] || fail "the running copy does not answer its own user"
    if [ "$(id -u)" -eq 0 ]; then
        other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        [ -z "$(ask "${other[@]}" 2>/dev/null)" ] || fail "another user reached the running copy"
        # Even with the folder opened up, the running copy answers no one else.
        chmod 755 "$XDG_RUNTIME_DIR" && chmod 777 "$socket"
        answer=$(ask "${other[@]}" 2>/dev/null)
        chmod 700 "$XDG_RUNTIME_DIR"
        [ -z "$answer" ] || fail "another user got an answer: $answer"
    fi
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" || fail "the running copy did not end with exit code 0"
    note "--settings beside a running copy shows its window and ends"
    start
    ! visible_window '^Sorvane$' || fail "the window shows at start"
    "$sorvane" --settings
    [ $? -eq 0 ] || fail "--settings beside a running copy did not end with 0"
    wait_for 5 visible_window '^Sorvane$' || fail "--settings did not show the running copy's window"
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" || fail "did not end"
    note "--settings with no copy running starts one and shows its window"
    "$sorvane" --settings >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
    wait_for 10 visible_window '^Sorvane$' || fail "--settings did not show the window"
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" || fail "did not end"
    [ ! -s "$work/stderr" ] || fail "printed: $(cat "$work/stderr")"
    ;;
status)
    note "the switch usable"
    start_fake_switch
    env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>"$work/cmd.err"
    rc=$?
    [ $rc -eq 0 ] || fail "status exit code $rc: $(cat "$work/cmd.out" "$work/cmd.err")"
    for line in "^Sorvane [0-9.]*$" "^Session: no graphical session" \
        "^  Ctrl+Alt+1: KVM switch$" "^  Ctrl+Alt+3: all switch$" \
        "^Switch: found at $SORVANE_TEST_DEV_ROOT/hidraw1, interface 1, collection 2$" \
        "^Access: this user can read and write it$" "^Udev rule: " "^Keys service: " \
        "^Settings: $work/sorvane.INI$" "Key0=1 (default) Key1=2 (default) Key2=3 (default)$"; do
        grep -q "$line" "$work/cmd.out" || fail "status lacks \"$line\": $(cat "$work/cmd.out")"
    done
    [ ! -s "$work/cmd.err" ] || fail "status said: $(cat "$work/cmd.err")"
    printf '[HotKey]\nKey0=7\n' >"$work/sorvane.INI"
    env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>&1
    grep -q "Key0=7 Key1=2 (default) Key2=3 (default)$" "$work/cmd.out" &&
        grep -q "^  Ctrl+Alt+7: KVM switch$" "$work/cmd.out" || fail "status: $(cat "$work/cmd.out")"
    note "the switch not permitted"
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        chmod 000 "$(readlink "$SORVANE_TEST_DEV_ROOT/hidraw1")"
        as_user=()
    fi
    env -u DISPLAY "${as_user[@]}" "$sorvane" status >"$work/cmd.out" 2>&1
    rc=$?
    [ $rc -eq 1 ] || fail "status exit code $rc when not permitted: $(cat "$work/cmd.out")"
    grep -q "^Access: this user may not open it" "$work/cmd.out" || fail "status: $(cat "$work/cmd.out")"
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null
    note "no switch"
    mkdir -p "$work/empty/sys/class/hidraw" "$work/empty/dev"
    SORVANE_TEST_SYS_ROOT=$work/empty/sys SORVANE_TEST_DEV_ROOT=$work/empty/dev \
        env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>&1
    rc=$?
    [ $rc -eq 1 ] || fail "status exit code $rc without a switch"
    grep -q "^Switch: not found" "$work/cmd.out" || fail "status: $(cat "$work/cmd.out")"
    ;;
exit-from-tray-menu)
    start
    # A first start, with no settings file: each hotkey has its own digit.
    [ ! -e "$work/sorvane.INI" ] || fail "a settings file before the first start"
    for digit in 1 2 3; do
        [ "$("$probe" grab $digit)" = taken ] || fail "Ctrl+Alt+$digit was not registered"
    done
    tray_menu 1
    exit_code "$sorvane_pid" 5
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc"
    [ "$("$probe" grab 1)" = free ] || fail "Ctrl+Alt+1 still held after Exit"
    [ ! -s "$work/stderr" ] || fail "printed: $(cat "$work/stderr")"
    ;;
window-manager-close)
    start
    tray_menu 0
    wait_for 5 visible_window '^Sorvane$' || fail "Setting did not show the window"
    window=$(visible_window '^Sorvane$')
    "$probe" wm-close "$window"
    sleep 1
    alive "$sorvane_pid" || fail "the window manager's close ended Sorvane"
    visible_window '^Sorvane$' >/dev/null || fail "the window manager's close hid the window"
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid"
    ;;
close-request)
    start
    note "SIGINT (Ctrl+C) answered No"
    kill -INT "$sorvane_pid"
    wait_for 5 visible_window '^Sorvane$' || fail "no question after SIGINT"
    note "a second SIGINT while the question is open asks nothing more"
    kill -INT "$sorvane_pid"
    sleep 1
    [ "$(question_count)" -eq 1 ] || fail "$(question_count) questions open"
    answer_question alt+n
    wait_for 5 sh -c "[ \$(xdotool search --onlyvisible --name '^Sorvane\$' | wc -l) -eq 0 ]" ||
        fail "the question did not close"
    sleep 1
    alive "$sorvane_pid" || fail "No ended Sorvane"
    [ "$(question_count)" -eq 0 ] || fail "a second question came up"
    note "SIGINT answered Yes"
    kill -INT "$sorvane_pid"
    wait_for 5 visible_window '^Sorvane$' || fail "no question after the second SIGINT"
    answer_question alt+y
    exit_code "$sorvane_pid" 5
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc after Yes"
    [ "$("$probe" grab 1)" = free ] || fail "Ctrl+Alt+1 still held after Yes"
    note "SIGTERM (log-out, shut-down) ends it at once, without a question"
    start
    kill -TERM "$sorvane_pid"
    exit_code "$sorvane_pid" 5
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc after SIGTERM"
    [ "$(question_count)" -eq 0 ] || fail "a question after SIGTERM"
    note "SIGTERM while the question of a Ctrl+C is open"
    start
    kill -INT "$sorvane_pid"
    wait_for 5 visible_window '^Sorvane$' || fail "no question after SIGINT"
    kill -TERM "$sorvane_pid"
    exit_code "$sorvane_pid" 5
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc after SIGTERM during the question"
    [ ! -s "$work/stderr" ] || fail "printed: $(cat "$work/stderr")"
    ;;
tray-host-restart)
    # The tray host crashes and a new one starts: the icon docks in it by itself and works.
    start_fake_switch
    start
    wait_for 10 received "03 00 00 00 00" || fail "the program did not connect"
    kill -KILL "$trayer"
    wait_for 5 sh -c '! xdotool search --onlyvisible --class "^sorvane\$" | grep -q .' ||
        fail "the icon stayed with the tray host gone"
    trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
        --transparent false >/dev/null 2>&1 &
    pids+=("$!")
    wait_for 10 find_tray_icon || fail "the icon did not come back with the new tray host"
    icon=$(find_tray_icon)
    sleep 1
    xdotool mousemove --window "$icon" 10 10 click 1
    wait_for 5 received "03 5c 04 00 00" || fail "the icon in the new tray does not switch"
    alive "$sorvane_pid" || fail "Sorvane ended"
    [ ! -s "$work/stderr" ] || fail "printed: $(cat "$work/stderr")"
    ;;
session-end)
    start
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" 5
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc after SIGHUP"
    note "the display goes away"
    start
    kill -TERM "$xvfb"
    exit_code "$sorvane_pid" 10
    rc=$?
    [ $rc -eq 0 ] || fail "exit code $rc after the display went away"
    ;;
no-tray-yet)
    # No tray host at first: Sorvane says so once and keeps working; the icon comes with
    # the tray.
    kill -KILL "$trayer"
    "$sorvane" >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
    wait_for 10 grep -q "no notification area" "$work/stderr" || fail "no word about the tray"
    [ "$(grep -c . "$work/stderr")" -eq 1 ] || fail "printed: $(cat "$work/stderr")"
    wait_for 5 sh -c "[ \"\$('$probe' grab 1)\" = taken ]" || fail "no hotkey without a tray"
    trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
        --transparent false >/dev/null 2>&1 &
    pids+=("$!")
    wait_for 10 find_tray_icon || fail "the icon did not appear when the tray started"
    alive "$sorvane_pid" || fail "Sorvane ended"
    ;;
not-permitted)
    # The tray copy of a user who may not open the switch says so once in a desktop
    # notification, naming the device node, however many searches follow.
    start_private_bus
    "$fake_notifications" >"$work/notes.out" 2>&1 &
    pids+=("$!")
    wait_for 10 grep -q ready "$work/notes.out" || fail "fake_notifications did not start"
    start_fake_switch
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        # The other user's own runtime folder, and the bus and the display let it in.
        chmod 711 "$work"
        mkdir -m 700 "$work/run-other" && chown 65534:65534 "$work/run-other"
        export XDG_RUNTIME_DIR=$work/run-other
    else
        chmod 000 "$(readlink "$SORVANE_TEST_DEV_ROOT/hidraw1")"
        as_user=()
    fi
    "${as_user[@]}" "$sorvane" >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
    wait_for 10 grep -q "^notify" "$work/notes.out" || fail "no notification: $(cat "$work/stderr")"
    grep -q "^notify Sorvane | Sorvane | the switch is at $SORVANE_TEST_DEV_ROOT/hidraw1, but this user may not open it" \
        "$work/notes.out" || fail "the notification: $(cat "$work/notes.out")"
    sleep 5  # two more searches
    [ "$(grep -c "^notify" "$work/notes.out")" -eq 1 ] || fail "notifications: $(cat "$work/notes.out")"
    alive "$sorvane_pid" || fail "Sorvane ended"
    ;;
no-tray-notice)
    # With a notification service: no notice while a tray shows the icon; without a tray,
    # one notice that says how to reach Sorvane, and nothing on standard error.
    start_private_bus
    "$fake_notifications" >"$work/notes.out" 2>&1 &
    pids+=("$!")
    wait_for 10 grep -q ready "$work/notes.out" || fail "fake_notifications did not start"
    start
    sleep 5
    ! grep -q "^notify" "$work/notes.out" || fail "a notice beside a tray: $(cat "$work/notes.out")"
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" || fail "did not end"
    kill -KILL "$trayer"
    "$sorvane" >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
    wait_for 10 grep -q "^notify" "$work/notes.out" || fail "no notice without a tray"
    grep -q "^notify Sorvane | Sorvane runs, but its icon has nowhere to show | .*start Sorvane again to open its settings.*AppIndicator" \
        "$work/notes.out" || fail "the notice: $(cat "$work/notes.out")"
    sleep 4
    [ "$(grep -c "^notify" "$work/notes.out")" -eq 1 ] || fail "notices: $(cat "$work/notes.out")"
    alive "$sorvane_pid" || fail "Sorvane ended"
    [ ! -s "$work/stderr" ] || fail "printed: $(cat "$work/stderr")"
    ;;
no-display)
    # A program that could not start does not report success, and says why.
    (unset DISPLAY; "$sorvane" >/dev/null 2>"$work/stderr")
    rc=$?
    [ $rc -ne 0 ] || fail "exit code 0 with no display"
    grep -q "no X display" "$work/stderr" || fail "said: $(cat "$work/stderr")"
    (DISPLAY=:999 "$sorvane" >/dev/null 2>"$work/stderr")
    rc=$?
    [ $rc -ne 0 ] && [ $rc -lt 128 ] || fail "exit code $rc with a display that is not there"
    grep -q "cannot connect" "$work/stderr" || fail "said: $(cat "$work/stderr")"
    ;;
planted-lock-folder)
    # With no runtime folder, another user makes first every name under the temporary
    # folder that a copy could take for its locks: the single-copy guard still holds, and a
    # second start still reaches the running copy.
    [ "$(id -u)" -eq 0 ] || { note "SKIPPED: needs root to act as another user"; exit 0; }
    other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    unset XDG_RUNTIME_DIR
    export TMPDIR=$work/tmp
    mkdir -m 1777 "$TMPDIR"
    chmod 711 "$work"
    planted=$TMPDIR/sorvane-$(id -u)
    for kind in "a folder of theirs" "a folder open to all" "a link" "a plain file"; do
        note "$kind at $planted"
        rm -rf "$planted"
        case $kind in
        "a folder of theirs") "${other[@]}" mkdir -m 700 "$planted" ;;
        "a folder open to all") "${other[@]}" mkdir -m 777 "$planted" ;;
        "a link") "${other[@]}" ln -s /nonexistent "$planted" ;;
        "a plain file") "${other[@]}" touch "$planted" ;;
        esac
        start
        timeout 10 "$sorvane" 2>>"$work/stderr"
        rc=$?
        [ $rc -ne 124 ] || fail "$kind: a second copy runs beside the first"
        [ $rc -eq 0 ] || fail "$kind: the second copy ended with $rc"
        wait_for 5 visible_window '^Sorvane$' || fail "$kind: a second start did not show the window"
        [ "$(pgrep -c -f "^$sorvane\$")" -eq 1 ] || fail "$kind: $(pgrep -c -f "^$sorvane\$") copies run"
        env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>&1
        grep -q "(the running copy, " "$work/cmd.out" || fail "$kind: status: $(cat "$work/cmd.out")"
        kill -HUP "$sorvane_pid"
        exit_code "$sorvane_pid" || fail "$kind: did not end"
        # Qt's own word about the missing runtime folder is all there may be.
        ! grep -v "^QStandardPaths: XDG_RUNTIME_DIR not set" "$work/stderr" ||
            fail "$kind: printed the above"
    done
    ;;
guard-off)
    # No private folder can be had at all: Sorvane starts, and says once why a second start
    # would run a second copy, on standard error and as a notice.
    start_private_bus
    "$fake_notifications" >"$work/notes.out" 2>&1 &
    pids+=("$!")
    wait_for 10 grep -q ready "$work/notes.out" || fail "fake_notifications did not start"
    unset XDG_RUNTIME_DIR
    export XDG_CACHE_HOME=$work/cache
    mkdir -m 700 "$XDG_CACHE_HOME"
    touch "$XDG_CACHE_HOME/sorvane-$(hostname)"
    start
    wait_for 10 grep -q "^notify" "$work/notes.out" || fail "no notice: $(cat "$work/stderr")"
    said="Sorvane cannot make sure that only one copy of it runs: \$XDG_RUNTIME_DIR is not set, and $XDG_CACHE_HOME/sorvane-$(hostname) is not a folder. A second start runs a second copy"
    grep -qF "$said" "$work/notes.out" || fail "the notice: $(cat "$work/notes.out")"
    grep -qF "$said" "$work/stderr" || fail "said: $(cat "$work/stderr")"
    [ "$(grep -v "^QStandardPaths: XDG_RUNTIME_DIR not set" "$work/stderr" | grep -c .)" -eq 1 ] ||
        fail "printed: $(cat "$work/stderr")"
    sleep 2
    [ "$(grep -c "^notify" "$work/notes.out")" -eq 1 ] || fail "notices: $(cat "$work/notes.out")"
    alive "$sorvane_pid" || fail "Sorvane ended"
    ;;
slow-client)
    # Clients that dribble their request, or send nothing, hold up neither the window nor a
    # later start.
    start
    socket=$XDG_RUNTIME_DIR/Zemrik-Sorvane.socket
    python3 -c 'import socket, sys, time
held = []
for _ in range(20):
    s = socket.socket(socket.AF_UNIX)
    s.connect(sys.argv[1])
    held.append(s)
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
try:
    for c in b"hotkey-state" * 4:
        s.send(bytes([c]))
        time.sleep(0.45)
except OSError:
    pass
' "$socket" &
    dribbler=$!
    pids+=("$dribbler")
    sleep 1
    begin=$(date +%s%N)
    "$sorvane" 2>>"$work/stderr"
    rc=$?
    [ $rc -eq 0 ] || fail "the second start ended with $rc"
    wait_for 3 visible_window '^Sorvane$' || fail "the window did not show while a client dribbled"
    env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>&1
    grep -q "^  Ctrl+Alt+2: audio switch$" "$work/cmd.out" || fail "status: $(cat "$work/cmd.out")"
    wait_for 30 gone "$dribbler" || fail "the dribbling client was never cut off"
    alive "$sorvane_pid" || fail "the running copy ended"
    kill -HUP "$sorvane_pid"
    exit_code "$sorvane_pid" || fail "did not end"
    note "a copy that takes the connection but never answers"
    python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(4)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' "$socket" &
    pids+=("$!")
    wait_for 5 test -S "$socket" || fail "the silent listener did not start"
    env -u DISPLAY "$sorvane" status >"$work/cmd.out" 2>&1
    grep -q "a copy of Sorvane runs but did not answer" "$work/cmd.out" ||
        fail "status: $(cat "$work/cmd.out")"
    ! grep -q "(the running copy" "$work/cmd.out" || fail "status: $(cat "$work/cmd.out")"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
note "ok"
