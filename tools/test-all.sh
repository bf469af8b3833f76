#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The test command: installs what is missing, then runs every stage below in this order, or
# only the stages named (tools/test-all.sh core lab), still in this order. A stage that needs
# the build tree brings the build stage with it when that was not named (it is quick when the
# tree is built).
# Each stage's start is printed, its output kept in build-logs/STAGE.log, and the run ends
# with a table of every stage's result and time: a red run says in its last lines which
# stage failed and where its log is.
#
#   format            the code follows .clang-format (every C++ file of the tree)
#   build             the normal build (build/), warnings as errors; the benchmarks are
#                     configured there, and built by their own stage
#   static-analysis   clang-tidy and shellcheck (tools/static-analysis.sh)
#   core              the core's tests: no display, no device, seconds (ctest -L core)
#   desktop           the platform layer: the Qt view offscreen, X11 and the trays under
#                     Xvfb, real Xfce and xsm sessions, hidraw on fixture trees, the layout
#                     and the package lists (every test not in another stage)
#   lab               hidraw and the device link on a real kernel in the USB lab
#   package           the Debian and RPM packages built and checked (not installed)
#   sanitizers        the parsers and the core under AddressSanitizer and
#                     UndefinedBehaviorSanitizer, the threaded code under ThreadSanitizer
#   fuzz              a short fuzzing run of every parser of outside input
#   windows           the Windows build (x86 and x64, the same core), its tests under Wine
#   benchmarks-build  every benchmark built and run once (tools/bench.sh --smoke): it checks
#                     that each runs and prints its figures, nothing about speed
#   waylandlab        Sorvane on real Wayland desktops (KDE Plasma and GNOME), last, so that
#                     their roots, built in the background, have the whole run to be ready
#
# JOBS sets the parallelism of builds and ctest (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=stages.sh
source tools/stages.sh

all_stages=(format build static-analysis core desktop lab package sanitizers fuzz windows
    benchmarks-build waylandlab)
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
    if [[ " ${all_stages[*]} " != *" $stage "* ]]; then
        echo "test-all.sh: no stage '$stage'; the stages: ${all_stages[*]}" >&2
        exit 2
    fi
done
for stage in static-analysis core desktop lab package benchmarks-build waylandlab; do
    stages_needs "$stage" build
done
# The build stage too when a stage named needs it; the stages run in the order above.
for stage in "${stages[@]}"; do
    if [ "${stages_prerequisite[$stage]:-}" = build ]; then
        stages+=(build)
        break
    fi
done
named=" ${stages[*]} "
stages=()
for stage in "${all_stages[@]}"; do
    [[ $named == *" $stage "* ]] && stages+=("$stage")
done

./tools/deps.sh test

jobs=${JOBS:-$(nproc)}
lab=../shared/usblab
wlab=../shared/waylandlab

# The stages use CMakePresets.json's presets, so that each is what a developer runs by hand
# (cmake --preset dev, ctest --preset core, ...). Every call of ctest fails when it selects no
# test: a label that matches nothing is a broken stage, not a green one.
run_ctest() {
    ctest --preset "$1" --output-on-failure --no-tests=error -j "$jobs"
}
configure_and_build() {
    cmake --preset "$1"
    cmake --build --preset "$1" -j "$jobs"
}

# The lab that plays the switch on a real kernel is built once (and cached), before the
# stages whose tests use it, not by two of its tests at the same time.
prepare_usblab() {
    if [ -x "$lab/build-lab.sh" ]; then
        "$lab/build-lab.sh"
    fi
}

stage_format() {
    # The file list comes from git, or from the tree itself where there is no git (a
    # release's source archive): every C++ file outside the build trees either way.
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . \( -path './build*' -o -path ./.git \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print0
    fi | xargs -0 clang-format --dry-run --Werror
}

stage_build() {
    configure_and_build dev
}

stage_static_analysis() {
    JOBS=$jobs ./tools/static-analysis.sh build
}

stage_core() {
    run_ctest core
}

# What no other stage of the normal build runs: a test with a new label is run here rather
# than by no stage at all.
stage_desktop() {
    run_ctest desktop
}

stage_lab() {
    prepare_usblab
    run_ctest lab
}

stage_package() {
    prepare_usblab
    run_ctest package
}

stage_sanitizers() {
    printf '\n--- AddressSanitizer and UndefinedBehaviorSanitizer\n'
    configure_and_build asan
    run_ctest asan
    printf '\n--- ThreadSanitizer\n'
    configure_and_build tsan
    run_ctest tsan
}

stage_fuzz() {
    # A short run of each target (tools/fuzz.sh for long runs).
    configure_and_build fuzz
    run_ctest fuzz
}

stage_windows() {
    JOBS=$jobs ./tools/windows-tests.sh
}

stage_benchmarks_build() {
    prepare_usblab
    SORVANE_BENCH_BUILD=build JOBS=$jobs ./tools/bench.sh --smoke
}

stage_waylandlab() {
    if [ -n "${stages_background_pid[waylandlab-roots]:-}" ]; then
        stages_wait waylandlab-roots || {
            cat "$stages_logs/waylandlab-roots.log"
            exit 1
        }
        tail -n 2 "$stages_logs/waylandlab-roots.log"
    fi
    jobs=1  # one desktop at a time
    run_ctest waylandlab
}

# The real Wayland desktops' roots are built once and cached; a missing one is built in the
# background while the other stages run (5 to 20 minutes each on a fresh machine, mostly
# downloads). It is ended with the run, however the run ends.
if [[ " ${stages[*]} " == *" waylandlab "* ]] && [ -x "$wlab/build-root.sh" ] &&
    [ "$(id -u)" -eq 0 ]; then
    echo "Wayland lab roots: built in the background (log: $stages_logs/waylandlab-roots.log)"
    stages_background waylandlab-roots ./tools/waylandlab-roots.sh "$wlab" kde gnome
fi

stages_run "${stages[@]}"
