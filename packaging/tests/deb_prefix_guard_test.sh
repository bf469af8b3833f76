#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program knows it is installed by the folder it was built for, so a Debian package (which
# installs under /usr) made from a build for another prefix would hold a program that keeps
# its settings in the wrong place. cpack must refuse such a build, and say how to do it right.
#
#   deb_prefix_guard_test.sh BUILD_DIR PREFIX
set -uo pipefail
build=$1 prefix=$2

if [ "$prefix" = /usr ]; then
    echo "this build is for /usr, so there is nothing to refuse; the package built from it is"
    echo "checked by .ci/install-check.sh"
    exit 77
fi
work=$(mktemp -d /tmp/sorvane-deb-guard-XXXXXX)
trap 'rm -rf "$work"' EXIT

out=$(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" 2>&1)
rc=$?
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
[ $rc -ne 0 ] || fail "cpack made a package from a build for $prefix"
[[ $out == *"$prefix"* && $out == *"-DCMAKE_INSTALL_PREFIX=/usr"* ]] ||
    fail "cpack's message does not say what is wrong and what to do: $out"
! compgen -G "$work/*.deb" >/dev/null || fail "a .deb file was left behind"
[ $failures -eq 0 ] || exit 1
echo "cpack refuses a build for $prefix: $(grep -m1 -o 'This build.*' <<<"$out")"
