#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The keys service's unit as installed: systemd-analyze verify accepts it, and
# systemd-analyze security rates its exposure no worse than the score it was released with.
#
#   keys_unit_test.sh BUILD_DIR MAX_EXPOSURE
#
# MAX_EXPOSURE is systemd's score times ten (0.6 is 6). Without systemd-analyze this is a
# skip (exit 77), except in CI, where it is a failure.
set -uo pipefail
build=$1 max=$2

if ! command -v systemd-analyze >/dev/null; then
    [ "${CI:-}" = true ] && { echo "systemd-analyze is missing (package systemd): required in CI" >&2; exit 1; }
    echo "systemd-analyze not found (package systemd): skipping"
    exit 77
fi
work=$(mktemp -d /tmp/sorvane-keys-unit-XXXXXX)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/root cmake --install "$build" >/dev/null || { echo "FAIL: cmake --install failed" >&2; exit 1; }
units=("$work"/root/*/lib/systemd/system/sorvane-keys.service "$work"/root/*/*/lib/systemd/system/sorvane-keys.service)
unit=
for candidate in "${units[@]}"; do
    [ -f "$candidate" ] && unit=$candidate
done
[ -n "$unit" ] || { echo "FAIL: the unit was not installed" >&2; exit 1; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Verified where it stands, with its program and manual page from the staged tree: the unit
# is copied with its ExecStart pointing into that tree, and man looks there too.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -x "$work/root$exec_start" ] || fail "ExecStart $exec_start is not installed"
mkdir "$work/check"
sed "s|^ExecStart=|ExecStart=$work/root|" "$unit" >"$work/check/sorvane-keys.service"
man_dir=$(dirname "$(find "$work/root" -path '*/man8/sorvane-keys.8.gz')")
(cd "$work/check" && MANPATH=$(dirname "$man_dir") systemd-analyze verify ./sorvane-keys.service) \
    >"$work/verify" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify")"
[ ! -s "$work/verify" ] || fail "systemd-analyze verify warns: $(cat "$work/verify")"

# Off by default: nothing in the package turns it on.
grep -q '^WantedBy=' "$unit" || fail "the unit cannot be enabled: no WantedBy"
if find "$work/root" -path '*wants*' -name 'sorvane-keys.service' | grep -q .; then
    fail "the package enables the service"
fi

systemd-analyze security --offline=yes --threshold="$max" "$unit" >"$work/security" 2>&1
status=$?
score=$(sed -n 's/.*Overall exposure level for sorvane-keys.service: \([0-9.]*\).*/\1/p' "$work/security")
echo "exposure: ${score:-unknown} (allowed: at most $max tenths)"
[ $status -eq 0 ] || fail "the exposure ${score:-?} is above $max tenths:
$(grep '✗' "$work/security")"

[ $failures -eq 0 ] || exit 1
echo "the keys service's unit verifies, is off by default, and its exposure is ${score}"
