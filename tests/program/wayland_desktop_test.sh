#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program against a real Wayland desktop: KDE Plasma (KWin, its portal backend,
# plasmashell's system tray) or GNOME Shell (its portal backend, the AppIndicator extension),
# each in the Debian root that ../shared/waylandlab builds and caches. The desktop runs in its
# root; Sorvane runs here, on the root's session bus, with an Xvfb display of its own beside the
# desktop for its window (no Xwayland in the root). Keys go in through the compositor's own
# input path, so a shortcut is fired by the desktop as a keyboard's would be.
#
# Shown: the three hotkeys are bound through the real portal, and Ctrl+Alt+digit sends the
# matching report to the switch (a fixture tree) after the hotkey's wait; a combination not
# bound sends nothing; the tray host reads the icon, activating it switches all, and the menu's
# Setting and Exit work. A digit changed in the window is bound again; where the desktop keeps
# the keys it has for the shortcut, the tooltip says so and those keys still work.
#
#   wayland_desktop_test.sh <lab> kde|gnome <sorvane> <fake_switch> <repo>
#
# Without the lab, root rights or a built root this is a skip (exit 77), except in CI, where
# it is a failure (tools/test-all.sh builds the KDE root before the tests).
set -uo pipefail
lab=$1 desktop=$2 sorvane_built=$3 fake_switch=$4 repo=$5
root=${WAYLANDLAB_STATE:-$HOME/.cache/waylandlab}/trixie-$desktop

skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $* (required in CI)" >&2
        exit 1
    fi
    echo "skipped: $*"
    exit 77
}
[ -x "$lab/start-kde.sh" ] || skip "no Wayland lab at $lab"
[ "$(id -u)" -eq 0 ] || skip "the Wayland lab needs root (chroot and mounts)"
"$(dirname "$0")/../../tools/waylandlab-roots.sh" --ready "$desktop" ||
    skip "no finished $desktop root at $root (tools/waylandlab-roots.sh $lab $desktop builds it)"

# shellcheck source=../support/program_sandbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_sandbox.sh"
work=$(mktemp -d /tmp/sorvane-wayland-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    ROOT=$root "$lab/umount-root.sh" >/dev/null 2>&1
    if [ -n "${KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- sorvane said:" >&2
    cat "$work/stderr" >&2
    exit 1
}

# What the root needs to know Sorvane: its desktop entry under its app id, and a program of
# the name its Exec line gives on the root's PATH, or GLib finds no app info for the id and
# the portal refuses it. The program itself runs here, not in the root.
app_id=org.sorvane.Sorvane
entry=$repo/packaging/$app_id.desktop
[ -f "$entry" ] || entry=$repo/packaging/sorvane.desktop
grep -v '^#' "$entry" >"$root/usr/share/applications/$app_id.desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -1)
printf '#!/bin/sh\n# stands in for the program that runs outside this root\nexit 0\n' \
    >"$root/usr/bin/$exec_name"
chmod 755 "$root/usr/bin/$exec_name"
mkdir -p "$root/opt/sorvane-test"
cp "$(dirname "$0")/sni_client.py" "$root/opt/sorvane-test/"

note "start the $desktop desktop"
ROOT=$root "$lab/stop-desktop.sh" >/dev/null 2>&1
if [ "$desktop" = kde ]; then
    ROOT=$root WITH_PLASMASHELL=1 "$lab/start-kde.sh" || fail "the desktop did not start"
else
    ROOT=$root "$lab/start-gnome.sh" || fail "the desktop did not start"
fi
. "$lab/common.sh"
export ROOT=$root
in_desktop() { in_root bash -c ". /root/env-$desktop.sh; $*"; }
sni() { in_desktop python3 /opt/sorvane-test/sni_client.py "$@"; }
if [ "$desktop" = kde ]; then
    press_keys() { in_desktop python3 /opt/tools/wl_fake_key.py "$1" >/dev/null; }
else
    press_keys() { in_desktop python3 /opt/tools/mutter_key.py "$1" >/dev/null; }
    # The answer a user gives once to the desktop's "Add Keyboard Shortcuts" question, as if
    # given before; the question itself is shown by the lab's test-shortcut.sh (GNOME_CONSENT=click).
    shortcut() { echo "('switch-$1', {'shortcuts': <['<Control><Alt>$2']>, 'description': <'$1'>})"; }
    in_desktop "gsettings set org.gnome.settings-daemon.global-shortcuts applications \"['$app_id']\";
        gsettings set org.gnome.settings-daemon.global-shortcuts.application:/org/gnome/settings-daemon/global-shortcuts/$app_id/ \
            shortcuts \"[$(shortcut kvm 1), $(shortcut audio 2), $(shortcut all 3)]\""
fi

bus=$root/run/user/0/bus
# Every portal call and answer, and every read of the tray item, on the desktop's bus.
dbus-monitor --address "unix:path=$bus" "interface='org.freedesktop.portal.GlobalShortcuts'" \
    "interface='org.freedesktop.portal.Request'" "interface='org.freedesktop.DBus.Properties'" \
    >"$work/bus.log" 2>&1 &
pids+=("$!")

start_xvfb
start_switch "$fake_switch"
received_count() { grep -c "^$1\$" "$work/switch.out"; }

# On KDE another program holds Ctrl+Alt+3, which Sorvane asks for its All hotkey: KDE then
# reports Sorvane's shortcut bound to those keys, and never fires it. Sorvane cannot know; the
# tooltip says what to suspect. The other program gets the presses.
all_report="03 5c 04 00 00"
if [ "$desktop" = kde ]; then
    in_desktop "python3 /opt/tools/gs_client.py --app-id com.example.TrayTest --id other \
        --trigger CTRL+ALT+3 --timeout 250 --count 100 >/tmp/other-client.out 2>&1 &
        for i in \$(seq 100); do grep -q BOUND /tmp/other-client.out && break; sleep 0.1; done"
    grep -q BOUND "$root/tmp/other-client.out" || fail "the other program did not bind Ctrl+Alt+3"
    all_report=""
fi

# A copy of its own, so that its settings file is made beside it.
sorvane=$work/sorvane
cp "$sorvane_built" "$sorvane"
printf '[HotKey]\nKey0=1\nKey1=2\nKey2=3\n' >"$work/sorvane.INI"
mkdir -p "$work/home" && mkdir -m 700 "$work/run"
desktop_name=$([ "$desktop" = kde ] && echo KDE || echo GNOME)
start_sorvane() {
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        DISPLAY=":$(cat "$work/display")" DBUS_SESSION_BUS_ADDRESS="unix:path=$bus" \
        XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$root/run/user/0/wayland-0" \
        XDG_CURRENT_DESKTOP="$desktop_name" SORVANE_TEST_SYS_ROOT="$switch_root/sys" \
        SORVANE_TEST_DEV_ROOT="$switch_root/dev" "$sorvane" >>"$work/stdout" 2>>"$work/stderr" &
    sorvane_pid=$!
    pids+=("$sorvane_pid")
}
start_sorvane
wait_for 10 grep -qx "03 00 00 00 00" "$work/switch.out" || fail "Sorvane did not connect"

# True once the desktop has answered Sorvane's last BindShortcuts (and, where the answer was
# a failure code, its ListShortcuts too): the portal's last answer came after the last call.
binds() { grep -c "member=BindShortcuts" "$work/bus.log"; }
bound() {
    awk '/member=(BindShortcuts|ListShortcuts)/ { asked = NR }
         /sorvane_request_.*member=Response/ { answered = NR }
         END { exit !(asked && answered > asked) }' "$work/bus.log"
}
# Presses $1 and expects the report $2 (or none, if empty) after at least the hotkey's wait.
press_and_expect() {
    local chord=$1 report=$2 before begin elapsed_ms
    before=$(grep -c . "$work/switch.out")
    begin=$(date +%s%N)
    press_keys "$chord" || fail "could not inject $chord"
    if [ -z "$report" ]; then
        sleep 2
        [ "$(grep -c . "$work/switch.out")" -eq "$before" ] ||
            fail "$chord sent: $(tail -n +$((before + 1)) "$work/switch.out")"
        return
    fi
    wait_for 10 sh -c "tail -n +$((before + 1)) '$work/switch.out' | grep -qx '$report'" ||
        fail "$chord sent no $report: $(cat "$work/switch.out")"
    elapsed_ms=$((($(date +%s%N) - begin) / 1000000))
    [ $elapsed_ms -ge 500 ] || fail "$chord switched after $elapsed_ms ms, before the keys were up"
}

note "the three hotkeys through the real portal"
wait_for 20 bound || fail "the portal did not answer the binding: $(grep -A3 member= "$work/bus.log" | tail -20)"
press_and_expect ctrl+alt+1 "03 5c 02 00 00"
press_and_expect ctrl+alt+2 "03 5c 01 00 00"
press_and_expect ctrl+alt+3 "$all_report"
if [ "$desktop" = kde ]; then
    wait_for 5 sh -c "grep -q ACTIVATED '$root/tmp/other-client.out'" ||
        fail "the program that holds Ctrl+Alt+3 did not get it: $(cat "$root/tmp/other-client.out")"
fi
note "a combination that is not bound sends nothing"
press_and_expect ctrl+alt+9 ""
press_and_expect alt+1 ""

note "the tray host reads the item"
item=$(wait_for 10 sni item "$sorvane_pid" && sni item "$sorvane_pid") ||
    fail "no tray item of Sorvane's is registered"
owner=$(sni owner "$item")
hosts=$(sni hosts)
read_by_host() {
    local host
    for host in $hosts; do
        grep -q "sender=$host -> destination=$owner .*path=/StatusNotifierItem; interface=org.freedesktop.DBus.Properties" \
            "$work/bus.log" && return 0
    done
    return 1
}
wait_for 10 read_by_host || fail "the tray host ($hosts) never read Sorvane's item ($owner)"
sni tooltip "$item" | grep -q "^Ctrl+Alt+3: all switch$" || fail "tooltip: $(sni tooltip "$item")"
sni tooltip "$item" | grep -q "If one does nothing, another program may hold its keys" ||
    fail "the tooltip does not say what Sorvane cannot know: $(sni tooltip "$item")"

note "activating the icon switches all"
before=$(received_count "03 5c 04 00 00")
sni activate "$item" || fail "Activate failed"
wait_for 5 sh -c "[ \$(grep -c '^03 5c 04 00 00\$' '$work/switch.out') -gt $before ]" ||
    fail "activating the icon sent no All report"

note "the menu's Setting shows the window; a digit changed there binds again"
sni menu "$item" Setting || fail "no Setting in the menu"
DISPLAY=:$(cat "$work/display")
export DISPLAY
wait_for 5 xdotool search --onlyvisible --name '^Sorvane$' || fail "Setting did not show the window"
window=$(xdotool search --onlyvisible --name '^Sorvane$' | head -1)
binds_before=$(binds)
# The KVM hotkey's digit box: open its list and pick 5.
xdotool mousemove --window "$window" 210 18 click 1
sleep 0.5
xdotool key 5 Return
wait_for 10 sh -c "[ \$(grep -c member=BindShortcuts '$work/bus.log') -gt $binds_before ]" ||
    fail "the changed digit was not bound again"
grep -qx "Key0=5" "$work/sorvane.INI" || fail "the digit was not changed: $(cat "$work/sorvane.INI")"
wait_for 20 bound || fail "the portal did not answer the new binding"
grep -q 'string "CTRL+ALT+5"' "$work/bus.log" || fail "Ctrl+Alt+5 was not asked for"
# Both desktops keep the keys they already hold for a shortcut they know: the user's choice
# there wins over what a program prefers. The tooltip says so, and the old keys still work.
tooltip_says() { sni tooltip "$item" | grep -q "The desktop keeps its own keys: KVM switch on [^;]*1[;.]"; }
wait_for 5 tooltip_says || fail "the tooltip does not name the desktop's keys: $(sni tooltip "$item")"
press_and_expect ctrl+alt+1 "03 5c 02 00 00"
press_and_expect ctrl+alt+5 ""
press_and_expect ctrl+alt+3 "$all_report"

note "the menu's Exit ends Sorvane"
sni menu "$item" Exit || fail "no Exit in the menu"
wait_for 5 gone "$sorvane_pid" || fail "Exit did not end Sorvane"
wait "$sorvane_pid"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc after Exit"

note "started again, Sorvane gets the shortcuts the desktop filed under its name"
if [ "$desktop" = kde ]; then
    in_desktop busctl --user call org.kde.kglobalaccel /kglobalaccel org.kde.KGlobalAccel \
        allComponents | grep -q '"/component/org_sorvane_Sorvane"' ||
        fail "KDE did not file the shortcuts under Sorvane's app id"
fi
binds_before=$(binds)
start_sorvane
wait_for 10 sh -c "[ \$(grep -c '^03 00 00 00 00\$' '$work/switch.out') -eq 2 ]" ||
    fail "Sorvane did not connect again"
wait_for 10 sh -c "[ \$(grep -c member=BindShortcuts '$work/bus.log') -gt $binds_before ]" ||
    fail "Sorvane did not bind when started again"
wait_for 20 bound || fail "the portal did not answer the binding after the restart"
sleep 0.5
press_and_expect ctrl+alt+1 "03 5c 02 00 00"
kill -HUP "$sorvane_pid"
wait_for 5 gone "$sorvane_pid" || fail "SIGHUP did not end Sorvane"
! grep -q "did not take Sorvane's global shortcuts" "$work/stderr" ||
    fail "Sorvane fell back to the X11 hotkeys"
note "ok"
