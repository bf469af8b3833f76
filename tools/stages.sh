# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The stage runner of tools/test-all.sh, sourced, not run. A stage NAME is a shell function
# stage_NAME (a dash in the name is an underscore in the function's). Each stage runs in a
# subshell of its own with set -euo pipefail, its output both shown and kept in
# $stages_logs/NAME.log. A failed stage does not stop the others, but a stage whose
# prerequisite (stage_needs) failed or was skipped is skipped. The run ends with a table of
# every stage's result, time and log, so that its last lines say which stage failed.
#
#   stages_needs STAGE PREREQUISITE     STAGE needs PREREQUISITE to have passed first
#   stages_run STAGE...                 runs them in the order given; 0 when all passed
#   stages_background NAME COMMAND...   starts COMMAND in a process group of its own, with its
#                                       output in $stages_logs/NAME.log; it is ended (the whole
#                                       group) when the shell exits, however it exits
#   stages_wait NAME                    waits for it to end; its exit status

stages_logs=${stages_logs:-build-logs}
declare -A stages_prerequisite=()
declare -A stages_result=()
declare -A stages_time=()
declare -A stages_background_pid=()

stages_needs() {
    stages_prerequisite[$1]=$2
}

stages_clock() {
    local seconds=$1
    printf '%d:%02d' $((seconds / 60)) $((seconds % 60))
}

stages_run() {
    local name prerequisite log begin rc failed=0
    mkdir -p "$stages_logs"
    for name in "$@"; do
        log=$stages_logs/$name.log
        prerequisite=${stages_prerequisite[$name]:-}
        # A prerequisite that was not asked for is taken as there (a build tree made earlier).
        if [ -n "$prerequisite" ] && [ -n "${stages_result[$prerequisite]:-}" ] &&
            [ "${stages_result[$prerequisite]}" != passed ]; then
            stages_result[$name]="skipped (needs $prerequisite)"
            printf '\n=== stage %s: skipped, it needs %s\n' "$name" "$prerequisite"
            failed=1
            continue
        fi
        printf '\n=== stage %s (%s; log: %s)\n' "$name" "$(date -u '+%H:%M:%S')" "$log"
        begin=$SECONDS
        set +e
        (
            set -euo pipefail
            "stage_${name//-/_}"
        ) 2>&1 | tee "$log"
        rc=${PIPESTATUS[0]}
        set -e
        stages_time[$name]=$((SECONDS - begin))
        if [ "$rc" -eq 0 ]; then
            stages_result[$name]=passed
        else
            stages_result[$name]="FAILED"
            failed=1
            printf '=== stage %s FAILED (exit status %d; log: %s)\n' "$name" "$rc" "$log"
        fi
    done
    # The run is over: what still runs in the background ends before the table, which is
    # then the last thing printed.
    stages_end_background
    stages_summary "$@"
    return "$failed"
}

stages_summary() {
    local name time log
    printf '\n=== Summary\n'
    printf '%-18s %-24s %7s  %s\n' stage result time log
    for name in "$@"; do
        time=-
        log=-
        if [ -n "${stages_time[$name]:-}" ]; then
            time=$(stages_clock "${stages_time[$name]}")
            log=$stages_logs/$name.log
        fi
        printf '%-18s %-24s %7s  %s\n' "$name" "${stages_result[$name]:-not run}" "$time" "$log"
    done
    printf '%-18s %-24s %7s\n' total "" "$(stages_clock "$SECONDS")"
}

stages_background() {
    local name=$1
    shift
    mkdir -p "$stages_logs"
    rm -f "$stages_logs/$name.rc"
    # setsid: the command and everything it starts form a group of their own, which can be
    # ended as one; the exit status is left in a file, for a subshell cannot wait for it.
    setsid bash -c '"${@:2}"; echo $? >"$1"' _ "$stages_logs/$name.rc" "$@" \
        >"$stages_logs/$name.log" 2>&1 </dev/null &
    stages_background_pid[$name]=$!
    trap stages_end_background EXIT
    # A signal ends the shell through its exit, so that the EXIT trap runs then too.
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

stages_wait() {
    local name=$1
    while [ ! -s "$stages_logs/$name.rc" ] && kill -0 "${stages_background_pid[$name]}" 2>/dev/null; do
        sleep 2
    done
    [ -s "$stages_logs/$name.rc" ] || return 1
    return "$(cat "$stages_logs/$name.rc")"
}

stages_end_background() {
    local name pid
    for name in "${!stages_background_pid[@]}"; do
        pid=${stages_background_pid[$name]}
        # The group, not only its first process: what that started may outlive it.
        unset "stages_background_pid[$name]"
        kill -0 -- "-$pid" 2>/dev/null || kill -0 "$pid" 2>/dev/null || continue
        echo "ending $name (process group $pid): the run is over" >&2
        # The process itself too: just started, it may not have made its group yet.
        kill -TERM -- "-$pid" 2>/dev/null || true
        kill -TERM "$pid" 2>/dev/null || true
    done
}
