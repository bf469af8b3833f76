#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes Sorvane's source tarball and, from it, the Debian package and the RPM; checks them
# (lintian, the software centres' metadata, the same files in both), installs the .deb with
# apt as a user would, checks every file, starts the installed program on its own X server,
# then removes and purges the package and checks that its files are gone. Runs as root, on a machine where sorvane is not installed;
# installs what it needs first (tools/deps.sh package).
#
#   .ci/install-check.sh [BUILD_DIR]     (default: build-install in the repository)
#
# BUILD_DIR holds the tarball (tarball/), its unpacked source (source/) and, built from that,
# a Release build for the prefix /usr, the package's own, without the tests (release/).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-install}")
check_files=$repo/packaging/tests/check-installed-files.sh

step() { printf '\n=== install-check: %s\n' "$*"; }
fail() {
    echo "install-check: FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and removes a package"
if dpkg-query -W -f='${Status}' sorvane 2>/dev/null | grep -q "install ok installed"; then
    fail "sorvane is already installed here; remove it first (apt-get purge sorvane), as this check ends by removing it"
fi
step "install what building and checking the package needs"
"$repo/tools/deps.sh" package || fail "tools/deps.sh package could not install what this check needs"

work=$(mktemp -d /tmp/sorvane-install-check-XXXXXX)
installed_by_us=0
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ $installed_by_us = 1 ] && dpkg-query -W sorvane >/dev/null 2>&1; then
        echo "install-check: purging the package it installed" >&2
        apt-get purge -y -q sorvane >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The package is made from the source tarball, as a distribution would make it: that checks
# that the tarball holds all the build needs, outside a git checkout.
step "make the source tarball and unpack it in $build/source"
cmake -S "$repo" -B "$build/tarball" -G Ninja -DBUILD_TESTING=OFF >/dev/null ||
    fail "cmake could not configure $build/tarball"
rm -f "$build"/tarball/sorvane-*.tar.gz
cmake --build "$build/tarball" --target package_source || fail "package_source failed"
tarballs=("$build"/tarball/sorvane-*.tar.gz)
[ ${#tarballs[@]} -eq 1 ] && [ -f "${tarballs[0]}" ] || fail "package_source made no single tarball"
rm -rf "$build/source"
mkdir -p "$build/source"
tar -xzf "${tarballs[0]}" -C "$build/source" --strip-components=1 ||
    fail "cannot unpack the tarball"
source=$build/source
[ ! -e "$source/.git" ] || fail "the source tarball holds git's files"

step "configure and build a Release for /usr in $build/release, without the tests"
cmake -S "$source" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF || fail "cmake could not configure the build"
cmake --build "$build/release" -j "$(nproc)" || fail "the build failed"
if ninja -C "$build/release" -t targets all | grep -Eq '^(tests|fuzz|bench)/|_tests?:'; then
    fail "BUILD_TESTING=OFF still builds tests, fuzz targets or benchmarks"
fi
if grep -q '^GTest_DIR\|^GTEST_' "$build/release/CMakeCache.txt"; then
    fail "BUILD_TESTING=OFF still looks for GoogleTest"
fi

step "make the packages"
rm -f "$build"/release/sorvane[_-]*.deb "$build"/release/sorvane-*.rpm
(cd "$build/release" && cpack -G DEB) || fail "cpack could not make the package"
debs=("$build"/release/sorvane_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single sorvane_*.deb in $build/release"
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "sorvane_${version}_${arch}.deb" ] ||
    fail "the package is named $(basename "$deb"), not sorvane_${version}_${arch}.deb"
project_version=$(sed -n 's/^project(sorvane VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[ "$version" = "$project_version" ] ||
    fail "the package's version \"$version\" is not the project's \"$project_version\""
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sorvane ] || fail "the package is called $(field Package)"
[ "$(field Maintainer)" = "Sorvane developers <sorvane@example.invalid>" ] ||
    fail "the maintainer is $(field Maintainer)"
[ "$(field Section)" = utils ] || fail "the section is $(field Section), not utils"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 4 ] || fail "the package has no extended description"
wide=$(awk 'length > 80' <<<"$description")
[ -z "$wide" ] || fail "description lines wider than 80 columns: $wide"
depends=$(field Depends)
# The artwork is drawn from PNGs built into the program, so QtSvg is needed at build time only.
for needed in qt6-qpa-plugins libqt6widgets6 libxcb1 libc6; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed: $depends"
done
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
for script in postinst postrm; do
    mode=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - "./$script" 2>/dev/null | awk '{print $1}')
    [ "$mode" = "-rwxr-xr-x" ] || fail "the package's $script is missing or not executable ($mode)"
done

step "lintian"
# Any error or warning fails; what lintian merely mentions (info, pedantic) is shown.
lintian --fail-on error,warning --display-level '>=info' "$deb" ||
    fail "lintian reports errors or warnings for $(basename "$deb")"

step "the software centres' metadata"
mkdir -p "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
metainfo=$work/tree/usr/share/metainfo/org.sorvane.Sorvane.metainfo.xml
# No network: the screenshots' address is a placeholder until the project is published.
appstreamcli validate --pedantic --no-net --explain "$metainfo" ||
    fail "appstreamcli rejects the metainfo"
appstreamcli compose --no-net --origin sorvane --result-root="$work/compose" "$work/tree" ||
    fail "appstreamcli compose failed on the package's files"
catalogue=$(find "$work/compose" -name 'sorvane.xml*' | head -1)
[ -n "$catalogue" ] || fail "appstreamcli compose wrote no catalogue"
zgrep -q '<id>org.sorvane.Sorvane</id>' "$catalogue" ||
    fail "the catalogue has no entry for org.sorvane.Sorvane: $(zcat -f "$catalogue")"
zgrep -q 'usb:v2101p1407d\*' "$catalogue" || fail "the catalogue entry lacks the switch's modalias"

step "the RPM holds the same files"
(cd "$build/release" && cpack -G RPM) || fail "cpack could not make the RPM"
rpms=("$build"/release/sorvane-*.rpm)
[ ${#rpms[@]} -eq 1 ] && [ -f "${rpms[0]}" ] || fail "cpack made no single sorvane-*.rpm"
rpm=${rpms[0]}
rpm -qip "$rpm"
diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort) \
    <(rpm -qlp --noghost "$rpm" 2>/dev/null | while IFS= read -r path; do
        [ -d "$work/tree$path" ] || echo "$path"
    done | sort) || fail "the RPM's files (>) differ from the .deb's (<)"
rpm -qp --requires "$rpm" 2>/dev/null | grep -q 'libQt6Widgets.so.6' ||
    fail "the RPM does not require Qt's libraries: $(rpm -qp --requires "$rpm" 2>&1)"
if command -v rpmlint >/dev/null; then
    rpmlint -c "$repo/packaging/rpmlint.toml" "$rpm" ||
        fail "rpmlint reports errors for $(basename "$rpm")"
fi

step "install it with apt"
installed_by_us=1
if ! apt-get install -y -q "$deb"; then
    echo "install-check: updating apt's package lists, then trying again"
    apt-get update -q || fail "apt-get update failed"
    apt-get install -y -q "$deb" || fail "apt could not install $deb"
fi
dpkg-query -W -f='${Status}' sorvane | grep -q "install ok installed" ||
    fail "the package is not installed after apt-get install"

step "check the installed files"
dpkg -L sorvane | while IFS= read -r path; do [ -d "$path" ] || echo "$path"; done >"$work/listed"
"$check_files" / /usr /usr/lib/udev/rules.d "$work/listed" || fail "the installed files are wrong"
for page in sorvane sorvane-autostart; do
    warnings=$(MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page.1: $warnings"
done

step "start the installed program on its own X server"
home=$work/home
mkdir -p "$home" && mkdir -m 700 "$work/run"
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(cat "$work/display")
# A tray host, so that the program's icon has somewhere to show.
DISPLAY=$display trayer --edge top --align right --widthtype request --height 32 \
    --SetDockType false --transparent false >/dev/null 2>&1 &
pids+=("$!")
# A session of its own: a private home, runtime folder and display, and the tray over XEmbed
# only (no session bus).
as_user=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config"
    XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    DISPLAY="$display")
# A plain command, so that $! is the program itself and not a shell around it.
"${as_user[@]}" /usr/bin/sorvane >"$work/sorvane.out" 2>"$work/sorvane.err" &
sorvane=$!
pids+=("$sorvane")
# Fails, showing what the program printed.
fail_run() {
    echo "--- what sorvane printed:" >&2
    cat "$work/sorvane.out" "$work/sorvane.err" >&2
    fail "$@"
}
running() { kill -0 "$sorvane" 2>/dev/null; }
sleep 3
running || fail_run "the installed sorvane ended within 3 seconds of its start"
icon=""
for _ in $(seq 100); do
    icon=$("${as_user[@]}" xdotool search --onlyvisible --class sorvane 2>/dev/null | head -1)
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || fail_run "the installed sorvane's icon did not appear in the tray"
kill -HUP "$sorvane"
for _ in $(seq 100); do
    running || break
    sleep 0.1
done
! running || fail_run "sorvane did not end within 10 seconds of SIGHUP"
rc=0
wait "$sorvane" || rc=$?
[ $rc -eq 0 ] || fail_run "sorvane ended with exit code $rc after SIGHUP, not 0"
echo "sorvane ran for 3 seconds, showed its tray icon, and ended with exit code 0 on SIGHUP"

step "autostart on and off, as the user"
"${as_user[@]}" /usr/bin/sorvane-autostart on || fail "sorvane-autostart on failed"
entry=org.sorvane.Sorvane.desktop
cmp -s "/usr/share/applications/$entry" "$home/.config/autostart/$entry" ||
    fail "sorvane-autostart on did not copy the menu entry"
"${as_user[@]}" /usr/bin/sorvane-autostart off || fail "sorvane-autostart off failed"
[ ! -e "$home/.config/autostart/$entry" ] || fail "sorvane-autostart off left the entry"

step "remove and purge"
apt-get remove -y -q sorvane || fail "apt-get remove failed"
left=$(while IFS= read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$work/listed")
[ -z "$left" ] || fail "files left after apt-get remove: $left"
apt-get purge -y -q sorvane || fail "apt-get purge failed"
status=$(dpkg-query -W -f='${Status}' sorvane 2>/dev/null || true)
[ -z "$status" ] || [[ $status == *not-installed ]] ||
    fail "sorvane is still \"$status\" after the purge"
installed_by_us=0

step "passed: $(basename "$deb") installs, starts and goes away cleanly"
