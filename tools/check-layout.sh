#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks how the source folders depend on each other, from their #include lines:
# - the core folders (base, app, device, hotkeys, ui, form) include no platform code, and
#   their dependencies form no circle;
# - the core folders include nothing in angle brackets but the C++ standard library (no
#   <windows.h>, <unistd.h>, <sys/...>, Qt, X11 or xcb), and test no platform or compiler
#   macro (_WIN32, __linux__, Q_OS_*, __GNUC__, ...) nor use __attribute__: what differs
#   between the platforms is a plain function that <part>/linux and <part>/windows define;
# - base is the bottom: it includes nothing of the other folders;
# - app is the top: only app includes app, and nothing but app and the form itself includes
#   the form, so every other folder is a leaf that knows nothing of either;
# - keys (the keys service, a program of its own) is a top beside app: only keys includes
#   keys, and it includes neither app nor the form;
# - platform code (<part>/linux, <part>/windows) includes only its own part and base, apart
#   from the entry points (app/<platform>/main.cpp, keys/<platform>/main.cpp), which wire
#   everything together; platform
#   code may also include base's code of its own platform (base/<platform>).
# Usage: check-layout.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

core_parts=(base app device hotkeys ui form keys)
platforms=(linux windows)
problems=()
edges=""

# The project folders a file includes from, one per line ("device", "ui/linux", ...).
included_folders() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)\/[^/"]*".*/\1/p' "$1" | sort -u
}

# The headers of the C++ standard library (C++23 included), the only ones the core may
# include in angle brackets.
standard_headers=(algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
    cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
    condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring
    ctime cuchar cwchar cwctype deque exception execution expected filesystem flat_map flat_set
    format forward_list fstream functional future generator initializer_list iomanip ios iosfwd
    iostream istream iterator latch limits list locale map mdspan memory memory_resource mutex new
    numbers numeric optional ostream print queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span spanstream sstream stack stacktrace stdexcept
    stdfloat stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
    version)
declare -A is_standard_header
for header in "${standard_headers[@]}"; do
    is_standard_header[$header]=1
done

# The headers a file includes in angle brackets, one per line ("string", "sys/ioctl.h", ...).
angle_includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$1" | sort -u
}

# The platform and compiler macros a file names, one per line; __attribute__ too, the
# compiler's own spelling of what the standard [[...]] form says.
platform_macros() {
    grep -oE '(^|[^A-Za-z0-9_])(_WIN32|_WIN64|__linux__|__linux|__unix__|__unix|__APPLE__|__MINGW32__|__MINGW64__|__CYGWIN__|_MSC_VER|__GNUC__|__clang__|__attribute__|__declspec|Q_OS_[A-Za-z0-9_]+)($|[^A-Za-z0-9_])' "$1" |
        sed -E 's/^[^A-Za-z0-9_]//; s/[^A-Za-z0-9_]$//' | sort -u || true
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
            if [ "$folder" = keys ] && [ "$part" != keys ]; then
                problems+=("$file: only keys may include keys")
            fi
            [ "$folder" = "$part" ] || edges+="$part $folder"$'\n'
        done < <(included_folders "$file")
        while IFS= read -r header; do
            [ -n "$header" ] || continue
            [ -n "${is_standard_header[$header]:-}" ] ||
                problems+=("$file: core code includes <$header>, which is not the C++ standard library's")
        done < <(angle_includes "$file")
        while IFS= read -r macro; do
            [ -n "$macro" ] || continue
            problems+=("$file: core code names the platform or compiler macro $macro")
        done < <(platform_macros "$file")
    done < <(find "$part" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

    for platform in "${platforms[@]}"; do
        [ -d "$part/$platform" ] || continue
        while IFS= read -r file; do
            [ "$(basename "$file")" = main.cpp ] && { [ "$part" = app ] || [ "$part" = keys ]; } &&
                continue
            while IFS= read -r folder; do
                [ -n "$folder" ] || continue
                case $folder in
                    "$part" | "$part/$platform" | "$part/$platform"/* | base | "base/$platform") ;;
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
