#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Windows icons from our own artwork (packaging/sorvane.svg) and writes them to
# ui/windows/icons/, where they are kept in git: a cross build cannot run the Linux renderer.
#   sorvane-online.ico   full colour: the program's icon and the tray's "on line" image
#   sorvane-offline.ico  the same picture greyed: the tray's "off line" image
# Each holds 16, 20, 24, 32, 40, 48 and 256 pixels, so that the tray stays crisp at 100 % to
# 250 %. Run again after changing the SVG; needs the Linux build's sorvane_render_icon (Qt)
# and ImageMagick.
#   packaging/windows/make-icons.sh [path/to/sorvane_render_icon]
set -euo pipefail
cd "$(dirname "$0")/../.."
render=${1:-build-linux/packaging/sorvane_render_icon}
[ -x "$render" ] || { echo "make-icons: build sorvane_render_icon first (Linux build)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

online=()
offline=()
for size in 16 20 24 32 40 48 256; do
    QT_QPA_PLATFORM=offscreen "$render" packaging/sorvane.svg "$size" "$work/on-$size.png"
    # Greyed as the Linux tray greys it: each colour a quarter of the way to white from its
    # grey (64 + gray * 3 / 4, gray weighted 11:16:5), the opacity kept.
    convert "$work/on-$size.png" \
        -channel RGB -fx '(64 + floor(floor((r*255*11 + g*255*16 + b*255*5) / 32) * 3 / 4)) / 255' \
        +channel "PNG32:$work/off-$size.png"
    online+=("$work/on-$size.png")
    offline+=("$work/off-$size.png")
done
convert "${online[@]}" ui/windows/icons/sorvane-online.ico
convert "${offline[@]}" ui/windows/icons/sorvane-offline.ico
identify ui/windows/icons/sorvane-online.ico ui/windows/icons/sorvane-offline.ico
