#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layout check passes on the source tree, and fails on small trees that break each rule.
set -euo pipefail
check=$1
source_root=$2

"$check" "$source_root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each case: a tree of small files, and what the failure says. An entry adds one line to a
# file: "path: included/path.h" an #include "...", "path: <header>" an #include <...>, and
# "path:: text" the text as it stands.
expect_failure() {
    local name=$1 says=$2
    shift 2
    local tree="$work/$name"
    mkdir -p "$tree"
    for entry in "$@"; do
        local file=${entry%%:*} line=${entry#*:}
        case $line in
            ": "*) line=${line#: } ;;
            " <"*) line="#include ${line# }" ;;
            *) line="#include \"${line# }\"" ;;
        esac
        mkdir -p "$tree/$(dirname "$file")"
        echo "$line" >>"$tree/$file"
    done
    local output
    if output=$("$check" "$tree" 2>&1); then
        echo "FAIL: $name: the check passed" >&2
        exit 1
    fi
    if [[ $output != *"$says"* ]]; then
        echo "FAIL: $name: expected '$says' in: $output" >&2
        exit 1
    fi
    echo "ok: $name"
}

expect_failure circle "in a circle" \
    "device/reader.h: hotkeys/bindings.h" "hotkeys/bindings.h: device/reports.h"
expect_failure leaf-knows-the-form "only the form and app may include the form" \
    "device/reader.cpp: form/main.h"
expect_failure form-reaches-up-to-app "only app may include app" \
    "form/main.h: app/command_line.h"
expect_failure leaf-knows-the-keys-service "only keys may include keys" \
    "hotkeys/bindings.h: keys/key_combos.h"
expect_failure keys-service-reaches-the-form "only the form and app may include the form" \
    "keys/key_combos.cpp: form/main.h"
expect_failure keys-service-reaches-app "only app may include app" \
    "keys/hotkey_digits.cpp: app/run_command.h"
expect_failure keys-platform-reaches-another-part "platform code of keys includes device/linux" \
    "keys/linux/keys_service.cpp: device/linux/hidraw_access.h"
expect_failure base-reaches-up "base is the bottom folder" \
    "base/platform_services.h: device/hid_access.h"
expect_failure core-includes-platform "core code includes platform code" \
    "ui/view.h: ui/linux/qt_view.h"
expect_failure platform-reaches-another-part "platform code of ui includes form" \
    "ui/linux/qt_view.cpp: form/main.h"

expect_failure platform-code-reaches-other-platform-base "platform code of device includes base/linux" \
    "device/windows/narrow_text.cpp: base/linux/utf.h"

# The core includes only the standard library in angle brackets; a platform's base code is
# still open to its own platform.
for header in windows.h setupapi.h unistd.h fcntl.h sys/ioctl.h linux/hidraw.h QString \
              QtCore/QTimer X11/Xlib.h xcb/xcb.h; do
    expect_failure "core-includes-${header//\//-}" "core code includes <$header>" \
        "device/narrow_text.cpp: <$header>" "device/narrow_text.cpp: <string>"
done
for macro in _WIN32 __linux__ Q_OS_WIN __GNUC__; do
    expect_failure "core-tests-$macro" "platform or compiler macro $macro" \
        "hotkeys/ini_file.h:: #ifdef $macro" "hotkeys/ini_file.h:: #endif"
done
expect_failure core-uses-__attribute__ "platform or compiler macro __attribute__" \
    "form/main.h:: void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));"
expect_failure macro-in-a-condition "platform or compiler macro _WIN32" \
    "ui/log_format.cpp:: #if defined(_WIN32) && !defined(__clang__)"

# Platform code stays free to use them, and the core's own [[gnu::format]] form passes.
tree="$work/platform-code-may"
mkdir -p "$tree/device/windows" "$tree/device/linux" "$tree/form"
printf '#include <windows.h>\n#include "base/windows/wide_text.h"\n#ifdef _WIN64\n#endif\n' \
    >"$tree/device/windows/narrow_text.cpp"
printf '#include <unistd.h>\n#include <sys/ioctl.h>\n#include "base/utf_text.h"\n' \
    >"$tree/device/linux/narrow_text.cpp"
printf '#include <cstdint>\n[[gnu::format(printf, 2, 3)]] void Log(const char* format, ...);\n' \
    >"$tree/form/main.h"
"$check" "$tree" >/dev/null
echo "ok: platform-code-may"
