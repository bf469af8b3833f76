#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch root, as `cmake --install` does on a machine, and checks
# that every file lands where the system looks for it, and nothing else.
#
#   install_tree_test.sh BUILD_DIR PREFIX RULES_DIR
set -euo pipefail
build=$1 prefix=$2 rules_dir=$3

work=$(mktemp -d /tmp/sorvane-install-tree-XXXXXX)
trap 'rm -rf "$work"' EXIT

if ! DESTDIR=$work/root cmake --install "$build" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi
"$(dirname "$0")/check-installed-files.sh" "$work/root" "$prefix" "$rules_dir"
