#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layout check passes on the source tree, and fails on small trees that break each rule.
set -euo pipefail
check=$1
source_root=$2

"$check" "$source_root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each case: a tree of one-line files ("path: included path"), and what the failure says.
expect_failure() {
    local name=$1 says=$2
    shift 2
    local tree="$work/$name"
    mkdir -p "$tree"
    for entry in "$@"; do
        local file=${entry%%:*} include=${entry#*: }
        mkdir -p "$tree/$(dirname "$file")"
        echo "#include \"$include\"" >>"$tree/$file"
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
expect_failure base-reaches-up "base is the bottom folder" \
    "base/platform_services.h: device/hid_access.h"
expect_failure core-includes-platform "core code includes platform code" \
    "ui/view.h: ui/linux/qt_view.h"
expect_failure platform-reaches-another-part "platform code of ui includes form" \
    "ui/linux/qt_view.cpp: form/main.h"
