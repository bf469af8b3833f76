#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The stage runner of the test command: a failed stage does not stop the others but skips
# the stages that need it, every stage's start is printed and its output kept in its log, the
# run ends with a table that names the failed stage and its log, and what was started in the
# background is ended however the run ends.
#   stage_runner_test.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d /tmp/sorvane-stages-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A run of four tiny stages: one passes, one fails, one needs the failed one, one comes after.
cat >"$work/run.sh" <<EOS
set -euo pipefail
stages_logs=$work/logs
source "$root/tools/stages.sh"
stage_first() { echo "first's output"; }
stage_broken() { echo "broken's output"; false; echo "not reached"; }
stage_needs_broken() { echo "must not run"; }
stage_last() { echo "last's output"; }
stages_needs needs-broken broken
stages_background helper sleep 300
echo "\${stages_background_pid[helper]}" >"$work/helper.pid"
stages_run first broken needs-broken last
EOS
status=0
(cd "$work" && bash run.sh) >"$work/out" 2>&1 || status=$?
out=$(cat "$work/out")
[ "$status" -eq 1 ] || fail "a run with a failed stage exits with $status, not 1: $out"

for stage in first broken last; do
    grep -q "^=== stage $stage (.*log: $work/logs/$stage.log)" <<<"$out" ||
        fail "the start of stage $stage is not printed: $out"
done
grep -qx "first's output" "$work/logs/first.log" || fail "first's log lacks its output"
grep -qx "broken's output" "$work/logs/broken.log" || fail "broken's log lacks its output"
! grep -q "not reached" "$work/logs/broken.log" || fail "a stage goes on after a failed command"
! grep -q "must not run" <<<"$out" || fail "a stage ran although the stage it needs failed"
grep -qx "last's output" "$work/logs/last.log" || fail "a failed stage stopped the stages after it"

# The last lines: the table, one row a stage, with its result, time and log.
table=$(sed -n '/^=== Summary$/,$p' <<<"$out")
row() { grep -E "^$1 +$2 +[0-9]+:[0-9]{2} +$work/logs/$1.log$" <<<"$table" >/dev/null; }
row first passed || fail "no row for first: $table"
row broken FAILED || fail "no row for broken: $table"
row last passed || fail "no row for last: $table"
grep -Eq "^needs-broken +skipped \(needs broken\) +- +-$" <<<"$table" ||
    fail "no row for the skipped stage: $table"
[ "$(tail -n1 <<<"$out" | awk '{print $1}')" = total ] || fail "the table is not the end: $out"

# The helper started in the background was ended with the run (the whole process group).
expect_helper_ended() {
    local pid
    pid=$(cat "$work/helper.pid")
    for _ in $(seq 50); do
        kill -0 -- "-$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
    fail "the background helper outlived $1"
}
expect_helper_ended "the run"

# So it is when the run itself fails before its stages (a package that cannot be installed).
cat >"$work/early.sh" <<EOS
set -euo pipefail
stages_logs=$work/logs
source "$root/tools/stages.sh"
stages_background helper bash -c 'sleep 300; sleep 300'
echo "\${stages_background_pid[helper]}" >"$work/helper.pid"
false
EOS
status=0
bash "$work/early.sh" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the failed run exits with $status: $(cat "$work/out")"
expect_helper_ended "a failed run"

# A stage name that does not exist is refused before anything runs, with the list.
status=0
"$root/tools/test-all.sh" no-such-stage >"$work/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown stage gives exit status $status, not 2"
grep -q "no stage 'no-such-stage'; the stages: format build" "$work/out" ||
    fail "an unknown stage is not named with the list: $(cat "$work/out")"
echo "stage runner: as it should"
