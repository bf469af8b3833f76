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
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh bench

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(search lab desktop keys)
nice=(nice -n "${SORVANE_BENCH_NICE:-10}")
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo --preserve-env)

"${nice[@]}" cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSORVANE_BUILD_BENCH=ON -DSORVANE_BUILD_TESTS=ON -DSORVANE_WERROR=OFF >/dev/null
"${nice[@]}" cmake --build build-bench -j 2 --target sorvane bench_search bench_desktop \
    bench_minimal_qt_tray bench_minimal_xlib_tray bench_arrival sorvane-keys bench_keys_lab

printf '\n=== Machine\n'
echo "date:  $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "CPU:   $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores"
echo "load:  $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start"
echo "Qt:    $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo '?'), hidapi $(dpkg-query -W -f='${Version}' libhidapi-hidraw0 2>/dev/null || echo '?')"

for part in "${parts[@]}"; do
    case "$part" in
        search)
            printf '\n=== Search cost: fixture tree of 100 HID interfaces on /sys (native)\n'
            "${sudo[@]}" "${nice[@]}" build-bench/bench/bench_search --fixture 100
            ;;
        lab)
            printf '\n=== Search cost: USB lab, real kernel, the switch plugged in\n'
            lab=${SORVANE_USBLAB:-../shared/usblab}
            if [ ! -x "$lab/run-lab.sh" ]; then
                echo "skipped: no USB lab at $lab"
                continue
            fi
            "${nice[@]}" "$lab/run-lab.sh" --timeout 300 build-bench/bench/bench_search \
                -- --rounds 7
            printf '\n=== Arrival to on line: USB lab, real kernel, plug-ins at random points of the timer\n'
            "${nice[@]}" "$lab/run-lab.sh" --timeout 600 --no-responder \
                build-bench/bench/bench_arrival -- --rounds 20
            ;;
        desktop)
            printf '\n=== Desktop: Xvfb and trayer\n'
            # shellcheck disable=SC2086
            "${sudo[@]}" "${nice[@]}" build-bench/bench/bench_desktop build-bench/app/linux/sorvane \
                build-bench/bench/bench_minimal_qt_tray build-bench/bench/bench_minimal_xlib_tray \
                ${SORVANE_BENCH_ARGS:-}
            ;;
        keys)
            printf '\n=== Keys service: USB lab, real kernel, a uinput keyboard\n'
            lab=${SORVANE_USBLAB:-../shared/usblab}
            if [ ! -x "$lab/run-lab.sh" ]; then
                echo "skipped: no USB lab at $lab"
                continue
            fi
            "${nice[@]}" "$lab/run-lab.sh" --input --no-responder --timeout 300 \
                build-bench/bench/bench_keys_lab build-bench/keys/linux/sorvane-keys \
                -- /payload/sorvane-keys 40 60
            ;;
        *)
            echo "unknown part: $part (search, lab, desktop or keys)" >&2
            exit 2
            ;;
    esac
done
printf '\nload:  %s at the end\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
