#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without dpkg-shlibdeps, CPack's Debian generator writes a package whose Depends lacks the
# libraries the program needs. cpack must stop instead, and say what to install.
#
#   deb_tools_guard_test.sh BUILD_DIR
set -uo pipefail
build=$1

work=$(mktemp -d /tmp/sorvane-deb-tools-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A PATH with file on it but not dpkg-shlibdeps; cpack itself is started by its full path.
mkdir "$work/bin"
if file=$(command -v file); then ln -s "$file" "$work/bin/file"; fi
cpack=$(command -v cpack)
out=$(cd "$work" && env PATH="$work/bin" "$cpack" -G DEB --config "$build/CPackConfig.cmake" \
    -B "$work/out" 2>&1)
rc=$?
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
[ $rc -ne 0 ] || fail "cpack made a package without dpkg-shlibdeps"
[[ $out == *"dpkg-shlibdeps is missing"* && $out == *"tools/deps.sh package"* ]] ||
    fail "cpack's message does not say what is missing and what to do: $out"
! compgen -G "$work/out/*.deb" >/dev/null || fail "a .deb file was left behind"
[ $failures -eq 0 ] || exit 1
echo "cpack stops without dpkg-shlibdeps: $(grep -m1 -o 'dpkg-shlibdeps is missing.*' <<<"$out")"
