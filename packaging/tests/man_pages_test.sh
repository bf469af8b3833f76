#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages render without a warning at 80 columns, and say what --help says: every
# option and command that --help names is in the page, and the page names no option that
# --help does not know.
#
#   man_pages_test.sh MAN_PAGE PROGRAM [MAN_PAGE PROGRAM ...]
set -uo pipefail

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d /tmp/sorvane-man-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The options (-x, --word) and the bare words of the usage lines (commands and their values).
options() { grep -oE '(^|[][ |,(])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u; }
# The usage lines are those that start with the program's name; what follows two spaces is
# their explanation.
usage_words() {
    sed -n '/^Usage:/,/^$/p' | sed -E 's/^ *(Usage:)? *//' | grep -E "^$1( |$)" |
        sed -E 's/  +.*//' | grep -oE '(^|[ |[])[a-z][a-z0-9-]*' | grep -oE '[a-z][a-z0-9-]*' | sort -u
}

while [ $# -ge 2 ]; do
    page=$1 program=$2
    shift 2
    name=$(basename "$page")
    MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/warnings"
    [ -s "$work/page" ] || fail "$name: man shows nothing"
    [ ! -s "$work/warnings" ] || fail "$name: man warns: $(cat "$work/warnings")"
    # Lines in the page are at most 80 columns wide.
    wide=$(awk 'length > 80' "$work/page")
    [ -z "$wide" ] || fail "$name: lines wider than 80 columns: $wide"

    "$program" --help >"$work/help" 2>&1 || fail "$name: $program --help failed"
    for word in $(options <"$work/help") $(usage_words "$(basename "$program")" <"$work/help"); do
        grep -qw -- "$word" "$work/page" || fail "$name: --help names \"$word\", the page does not"
    done
    for word in $(options <"$work/page"); do
        grep -qw -- "$word" "$work/help" || fail "$name: the page names \"$word\", --help does not"
    done
done

[ $failures -eq 0 ] || exit 1
echo "the manual pages render cleanly and name what --help names"
