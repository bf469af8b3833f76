#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks how the source folders depend on each other, from their #include lines:
# - the core folders (app, device, hotkeys, ui, form) include no platform code, and their
#   dependencies form no circle;
# - nothing but the form itself and the programs' entry points (*/<platform>/main.cpp)
#   includes the form: every other folder is a leaf that knows nothing of it;
# - platform code (<part>/linux, <part>/windows) includes only its own part, apart from the
#   entry points, which wire everything together.
# Usage: check-layout.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

core_parts=(app device hotkeys ui form)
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
            if [ "$folder" = form ] && [ "$part" != form ]; then
                problems+=("$file: only the form and the entry points may include the form")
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
                    "$part" | "$part/$platform" | "$part/$platform"/*) ;;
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
