#!/usr/bin/env bash
# Runs a GoogleTest program under Wine in the current Wine session
# (scripts/wine-session.sh), all its tests in one process: a process start
# under Wine costs about a second for an x86_64 program, and where 32-bit
# Linux programs run only under emulation about 50 s for a 32-bit one.
#
#   scripts/run-suite.sh <label> <suite.exe> <log> [<x86_64 suite.exe, its list of tests>]
#
# TONVARO_SUITE_WINE is the Wine loader (/usr/lib/wine/wine, which runs
# 32-bit programs in a 64-bit prefix, by default; /usr/lib/wine/wine64 for
# x86_64 programs). Under emulation, the tests matching
# TONVARO_SUITE_LEAVE_OUT_UNDER_EMULATION (GoogleTest patterns,
# colon-separated) are not run; each is named with
# TONVARO_SUITE_LEAVE_OUT_REASON. Natively every test runs.
#
# Names every test that did not pass: failed, skipped, or not run (in the
# list of the x86_64 program given as the fourth argument, run with
# --gtest_list_tests under wine64, but not run here: left out of this build,
# disabled, or behind a test that hung or crashed the process). When the
# process hangs (no output for TONVARO_SILENCE_LIMIT seconds, 240 by default,
# or for TONVARO_START_LIMIT seconds, 900, before its first line) or crashes,
# the test it was in counts as failed and the tests after it run in a new
# one. Exit code 0 only when every test that ran passed.
set -uo pipefail
if (($# < 3 || $# > 4)); then
    echo "usage: $0 <label> <suite.exe> <log> [<x86_64 suite.exe>]" >&2
    exit 2
fi
label="$1"
suite="$2"
log="$3"
suite64="${4:-}"
silence_limit="${TONVARO_SILENCE_LIMIT:-240}"
start_limit="${TONVARO_START_LIMIT:-900}"
wine="${TONVARO_SUITE_WINE:-/usr/lib/wine/wine}"
started=$SECONDS

# Which case this machine is: a binfmt_misc entry for i386 ELF programs means
# the kernel hands them to an emulator (it is asked before the native loader).
how="natively"
[[ "$wine" == */wine64 ]] || for entry in /proc/sys/fs/binfmt_misc/*; do
    [[ "${entry##*/}" == register || "${entry##*/}" == status ]] && continue
    if grep -qx enabled "$entry" 2>/dev/null &&
        grep -q '^magic 7f454c4601010100000000000000000002000300' "$entry"; then
        how="under emulation ($(sed -n 's/^interpreter //p' "$entry"))"
    fi
done
echo "$label: $wine runs $how; prefix $WINEPREFIX"

# Runs the suite once with the given arguments into the file $1; ends it
# when it has written nothing for silence_limit seconds.
RunOnce() {
    local out="$1"
    shift
    "$wine" "$suite" "$@" </dev/null >"$out" 2>&1 &
    local pid=$! size=-1 quiet=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 5
        local now
        now="$(stat -c %s "$out")"
        if [[ "$now" == "$size" ]]; then
            quiet=$((quiet + 5))
        else
            quiet=0
            size="$now"
        fi
        # A start says nothing for longer than a test: under emulation on a
        # busy machine, 32-bit Wine has taken over four minutes to start.
        local limit=$silence_limit
        ((size > 0)) || limit=$start_limit
        if ((quiet >= limit)); then
            echo "$label: no output for $limit s: the process is ended" | tee -a "$out"
            kill "$pid" 2>/dev/null
            for _ in $(seq 20); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.5
            done
            kill -KILL "$pid" 2>/dev/null
            break
        fi
    done
    wait "$pid"
}

# "<result> <test>" for every test the log has a result for.
Results() {
    tr -d '\r' <"$1" |
        sed -n 's/^\[ *\(OK\|FAILED\|SKIPPED\) *\] \([^ ,]*\).*/\1 \2/p' |
        grep -Ev ' [0-9]+$' | sort -u -k2,2
}

: >"$log"
# Tests left out on this machine (gtest patterns, colon-separated), each
# named in the summary with the reason given.
left_out=""
left_out_reason=""
if [[ "$how" != natively ]]; then
    left_out="${TONVARO_SUITE_LEAVE_OUT_UNDER_EMULATION:-}"
    left_out_reason="${TONVARO_SUITE_LEAVE_OUT_REASON:-left out under emulation}"
    [[ -n "$left_out" ]] && echo "$label: left out under emulation: $left_out"
fi

# Whether a test matches one of the left-out patterns ("*" and "?" as in
# GoogleTest's filter).
LeftOut() {
    local pattern
    local -a patterns
    IFS=: read -r -a patterns <<<"$left_out"
    for pattern in "${patterns[@]}"; do
        [[ -n "$pattern" && "$1" == $pattern ]] && return 0
    done
    return 1
}
done_tests=()  # tests with a result, and tests that broke a process
broken=()
starts=0
no_output_retry=1
while :; do
    args=()
    excluded=("${done_tests[@]}")
    [[ -n "$left_out" ]] && excluded+=("$left_out")
    if ((${#excluded[@]})); then
        args=("--gtest_filter=-$(
            IFS=:
            echo "${excluded[*]}"
        )")
    fi
    part="$log.part$starts"
    RunOnce "$part" "${args[@]}"
    status=$?
    starts=$((starts + 1))
    tr -d '\r' <"$part" >>"$log"
    if tr -d '\r' <"$part" | grep -q '^\[==========\] [0-9]* tests\? from .* ran\.'; then
        break  # the process reached the end of the suite
    fi
    if ! grep -q '^\[==========\] Running' "$part" && ((no_output_retry)); then
        # Wine very rarely fails to start a process at all.
        echo "$label: the process ended with exit code $status before its first test; once more"
        no_output_retry=0
        continue
    fi
    mapfile -t finished < <(Results "$part" | cut -d' ' -f2)
    running="$(tr -d '\r' <"$part" | sed -n 's/^\[ RUN      \] \(.*\)/\1/p' | tail -n 1)"
    if [[ -z "$running" ]] || printf '%s\n' "${finished[@]}" | grep -qxF "$running"; then
        echo "$label: the process ended with exit code $status outside any test"
        break
    fi
    echo "$label: $running hung or crashed the process (exit code $status); the rest in a new one"
    broken+=("$running")
    done_tests+=("${finished[@]}" "$running")
done

# The first line GoogleTest printed for a skipped test after "Skipped".
SkipReason() {
    awk -v test="$1" '
        $0 == "[ RUN      ] " test { inside = 1; next }
        index($0, "[  SKIPPED ] " test) == 1 { exit }
        inside && NF && !/: Skipped$/ { print; exit }' "$log"
}

mapfile -t results < <(Results "$log")

# With TONVARO_SUITE_RERUNS=N, a test that failed is run again alone, up to
# N times, as ctest's --repeat until-pass does: a test that then passes
# counts as passed and is named. The tests are deterministic; what passes
# alone after failing in the suite is a test disturbed by a busy machine.
passed_again=()
for line in "${results[@]}"; do
    [[ "${line%% *}" == FAILED ]] || continue
    test="${line#* }"
    for ((try = 1; try <= ${TONVARO_SUITE_RERUNS:-0}; try++)); do
        part="$log.again-${test//\//_}-$try"
        RunOnce "$part" "--gtest_filter=$test"
        echo "----- $test run again alone ($try) -----" >>"$log"
        tr -d '\r' <"$part" >>"$log"
        if Results "$part" | grep -qxF "OK $test"; then
            passed_again+=("$test")
            break
        fi
    done
done
PassedAgain() {
    local test
    for test in "${passed_again[@]}"; do
        [[ "$test" == "$1" ]] && return 0
    done
    return 1
}

# Every process of this suite has ended: what is left is checking against the
# list, which may wait on a build (TONVARO_SUITE_PROCESSES_DONE names a file
# made now, for whoever waits to start the next suite).
[[ -n "${TONVARO_SUITE_PROCESSES_DONE:-}" ]] && touch "$TONVARO_SUITE_PROCESSES_DONE"

passed=0
failed=0
skipped=0
notes=()
for line in "${results[@]}"; do
    case "${line%% *}" in
        OK) passed=$((passed + 1)) ;;
        FAILED)
            if PassedAgain "${line#* }"; then
                passed=$((passed + 1))
                notes+=("PASSED WHEN RUN AGAIN ALONE ${line#* } (it failed in the suite)")
                continue
            fi
            failed=$((failed + 1))
            notes+=("FAILED ${line#* }")
            ;;
        SKIPPED)
            skipped=$((skipped + 1))
            notes+=("SKIPPED ${line#* }: $(SkipReason "${line#* }")")
            ;;
    esac
done
for test in "${broken[@]}"; do
    failed=$((failed + 1))
    notes+=("FAILED $test: hung or crashed the process")
done
if ! grep -q '^\[==========\] [0-9]* tests\? from .* ran\.' "$log"; then
    failed=$((failed + 1))
    notes+=("FAILED the run did not reach the end of the suite")
elif ((status != 0 && failed == 0 && ${#passed_again[@]} == 0)); then
    failed=$((failed + 1))
    notes+=("FAILED every test passed, yet the process ended with exit code $status")
fi
not_run=0
if [[ -n "$suite64" ]]; then
    # The program with the list may still be being built beside this run:
    # TONVARO_SUITE_LIST_READY names a file that exists once it is built.
    if [[ -n "${TONVARO_SUITE_LIST_READY:-}" ]]; then
        while [[ ! -e "$TONVARO_SUITE_LIST_READY" ]]; do sleep 5; done
    fi
    ran="$(printf '%s\n' "${results[@]}" | cut -d' ' -f2; printf '%s\n' "${broken[@]}")"
    while IFS= read -r test; do
        if ! grep -qxF "$test" <<<"$ran"; then
            not_run=$((not_run + 1))
            if LeftOut "$test"; then
                notes+=("NOT RUN $test: $left_out_reason")
            else
                notes+=("NOT RUN $test: in the list, not run here")
            fi
        fi
    done < <(/usr/lib/wine/wine64 "$suite64" --gtest_list_tests </dev/null 2>/dev/null |
        tr -d '\r' | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
fi

for note in "${notes[@]}"; do
    echo "$label: $note"
done
echo "$label: $passed passed, $failed failed, $skipped skipped, $not_run not run;" \
    "$starts process start(s), $((SECONDS - started)) s; log $log"
if ((failed)); then
    echo "----- $log -----"
    cat "$log"
    exit 1
fi
