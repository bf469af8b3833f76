#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a Release build of Sorvane and its benchmarks (in build-bench/) and prints each figure
# beside its reference, measured in the same run:
#
#   tools/bench.sh            everything below
#   tools/bench.sh search     one search tick against hidapi's hid_enumerate, natively over a
#                             fixture sysfs tree of 100 HID interfaces
#   tools/bench.sh lab        the same on the USB lab's real kernel with the switch plugged in,
#                             and the time from plugging the switch in to its echo request
#   tools/bench.sh desktop    start-up, memory, idle wake-ups and click to wire on Xvfb with
#                             trayer, against a minimal Qt tray program and a bare Xlib client
#   tools/bench.sh keys       the keys service in the USB lab: key press to report, idle
#                             wake-ups and memory
#
# Needs root (a private mount namespace puts the fixture trees on /sys and /dev) and is run
# under nice, as every long run on a shared machine; all programs compared share that.
# SORVANE_BENCH_ARGS passes options to bench_desktop (e.g. "--rounds 3 --idle-seconds 10");
# SORVANE_USBLAB says where the USB lab is when it is not ../shared/usblab.
#
#   tools/bench.sh --smoke [PART...]
#                             one short round of each benchmark, to show that it still builds,
#                             runs and prints its figures; the figures mean nothing then and
#                             nothing is asserted about them. The test command runs this.
#
# SORVANE_BENCH_BUILD=DIR builds in DIR, a build tree configured already with
# -DSORVANE_BUILD_BENCH=ON (the test command passes its own), instead of configuring the
# Release tree build-bench/. JOBS sets the build's parallelism (default: 2).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh bench

smoke=
if [ "${1:-}" = --smoke ]; then
    smoke=1
    shift
fi
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(search lab desktop keys)
nice=(nice -n "${SORVANE_BENCH_NICE:-10}")
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo --preserve-env)

build=${SORVANE_BENCH_BUILD:-}
if [ -z "$build" ]; then
    build="build-bench"
    "${nice[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSORVANE_BUILD_BENCH=ON -DSORVANE_BUILD_TESTS=ON -DSORVANE_WERROR=OFF >/dev/null
fi
"${nice[@]}" cmake --build "$build" -j "${JOBS:-2}" --target sorvane sorvane-keys benchmarks

# The rounds of each benchmark: a full run, or one short round in the smoke mode.
if [ -n "$smoke" ]; then
    search_args=(--rounds 1 --budget-ms 1)
    lab_search_args=(--rounds 1 --budget-ms 1)
    arrival_args=(--rounds 1)
    read -r -a desktop_args <<<"--rounds 1 --idle-seconds 1 --idle-windows 1 --clicks 1"
    keys_args=(1 1)  # presses, idle seconds
else
    search_args=()
    lab_search_args=(--rounds 7)
    arrival_args=(--rounds 20)
    read -r -a desktop_args <<<"${SORVANE_BENCH_ARGS:-}"
    keys_args=(40 60)
fi

# Runs one benchmark; in the smoke mode it must also have printed at least one figure (a
# number with its unit), whatever its value.
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
bench() {
    local name=$1 output
    shift
    output=$outputs/$name.out
    "$@" | tee "$output"
    if [ -n "$smoke" ] && ! grep -Eq '[0-9]+(\.[0-9]+)? ?(us|ms|kB|MB|/min)' "$output"; then
        echo "bench.sh: $name printed no figure" >&2
        exit 1
    fi
}

printf '\n=== Machine\n'
echo "date:  $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "CPU:   $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores"
echo "load:  $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start"
echo "Qt:    $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo '?'), hidapi $(dpkg-query -W -f='${Version}' libhidapi-hidraw0 2>/dev/null || echo '?')"

for part in "${parts[@]}"; do
    case "$part" in
        search)
            printf '\n=== Search cost: fixture tree of 100 HID interfaces on /sys (native)\n'
            bench search "${sudo[@]}" "${nice[@]}" "$build/bench/bench_search" --fixture 100 \
                "${search_args[@]}"
            ;;
        lab)
            printf '\n=== Search cost: USB lab, real kernel, the switch plugged in\n'
            lab=${SORVANE_USBLAB:-../shared/usblab}
            if [ ! -x "$lab/run-lab.sh" ]; then
                echo "skipped: no USB lab at $lab"
                continue
            fi
            bench lab-search "${nice[@]}" "$lab/run-lab.sh" --timeout 300 \
                "$build/bench/bench_search" -- "${lab_search_args[@]}"
            printf '\n=== Arrival to on line: USB lab, real kernel, plug-ins at random points of the timer\n'
            bench arrival "${nice[@]}" "$lab/run-lab.sh" --timeout 600 --no-responder \
                "$build/bench/bench_arrival" -- "${arrival_args[@]}"
            ;;
        desktop)
            printf '\n=== Desktop: Xvfb and trayer\n'
            bench desktop "${sudo[@]}" "${nice[@]}" "$build/bench/bench_desktop" \
                "$build/app/linux/sorvane" "$build/bench/bench_minimal_qt_tray" \
                "$build/bench/bench_minimal_xlib_tray" "${desktop_args[@]}"
            ;;
        keys)
            printf '\n=== Keys service: USB lab, real kernel, a uinput keyboard\n'
            lab=${SORVANE_USBLAB:-../shared/usblab}
            if [ ! -x "$lab/run-lab.sh" ]; then
                echo "skipped: no USB lab at $lab"
                continue
            fi
            bench keys "${nice[@]}" "$lab/run-lab.sh" --input --no-responder --timeout 300 \
                "$build/bench/bench_keys_lab" "$build/keys/linux/sorvane-keys" \
                -- /payload/sorvane-keys "${keys_args[@]}"
            ;;
        *)
            echo "unknown part: $part (search, lab, desktop or keys; --smoke first)" >&2
            exit 2
            ;;
    esac
done
printf '\nload:  %s at the end\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
