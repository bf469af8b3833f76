#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks how the source folders depend on each other, from their #include lines:
# - the core folders (base, app, device, hotkeys, ui, form) include no platform code, and
#   their dependencies form no circle;
# - base is the bottom: it includes nothing of the other folders;
# - app is the top: only app includes app, and nothing but app and the form itself includes
#   the form, so every other folder is a leaf that knows nothing of either;
# - platform code (<part>/linux, <part>/windows) includes only its own part and base, apart
#   from the entry points (app/<platform>/main.cpp), which wire everything together.
# Usage: check-layout.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

core_parts=(base app device hotkeys ui form)
platforms=(linux windows)
problems=()
edges=""

# The project folders a file includes from, one per line ("device", "ui/linux", ...).
included_folders() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)\/[^/"]*".*/\1/p' "$1" | sort -u
}

is_platform_folder() {
    local folder=$1 platform
    for platform in "${platforms[@]}"; do
        [[ $folder == */"$platform" || $folder == */"$platform"/* ]] && return 0
    done
    return 1
}

for part in "${core_parts[@]}"; do
    [ -d "$part" ] || continue
    while IFS= read -r file; do
        while IFS= read -r folder; do
            [ -n "$folder" ] || continue
            if is_platform_folder "$folder"; then
                problems+=("$file: core code includes platform code ($folder)")
                continue
            fi
            if [ "$part" = base ] && [ "$folder" != base ]; then
                problems+=("$file: base is the bottom folder and may include only base ($folder)")
            fi
            if [ "$folder" = app ] && [ "$part" != app ]; then
                problems+=("$file: only app may include app")
            fi
            if [ "$folder" = form ] && [ "$part" != form ] && [ "$part" != app ]; then
                problems+=("$file: only the form and app may include the form")
            fi
            [ "$folder" = "$part" ] || edges+="$part $folder"$'\n'
        done < <(included_folders "$file")
    done < <(find "$part" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

    for platform in "${platforms[@]}"; do
        [ -d "$part/$platform" ] || continue
        while IFS= read -r file; do
            [ "$(basename "$file")" = main.cpp ] && [ "$part" = app ] && continue
            while IFS= read -r folder; do
                [ -n "$folder" ] || continue
                case $folder in
                    "$part" | "$part/$platform" | "$part/$platform"/* | base) ;;
                    *) problems+=("$file: platform code of $part includes $folder") ;;
                esac
            done < <(included_folders "$file")
        done < <(find "$part/$platform" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    done
done

# tsort prints the loop it finds on standard error and fails.
if [ -n "$edges" ] && ! loop=$(printf '%s' "$edges" | sort -u | tsort 2>&1 >/dev/null); then
    problems+=("the core folders depend on each other in a circle: $(echo "$loop" | tr '\n' ' ')")
fi

if [ ${#problems[@]} -gt 0 ]; then
    printf 'layout: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "layout: the folders depend on each other as they should:"
printf '%s' "$edges" | sort -u | sed 's/ / -> /; s/^/  /'
