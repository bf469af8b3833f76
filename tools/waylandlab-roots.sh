#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Wayland lab's desktop roots that are missing (each once; they are kept under
# ${WAYLANDLAB_STATE:-~/.cache/waylandlab}). A fresh root takes minutes, most of it downloads:
# tools/test-all.sh runs this in the background while Sorvane builds.
#   waylandlab-roots.sh <lab> kde|gnome...
set -euo pipefail
lab=$1
shift
for desktop in "$@"; do
    root=${WAYLANDLAB_STATE:-$HOME/.cache/waylandlab}/trixie-$desktop
    if [ -e "$root/usr/share/doc/xdg-desktop-portal-$desktop" ]; then
        echo "$desktop root: cached at $root"
        continue
    fi
    begin=$(date +%s)
    "$lab/build-root.sh" "$desktop" "$root"
    echo "$desktop root: built in $(($(date +%s) - begin)) s"
done
