#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests sorvane-autostart as a user runs it, from a copy laid out as installed:
# <prefix>/bin/sorvane-autostart beside <prefix>/share/applications/org.sorvane.Sorvane.desktop.
#
#   autostart_test.sh SCRIPT DESKTOP_ENTRY
#
# "check && check || fail" is meant throughout: fail unless both checks hold.
# shellcheck disable=SC2015
set -uo pipefail
script=$1 entry=$2

work=$(mktemp -d /tmp/sorvane-autostart-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A prefix with a space and a quote in it: every path in the script must be quoted.
prefix="$work/it's a prefix"
mkdir -p "$prefix/bin" "$prefix/share/applications"
install -m 755 "$script" "$prefix/bin/sorvane-autostart"
cp "$entry" "$prefix/share/applications/org.sorvane.Sorvane.desktop"
tool=$prefix/bin/sorvane-autostart
# The copy keeps the menu entry's name; "sorvane.desktop" is the name it had before.
name=org.sorvane.Sorvane.desktop old_name=sorvane.desktop

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs the tool in a clean environment: "run VAR=value ... -- ARGS". Sets out, err and rc.
run() {
    local vars=()
    while [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    shift
    out=$(cd "$work" && env -i PATH="$PATH" "${vars[@]}" "$tool" "$@" 2>"$work/stderr")
    rc=$?
    err=$(cat "$work/stderr")
}

home="$work/my home"
mkdir -p "$home"

echo "-- on, status, off, status, off again"
config="$work/my config"
run HOME="$home" XDG_CONFIG_HOME="$config" -- on
[ $rc -eq 0 ] || fail "on: exit code $rc ($err)"
cmp -s "$entry" "$config/autostart/$name" || fail "on: the menu entry was not copied"
run HOME="$home" XDG_CONFIG_HOME="$config" -- status
[ $rc -eq 0 ] && [[ $out == on* ]] || fail "status after on: \"$out\", exit code $rc"
run HOME="$home" XDG_CONFIG_HOME="$config" -- off
[ $rc -eq 0 ] || fail "off: exit code $rc ($err)"
[ ! -e "$config/autostart/$name" ] || fail "off: the entry is still there"
[ -d "$config/autostart" ] || fail "off: the autostart folder itself was removed"
run HOME="$home" XDG_CONFIG_HOME="$config" -- status
[ $rc -eq 0 ] && [[ $out == off* ]] || fail "status after off: \"$out\", exit code $rc"
run HOME="$home" XDG_CONFIG_HOME="$config" -- off
[ $rc -eq 0 ] || fail "off when already off: exit code $rc ($err)"

echo "-- where the entry goes"
# environment | where the entry must land
cases=(
    "XDG_CONFIG_HOME=$work/xdg|$work/xdg/autostart"
    "XDG_CONFIG_HOME=|$home/.config/autostart"
    "XDG_CONFIG_HOME=relative/config|$home/.config/autostart"
)
for case in "${cases[@]}"; do
    setting=${case%%|*} folder=${case#*|}
    rm -rf "$home/.config" "$work/xdg" "$work/relative"
    run HOME="$home" "$setting" -- on
    [ $rc -eq 0 ] || fail "$setting: exit code $rc ($err)"
    [ -f "$folder/$name" ] || fail "$setting: the entry is not in $folder"
    [ ! -e "$work/relative" ] || fail "$setting: a relative XDG_CONFIG_HOME was used"
done

echo "-- an entry switched off in the desktop's settings counts as off, and on switches it on"
folder="$home/.config/autostart"
mkdir -p "$folder"
for hidden in "Hidden=true" "X-GNOME-Autostart-enabled=false"; do
    { cat "$entry"; echo "$hidden"; } >"$folder/$name"
    run HOME="$home" -- status
    [[ $out == off* ]] || fail "$hidden: status says \"$out\""
    run HOME="$home" -- on
    run HOME="$home" -- status
    [[ $out == on* ]] || fail "$hidden: status after on says \"$out\""
done

echo "-- a copy made under the old name counts, and on and off replace or remove it"
folder="$home/.config/autostart"
rm -rf "$folder" && mkdir -p "$folder"
cp "$entry" "$folder/$old_name"
run HOME="$home" -- status
[[ $out == on*"$old_name)" ]] || fail "old name: status says \"$out\""
run HOME="$home" -- on
[ -f "$folder/$name" ] && [ ! -e "$folder/$old_name" ] || fail "old name, on: $(ls "$folder")"
cp "$entry" "$folder/$old_name"
run HOME="$home" -- off
[ $rc -eq 0 ] && [ -z "$(ls -A "$folder")" ] || fail "old name, off: exit code $rc, $(ls "$folder")"
run HOME="$home" -- status
[[ $out == off* ]] || fail "old name, status after off says \"$out\""

echo "-- --help"
run HOME="$home" -- --help
[ $rc -eq 0 ] && [[ $out == "Usage: sorvane-autostart on|off|status"* ]] ||
    fail "--help: exit code $rc, \"$out\""

echo "-- through a link in the user's own bin folder"
mkdir -p "$home/bin"
ln -s "$tool" "$home/bin/sorvane-autostart"
rm -rf "$home/.config"
out=$(env -i PATH="$PATH" HOME="$home" "$home/bin/sorvane-autostart" on 2>&1)
[ -f "$home/.config/autostart/$name" ] || fail "through a link: $out"

echo "-- failures"
# a file where the autostart folder belongs (fails for root too)
rm -rf "$home/.config"
mkdir -p "$home/.config"
echo "not a folder" >"$home/.config/autostart"
run HOME="$home" -- on
[ $rc -eq 1 ] && [[ $err == *"$home/.config/autostart"* ]] ||
    fail "a file in the way: exit code $rc, \"$err\""
[ "$(cat "$home/.config/autostart")" = "not a folder" ] || fail "a file in the way was changed"
# a folder where the entry belongs
rm -rf "$home/.config"
mkdir -p "$home/.config/autostart/$name"
run HOME="$home" -- on
[ $rc -eq 1 ] || fail "a folder in place of the entry, on: exit code $rc"
run HOME="$home" -- off
[ $rc -eq 1 ] && [ -d "$home/.config/autostart/$name" ] ||
    fail "a folder in place of the entry, off: exit code $rc"
# no menu entry beside the script
mkdir -p "$work/bare"
install -m 755 "$script" "$work/bare/sorvane-autostart"
out=$(env -i PATH="$PATH" HOME="$home" "$work/bare/sorvane-autostart" on 2>&1)
rc=$?
[ $rc -eq 1 ] && [[ $out == *reinstall* ]] || fail "no menu entry: exit code $rc, \"$out\""
# nowhere to put it
run -- on
[ $rc -eq 1 ] && [[ $err == *HOME* ]] || fail "no HOME: exit code $rc, \"$err\""
# wrong use
for args in "" "enable" "on off"; do
    # shellcheck disable=SC2086 # the words are the arguments
    run HOME="$home" -- $args
    [ $rc -eq 2 ] && [[ $err == usage:* ]] || fail "arguments \"$args\": exit code $rc, \"$err\""
done

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "sorvane-autostart: all checks passed"
