# Checks for the scripts that drive the shipped program from outside: each
# prints "ok: ...", "FAILED: ..." or "skipped: ..." and counts it in passes,
# failures and skips; ProgramRunning looks at the process in program_pid.
# Sourced, not run.
passes=0
failures=0
skips=0

# Whether the program's process still runs (an ended one waits as a zombie
# until the script reaps it).
ProgramRunning() {
    local state
    state="$(ps -o stat= -p "$program_pid" 2>/dev/null)" && [[ "$state" != Z* ]]
}

Pass() {
    echo "ok: $1"
    passes=$((passes + 1))
}

Fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

Skip() {
    echo "skipped: $1"
    skips=$((skips + 1))
}

Check() { # <what> <expected> <actual>
    if [[ "$2" == "$3" ]]; then
        Pass "$1"
    else
        Fail "$(printf '%s\n  expected: %s\n  actual:   %s' "$1" "$2" "$3")"
    fi
}
