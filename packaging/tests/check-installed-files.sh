#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks an installed Sorvane: every file where the system looks for it, whole and with the
# right mode, and nothing else installed.
#
#   check-installed-files.sh ROOT PREFIX RULES_DIR [LIST]
#
# ROOT is / for a real installation, or the DESTDIR of a staged one. PREFIX and RULES_DIR are
# absolute, as the installed system sees them. The installed files are all those under ROOT,
# or, when LIST is given, those it names (one absolute path a line, as from dpkg -L).
set -euo pipefail

[ $# -eq 3 ] || [ $# -eq 4 ] || {
    echo "usage: $0 ROOT PREFIX RULES_DIR [LIST]" >&2
    exit 2
}
root=${1%/} prefix=$2 rules_dir=$3 list=${4:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
icon_sizes=(16 22 24 32 48 64 128 256)
# The reverse-DNS id that names the menu entry and the software centres' metadata.
app_id=org.sorvane.Sorvane

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# path (as installed) and mode of everything that must be installed
declare -A expected=(
    ["$prefix/bin/sorvane"]=755
    ["$prefix/bin/sorvane-autostart"]=755
    ["$prefix/share/applications/$app_id.desktop"]=644
    ["$prefix/share/metainfo/$app_id.metainfo.xml"]=644
    ["$prefix/share/man/man1/sorvane.1.gz"]=644
    ["$prefix/share/man/man1/sorvane-autostart.1.gz"]=644
    ["$prefix/sbin/sorvane-keys"]=755
    ["$prefix/share/man/man8/sorvane-keys.8.gz"]=644
    ["$prefix/lib/systemd/system/sorvane-keys.service"]=644
    ["$prefix/lib/sysusers.d/sorvane-keys.conf"]=644
    ["$prefix/share/doc/sorvane/copyright"]=644
    ["$prefix/share/doc/sorvane/changelog.gz"]=644
    ["$prefix/share/doc/sorvane/README.md"]=644
    ["$prefix/share/icons/hicolor/scalable/apps/sorvane.svg"]=644
    ["$rules_dir/70-sorvane.rules"]=644
)
for size in "${icon_sizes[@]}"; do
    expected["$prefix/share/icons/hicolor/${size}x${size}/apps/sorvane.png"]=644
done

# What is installed, compared with what should be.
if [ -n "$list" ]; then
    installed=$(sort -u "$list")
else
    installed=$(cd "$root/" && find . -type f -o -type l | sed 's|^\.||' | sort)
fi
wanted=$(printf '%s\n' "${!expected[@]}" | sort)
if [ "$installed" != "$wanted" ]; then
    fail "the installed files differ from the expected ones (< expected, > installed):"
    diff <(echo "$wanted") <(echo "$installed") | grep '^[<>]' >&2 || true
fi

for path in "${!expected[@]}"; do
    file=$root$path
    if [ ! -f "$file" ]; then
        fail "$path is missing"
        continue
    fi
    mode=$(stat -c %a "$file")
    [ "$mode" = "${expected[$path]}" ] || fail "$path has mode $mode, not ${expected[$path]}"
done

# The files copied as they are.
same() { [ ! -f "$root$2" ] || cmp -s "$1" "$root$2" || fail "$2 differs from $1"; }
same "$source_dir/sorvane.svg" "$prefix/share/icons/hicolor/scalable/apps/sorvane.svg"
same "$source_dir/$app_id.desktop" "$prefix/share/applications/$app_id.desktop"
same "$source_dir/debian/copyright" "$prefix/share/doc/sorvane/copyright"
same "$source_dir/../README.md" "$prefix/share/doc/sorvane/README.md"

# The compressed files hold their source (the manual pages with the version filled in), and
# are compressed with gzip -n: no name and no time in the header, so that two builds of the
# same source give the same package.
version=$(sed -n 's/^project(sorvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/../CMakeLists.txt")
gzipped() {
    local source=$1 path=$2 file=$root$2
    [ -f "$file" ] || return 0
    [ "$(od -An -tx1 -j3 -N5 "$file" | tr -d ' \n')" = 0000000000 ] ||
        fail "$path carries a name or a time: not compressed with gzip -n"
    sed "s/@PROJECT_VERSION@/$version/g" "$source" | cmp -s - <(gzip -dc "$file") ||
        fail "$path does not hold $source"
}
gzipped "$source_dir/man/sorvane.1.in" "$prefix/share/man/man1/sorvane.1.gz"
gzipped "$source_dir/man/sorvane-autostart.1.in" "$prefix/share/man/man1/sorvane-autostart.1.gz"
gzipped "$source_dir/debian/changelog" "$prefix/share/doc/sorvane/changelog.gz"
gzipped "$source_dir/man/sorvane-keys.8.in" "$prefix/share/man/man8/sorvane-keys.8.gz"
same "$source_dir/70-sorvane.rules" "$rules_dir/70-sorvane.rules"
same "$source_dir/sorvane-autostart" "$prefix/bin/sorvane-autostart"
same "$source_dir/sorvane-keys.sysusers" "$prefix/lib/sysusers.d/sorvane-keys.conf"

# Each PNG is a PNG of its size: the signature, then width and height from the IHDR chunk.
for size in "${icon_sizes[@]}"; do
    path=$prefix/share/icons/hicolor/${size}x${size}/apps/sorvane.png
    [ -f "$root$path" ] || continue
    read -r -a bytes <<<"$(od -An -tu1 -N24 "$root$path" | tr "\n" " ")"
    if [ "${bytes[*]:0:8}" != "137 80 78 71 13 10 26 10" ]; then
        fail "$path is not a PNG file"
        continue
    fi
    width=$(((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]))
    height=$(((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]))
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "$path is ${width}x$height pixels, not ${size}x$size"
    fi
done

# The menu entry starts the installed program and shows the installed icon, and the desktop's
# own checker accepts it.
desktop=$root$prefix/share/applications/$app_id.desktop
if [ -f "$desktop" ]; then
    # The entry's own Exec comes first; its actions have theirs further down.
    exec_name=$(sed -n '/^Exec=/{s/^Exec=\([^ ]*\).*/\1/p;q}' "$desktop")
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$root$prefix/bin/$exec_name" ] || fail "the menu entry starts \"$exec_name\", which is not installed"
    [ -f "$root$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ] ||
        fail "the menu entry shows the icon \"$icon_name\", which is not installed"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
    elif [ "${CI:-}" = true ]; then
        fail "desktop-file-validate is missing (package desktop-file-utils): required in CI"
    else
        echo "note: desktop-file-validate not found (package desktop-file-utils): not run"
    fi
fi

# The software centres' metadata is valid and names the installed menu entry.
metainfo=$root$prefix/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --pedantic --no-net "$metainfo" ||
            fail "appstreamcli rejects the metainfo"
    elif [ "${CI:-}" = true ]; then
        fail "appstreamcli is missing (package appstream): required in CI"
    else
        echo "note: appstreamcli not found (package appstream): the metainfo is not validated"
    fi
fi

# Starting Sorvane at login is each user's choice, never the machine's.
if compgen -G "$root/etc/xdg/autostart/sorvane*" >/dev/null; then
    fail "Sorvane is in /etc/xdg/autostart: it would start for every user"
fi

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed for the installation under ${root:-/}" >&2
    exit 1
fi
echo "all installed files checked under ${root:-/}"
