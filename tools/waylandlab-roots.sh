#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Wayland lab's desktop roots that are missing (each once; they are kept under
# ${WAYLANDLAB_STATE:-~/.cache/waylandlab}). A fresh root takes minutes, most of it downloads:
# tools/test-all.sh runs this in the background while Sorvane builds.
#   waylandlab-roots.sh <lab> kde|gnome...
#   waylandlab-roots.sh --ready kde|gnome    exit 0 when that root is finished and idle
set -euo pipefail

# Finished: the portal backend and the tray host are installed and configured, and no
# package manager runs in the root (a root still being built must not be started, nor its
# processes stopped by a test).
ready() {
    local root=${WAYLANDLAB_STATE:-$HOME/.cache/waylandlab}/trixie-$1 package
    for package in "xdg-desktop-portal-$1" "$([ "$1" = kde ] && echo plasma-workspace ||
        echo gnome-shell-extension-appindicator)"; do
        dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' "$package" 2>/dev/null |
            grep -q "install ok installed" || return 1
    done
    flock -n "$root/var/lib/dpkg/lock-frontend" true
}

if [ "$1" = --ready ]; then
    ready "$2"
    exit
fi
lab=$1
shift
for desktop in "$@"; do
    root=${WAYLANDLAB_STATE:-$HOME/.cache/waylandlab}/trixie-$desktop
    if ready "$desktop"; then
        echo "$desktop root: cached at $root"
        continue
    fi
    begin=$(date +%s)
    "$lab/build-root.sh" "$desktop" "$root"
    echo "$desktop root: built in $(($(date +%s) - begin)) s"
done
