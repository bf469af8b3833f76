#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real sorvane program inside real desktop sessions on Xvfb, with a switch played by
# fake_switch:
# - xfce-sni, xfce-xembed: an Xfce session started as a display manager starts it
#   (dbus-run-session xfce4-session, with xfwm4, xfce4-panel and its notification area, and
#   xfce4-notifyd), trimmed to those clients; Sorvane is started by the session from the
#   autostart entry that sorvane-autostart writes, and docks in the panel through
#   StatusNotifierItem (the panel's own watcher) or XEmbed (no session bus for Sorvane). It is
#   used from the panel, the panel is restarted, and the user logs out.
# - xsm: the X Consortium's session manager, as a second, independent one: its first save
#   request, a checkpoint, and its shut-down.
#
#   session_test.sh <sorvane> <fake_switch> <scenario>
#
# SORVANE_SESSION_SHOT=<file.png> keeps a picture of the panel with the icon and its menu
# (xfce-sni); KEEP=1 keeps the work folder.
set -uo pipefail
sorvane_built=$1 fake_switch=$2 scenario=$3
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

# A missing tool skips the test here, and fails it on CI, where tools/deps.sh installed all.
skip() {
    [ "${CI:-}" = true ] && { echo "FAIL: $*" >&2; exit 1; }
    echo "SKIP: $*"
    exit 77
}
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (tools/deps.sh test installs it)"
    done
}
need Xvfb xdotool import convert dbus-send stdbuf xsetroot
case $scenario in
xfce-*)
    need dbus-run-session xfce4-session xfwm4 xfce4-panel xfce4-session-logout
    ls /usr/lib/*/xfce4/notifyd/xfce4-notifyd >/dev/null 2>&1 ||
        skip "xfce4-notifyd is not installed (tools/deps.sh test installs it)"
    ls /usr/lib/*/xfce4/panel/plugins/libsystray.so >/dev/null 2>&1 ||
        skip "the panel's notification area plugin is not installed"
    ;;
xsm) need xsm iceauth trayer ;;
esac

# shellcheck source=../support/program_sandbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_sandbox.sh"
work=$(mktemp -d /tmp/sorvane-session-XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    # Whatever the session started and left behind (D-Bus daemons, at-spi, xsm's start-up
    # program): everything that runs with this test's home.
    local left
    mapfile -t left < <(grep -lsx "HOME=$work/home" --null-data /proc/[0-9]*/environ | cut -d/ -f3)
    for pid in "${left[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "${KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log "$work"/sorvane.err; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -20 "$log" >&2; }
    done
    exit 1
}

# A home and settings of its own: nothing of the user's desktop reaches the session.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_DIRS=$work/xdg ICEAUTHORITY=$work/run/ICEauthority
mkdir -p "$HOME" "$XDG_CONFIG_DIRS" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
unset XDG_CURRENT_DESKTOP

# Sorvane laid out as installed under a prefix, with sorvane-autostart and the menu entry
# beside it. `sorvane` on the PATH is a small wrapper that keeps the program's exit status
# ($work/sorvane.status) and its process id, which a session does not tell.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/libexec" "$prefix/share/applications"
cp "$sorvane_built" "$prefix/libexec/sorvane"
cp "$repo/packaging/sorvane-autostart" "$prefix/bin/"
cp "$repo/packaging/org.sorvane.Sorvane.desktop" "$prefix/share/applications/"
# With $work/wait-for-watcher there, it first waits for the panel's StatusNotifierItem watcher.
cat >"$prefix/bin/sorvane" <<EOF
#!/bin/sh
if [ -e "$work/wait-for-watcher" ]; then
    for i in \$(seq 200); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \\
            org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher |
            grep -q "boolean true" && break
        sleep 0.1
    done
fi
"$prefix/libexec/sorvane" "\$@" 2>>"$work/sorvane.err" &
echo \$! >"$work/sorvane.pid"
wait \$!
echo \$? >"$work/sorvane.status"
EOF
chmod +x "$prefix/bin/sorvane"
export PATH=$prefix/bin:$PATH
sorvane_pid() { cat "$work/sorvane.pid" 2>/dev/null; }
sorvane_status() { cat "$work/sorvane.status" 2>/dev/null; }
sorvane_ended() { [ -s "$work/sorvane.status" ]; }
# Ends with status 0, says nothing, and nothing of it runs any more.
# Prints how long it took, for the record: the end is only required within $1 seconds.
ended_cleanly() {
    local begin
    begin=$(date +%s%N)
    wait_for "$1" sorvane_ended || fail "Sorvane did not end: $2"
    note "ended $((($(date +%s%N) - begin) / 1000000)) ms after the request returned"
    [ "$(sorvane_status)" = 0 ] || fail "Sorvane ended with status $(sorvane_status): $2"
    # Started before the panel's notification area was up, it says so once; nothing else.
    ! grep -v "shows no notification area (tray) yet" "$work/sorvane.err" ||
        fail "Sorvane said: $(cat "$work/sorvane.err")"
    ! pgrep -f "^$prefix/libexec/sorvane" >/dev/null || fail "a Sorvane still runs: $2"
}
no_question() {
    [ "$(xdotool search --onlyvisible --name '^Sorvane$' 2>/dev/null | grep -c .)" -eq 0 ] ||
        fail "a question was asked"
}

# The switch, played by fake_switch: every report Sorvane writes to it is a line of
# $work/switch.out.
start_switch "$fake_switch"
export SORVANE_TEST_SYS_ROOT=$switch_root/sys SORVANE_TEST_DEV_ROOT=$switch_root/dev
connected() { received "03 00 00 00 00"; }

start_xvfb
export DISPLAY=$display

# --- Xfce ---------------------------------------------------------------------------------

# The session's settings: its failsafe session is just the window manager and the panel, no
# agents are started, the panel holds one notification area, and nothing is composited.
write_xfce_settings() {
    local channels=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channels"
    cp "$here/xfce4-session.xml" "$here/xfce4-panel.xml" "$here/xfwm4.xml" "$channels/"
}

# The session bus and the panel, as Sorvane and the panel see them.
session_bus() { tr '\0' '\n' <"/proc/$(pgrep -x -n xfce4-panel)/environ" | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p'; }
on_session_bus() { DBUS_SESSION_BUS_ADDRESS=$(session_bus) "$@"; }
panel_window() {
    local w
    for w in $(xdotool search --onlyvisible --class '^xfce4-panel$' 2>/dev/null); do
        [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: [0-9]*x//p')" -gt 20 ] &&
            { echo "$w"; return 0; }
    done
    return 1
}
# Where the icon is drawn in the panel: the panel holds nothing else, so whatever is not its
# background is the icon. Prints the centre, "x y", in screen coordinates.
icon_in_panel() {
    local panel box
    panel=$(panel_window) || return 1
    eval "$(xdotool getwindowgeometry --shell "$panel")"
    import -window root -crop "${WIDTH}x$((HEIGHT - 4))+$X+$((Y + 2))" +repage "$work/panel.png" 2>/dev/null || return 1
    box=$(convert "$work/panel.png" -fuzz 8% -trim -format '%w %h %X %Y' info:) || return 1
    # shellcheck disable=SC2086 # four numbers
    set -- $box
    # An empty panel trims to a single pixel.
    [ "$1" -ge 8 ] && [ "$2" -ge 8 ] || return 1
    echo "$((X + ${3#+} + $1 / 2)) $((Y + 2 + ${4#+} + $2 / 2))"
}
# The items that the panel's StatusNotifierItem watcher knows.
registered_items() {
    on_session_bus dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
        /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems
}
sorvane_registered() { registered_items | grep -q "string \":"; }
xembed_icon() { xdotool search --onlyvisible --class '^sorvane$' 2>/dev/null | head -1 | grep .; }
main_window() { xdotool search --onlyvisible --name '^Sorvane$' 2>/dev/null | head -1 | grep .; }

start_xfce() {
    write_xfce_settings
    sorvane-autostart on >/dev/null || fail "sorvane-autostart on failed"
    if [ "$1" = sni ]; then
        # Qt picks StatusNotifierItem or XEmbed once, when the icon is made, and the session
        # starts autostart entries as soon as the panel has registered, which may be before the
        # panel's notification area owns the watcher. This panel hosts both, so either way the
        # icon shows; to test StatusNotifierItem for sure, Sorvane waits for the watcher here.
        touch "$work/wait-for-watcher"
    else
        # The same entry, but Sorvane finds no session bus: Qt docks its icon through XEmbed.
        sed -i 's|^Exec=sorvane|Exec=env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent sorvane|' \
            "$XDG_CONFIG_HOME/autostart/org.sorvane.Sorvane.desktop"
    fi
    local begin=$SECONDS
    dbus-run-session -- xfce4-session >"$work/session.log" 2>&1 &
    session=$!
    pids+=("$session")
    wait_for 60 test -s "$work/sorvane.pid" || fail "the session did not start Sorvane"
    note "the session started Sorvane after about $((SECONDS - begin)) s"
    wait_for 20 connected || fail "Sorvane did not find the switch"
    if [ "$1" = xembed ]; then
        wait_for 20 xembed_icon || fail "the icon did not dock in the panel through XEmbed"
    else
        wait_for 20 sorvane_registered || fail "the panel's watcher has no item: $(registered_items)"
        ! xembed_icon || fail "an XEmbed icon as well"
    fi
    wait_for 20 icon_in_panel || fail "no icon drawn in the panel"
    on_session_bus dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications |
        grep -q "boolean true" || fail "no notification daemon in the session"
    sleep 1  # the panel lays itself out again once the icon is in
}

xfce_session() {
    local mode=$1 x y
    start_xfce "$mode"
    alive "$(sorvane_pid)" || fail "Sorvane ended under xfce4-session"
    no_question

    note "a click switches everything"
    read -r x y < <(icon_in_panel)
    xdotool mousemove "$x" "$y" click 1
    wait_for 10 received "03 5c 04 00 00" || fail "the click sent nothing: $(cat "$work/switch.out")"

    note "the tooltip"
    if [ "$mode" = sni ]; then
        on_session_bus dbus-send --session --print-reply --dest="$(registered_items | sed -n 's/.*string "\(:[^/]*\)\/.*/\1/p' | head -1)" \
            /StatusNotifierItem org.freedesktop.DBus.Properties.Get \
            string:org.kde.StatusNotifierItem string:ToolTip >"$work/tooltip" ||
            fail "the item's tooltip cannot be read"
        grep -q 'Ctrl+Alt+1: KVM switch' "$work/tooltip" || fail "tooltip: $(cat "$work/tooltip")"
    else
        xdotool mousemove "$x" "$y" sleep 0.3 mousemove "$((x + 1))" "$y"
        wait_for 10 sh -c "xdotool search --onlyvisible --class '^sorvane\$' | grep -v '^$(xembed_icon)\$' | grep -q ." ||
            fail "no tooltip"
    fi

    note "the menu's Setting shows the window"
    xdotool mousemove "$x" "$y" click 3
    sleep 1
    if [ "$mode" = sni ] && [ -n "${SORVANE_SESSION_SHOT:-}" ]; then
        xsetroot -solid "#4a6d8c"
        import -window root -crop 320x130+0+0 +repage "$SORVANE_SESSION_SHOT"
    fi
    xdotool key Down sleep 0.2 key Return
    wait_for 10 main_window || fail "Setting did not show the window"

    note "the panel restarts: the icon comes back by itself"
    xdotool mousemove 500 400
    on_session_bus xfce4-panel -r || fail "xfce4-panel -r failed"
    sleep 1
    if [ "$mode" = sni ]; then
        wait_for 30 sorvane_registered || fail "the item did not come back to the new watcher"
    else
        wait_for 30 xembed_icon || fail "the icon did not dock in the new panel"
    fi
    wait_for 30 icon_in_panel || fail "no icon drawn in the new panel"
    alive "$(sorvane_pid)" || fail "Sorvane ended with the panel"

    note "log out, the window still open"
    on_session_bus xfce4-session-logout --logout || fail "xfce4-session-logout failed"
    ended_cleanly 10 "at log-out"
    wait_for 20 gone "$session" || fail "the session did not end"
    note "the saved session does not restart Sorvane"
    grep -qs '^Client[0-9]*_Program=xfce4-panel$' "$XDG_CACHE_HOME"/sessions/xfce4-session-* ||
        fail "no session was saved"
    ! grep -qs '^Client[0-9]*_Program=.*sorvane$' "$XDG_CACHE_HOME"/sessions/xfce4-session-* ||
        fail "Sorvane is in the saved session"
}

# --- xsm ----------------------------------------------------------------------------------

xsm_said() { grep -c "$1" "$work/xsm.log"; }

xsm_session() {
    trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
        --transparent false >/dev/null 2>&1 &
    pids+=("$!")
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent  # the tray over XEmbed
    # xsm's default session runs what ~/.xsmstartup names: here, a program that tells the
    # test its SESSION_MANAGER. Both talk to each other through the one ICEAUTHORITY file.
    cat >"$work/startup.sh" <<EOF
#!/bin/sh
echo "\$SESSION_MANAGER" >"$work/session_manager"
exec sleep 600
EOF
    chmod +x "$work/startup.sh"
    echo "$work/startup.sh" >"$HOME/.xsmstartup"
    (cd "$HOME" && exec stdbuf -oL xsm -verbose) >"$work/xsm.log" 2>&1 &
    xsm=$!
    pids+=("$xsm")
    wait_for 20 test -s "$work/session_manager" || fail "xsm did not start its session"
    SESSION_MANAGER=$(cat "$work/session_manager") sorvane &
    pids+=("$!")
    wait_for 20 test -s "$work/sorvane.pid" || fail "Sorvane did not start"
    wait_for 20 xembed_icon || fail "the icon did not dock"
    wait_for 20 connected || fail "Sorvane did not find the switch"

    note "the first save request, sent on registering"
    wait_for 20 sh -c "[ \$(grep -c 'received SAVE YOURSELF DONE' '$work/xsm.log') -ge 1 ]" ||
        fail "Sorvane did not register with xsm or did not answer its save request"
    sleep 1
    alive "$(sorvane_pid)" || fail "Sorvane ended on xsm's first save request"
    no_question

    note "a checkpoint (xsm's SIGUSR1)"
    kill -USR1 "$xsm"
    wait_for 20 sh -c "[ \$(grep -c 'received SAVE YOURSELF DONE' '$work/xsm.log') -ge 2 ]" ||
        fail "no checkpoint answered"
    sleep 1
    alive "$(sorvane_pid)" || fail "Sorvane ended on a checkpoint"
    no_question
    xdotool mousemove --window "$(xembed_icon)" 10 10 click 1
    wait_for 10 received "03 5c 04 00 00" || fail "the click sent nothing after the checkpoint"

    note "xsm shuts the session down (its SIGTERM: save, then Die)"
    kill -TERM "$xsm"
    ended_cleanly 10 "at xsm's shut-down"
    grep -q "sent DIE" "$work/xsm.log" || fail "xsm sent no Die"
    wait_for 10 gone "$xsm" || fail "xsm did not end"
    no_question
    ! grep -qs sorvane "$HOME"/.XSM-* || fail "Sorvane is in xsm's saved session"

    note "started again as a restored session would: with -session"
    rm -f "$work/sorvane.status" "$work/sorvane.pid"
    sorvane -session 10d2c3a4b5_1765000000_123456 &
    pids+=("$!")
    wait_for 20 xembed_icon || fail "with -session, the icon did not dock"
    kill -TERM "$(sorvane_pid)"
    ended_cleanly 10 "on SIGTERM after -session"
}

case $scenario in
xfce-sni) xfce_session sni ;;
xfce-xembed) xfce_session xembed ;;
xsm) xsm_session ;;
*) fail "unknown scenario $scenario" ;;
esac
note "ok"
