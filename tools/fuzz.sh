#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Long fuzzing runs, one target at a time at low priority: builds the fuzz targets (clang,
# libFuzzer, ASan, UBSan) in build-fuzz and runs each over its seed corpus plus what earlier
# runs found (build-fuzz/fuzz/found/), then prints executions, executions per second and any
# finding.
#
#   tools/fuzz.sh                 600 s per target
#   tools/fuzz.sh 120             120 s per target
#   tools/fuzz.sh -runs=10000000  ten million executions per target
#   tools/fuzz.sh -runs=10000000 900   the same, but at most 900 s per target
#   FUZZ_TARGETS="ini_file sysfs_text" tools/fuzz.sh 60
#
# Findings are kept as build-fuzz/fuzz/<target>-crash-* (or -timeout-, -leak-); copy one into
# tests/fuzz_regressions/<target>/ once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-600}
case $limit in
    -runs=*)
        budget=("$limit")
        [ -n "${2:-}" ] && budget+=("-max_total_time=$2")
        ;;
    *[!0-9]* | "") echo "usage: $0 [seconds|-runs=N [seconds]]" >&2; exit 2 ;;
    *) budget=("-max_total_time=$limit") ;;
esac
targets=${FUZZ_TARGETS:-"report_descriptor sysfs_text hid_device_path decimal_integer ini_file sysfs_tree"}

cmake -S . -B build-fuzz -G Ninja -DSORVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j 2 >/dev/null

# The targets that write files do so on every run: a tmpfs keeps them from wearing a disk.
scratch=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo /tmp)/sorvane-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

printf '%-18s %14s %10s %8s  %s\n' target executions "exec/s" seconds result
status=0
for target in $targets; do
    found=build-fuzz/fuzz/found/$target
    log=build-fuzz/fuzz/$target.log
    mkdir -p "$found"
    start=$(date +%s)
    if TMPDIR=$scratch nice -n 10 "build-fuzz/fuzz/fuzz_$target" "${budget[@]}" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/fuzz/$target-" \
        "$found" "fuzz/corpus/$target" >"$log" 2>&1; then
        result=clean
    else
        result="FINDING (see $log)"
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    printf '%-18s %14s %10s %8s  %s\n' "$target" "${runs:-?}" "${rate:-?}" \
        "$(($(date +%s) - start))" "$result"
done
exit $status
