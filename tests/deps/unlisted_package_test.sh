#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The dependency check must fail on this machine, where every package is installed, as soon as
# a package that the build or the tests use is missing from a list in tools/deps.sh, and say
# which package, who needs it and what to add. Each case runs the check against a copy of
# deps.sh with one package taken out of one list (or moved to another).
#
#   unlisted_package_test.sh CHECK DEPS_SH BUILD_DIR
set -uo pipefail
check=$1 deps=$2 build=$3

work=$(mktemp -d /tmp/sorvane-deps-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# edit LIST PACKAGE [TO_LIST]: a copy of deps.sh without PACKAGE in the array LIST (and with it
# added to TO_LIST, when given).
edit() {
    awk -v list="$1" -v package="$2" -v to="${3:-}" '
        $0 ~ "^" list "=\\(" { inside = 1 }
        inside && $1 !~ /^#/ {
            line = ""
            for (i = 1; i <= NF; i++) {
                if ($i == package) removed = 1
                else line = line " " $i
            }
            closing = /\)/
            $0 = "   " line
            if (closing) inside = 0
        }
        { print }
        to != "" && $0 ~ "^" to "=\\(" { print "    " package }
        END { exit removed ? 0 : 3 }
    ' "$deps" >"$work/deps.sh" || {
        fail "$2 is not in $1 in $deps: this case tests nothing"
        return 1
    }
}

# What is taken out | from which list | moved to | what the message must name (extended regex)
cases=(
    "xdotool|test_packages||tests/.*: (runs|starts) /usr/bin/xdotool"
    "trayer|package_check_packages||.ci/install-check.sh: runs /usr/bin/trayer"
    "libxcb-xtest0-dev|test_packages||tests/.*: includes /usr/include/xcb/xtest.h"
    "busybox-static|test_packages||/bin/busybox"
    "rpm|package_check_packages||CPack's RPM generator: uses /usr/bin/rpmbuild"
    "qt6-svg-dev|build_packages|test_packages|deps.sh build. does not install it"
)
for case in "${cases[@]}"; do
    IFS='|' read -r package list to expected <<<"$case"
    echo "-- $package left out of $list${to:+, listed in $to instead}"
    if [ "$package" = rpm ] && [ ! -x /usr/bin/rpmbuild ]; then
        # The package check installs it; a test run before that has not.
        echo "   (rpm is not installed yet: skipped)"
        continue
    fi
    edit "$list" "$package" "$to" || continue
    out=$("$check" "$build" --deps "$work/deps.sh" 2>&1)
    rc=$?
    if [ $rc -ne 1 ]; then
        fail "the check ended with exit code $rc, not 1: $out"
        continue
    fi
    section=$(awk -v p="package $package " 'index($0, p) { on = 1 } on && /->/ { print; exit } on' <<<"$out")
    [[ -n $section ]] || { fail "the message does not name $package: $out"; continue; }
    [[ $section =~ $expected ]] || fail "the message about $package does not say /$expected/: $section"
    [[ $section == *"-> add $package to $list in tools/deps.sh"* ]] ||
        fail "the message does not say to add $package to $list: $section"
    echo "$section"
done

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the check names every package left out"
