#!/usr/bin/env bash
# The shipped program started beside what a replace cut short before its
# first rename left, after the user removed the big staging folder by hand:
# the old set whole, the journal, the staged descriptor and the empty aside
# folder. The start puts the old set back as it was, says so, and removes
# only what the save had made. Then started again beside what a rename from
# the list of sets cut short left once the copy had taken the new folder
# name: the old set in its aside folder, the new folder, the staged
# descriptor and the rename journal. The start puts the old set back under
# its old name, says so, and nothing of the new name is left.
#
#   tests/blackbox/recovery-at-start.sh <Tonvaro.exe> <tonvaro_release_driver.exe>
#
# Runs in the caller's Wine session (WINEPREFIX and DISPLAY set, one Wine
# server up; scripts/wine-session.sh).
set -uo pipefail
if (($# != 2)); then
    echo "usage: $0 <Tonvaro.exe> <tonvaro_release_driver.exe>" >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$(realpath "$1")"
driver="$(realpath "$2")"
work="$(mktemp -d /tmp/tonvaro-recovery-start.XXXXXX)"
apps="$work/Apps"
program_pid=""
started=$SECONDS
source "$root/tests/xdnd/checks.sh"
finish() {
    if [[ -n "$program_pid" ]] && ProgramRunning; then
        kill "$program_pid" 2>/dev/null || true
        sleep 1
        kill -KILL "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if ((failures > 0)); then
        echo "kept for a look: $work"
    else
        rm -rf "$work"
    fi
}
trap finish EXIT

step_output=""
Driver() {
    local status=0
    /usr/lib/wine/wine64 "$driver" "$@" </dev/null >"$work/step.txt" 2>&1 || status=$?
    step_output="$(tr -d '\r' <"$work/step.txt")"
    [[ -n "$step_output" ]] && echo "$step_output"
    passes=$((passes + $(grep -c '^ok:' <<<"$step_output" || true)))
    failures=$((failures + $(grep -c '^FAILED:' <<<"$step_output" || true)))
    return "$status"
}

# The old set as "Generuj" saves one, in the folder given.
OldSet() {
    mkdir -p "$1/Zestaw"
    printf 'RIFF$\0\0\0WAVEfmt \20\0\0\0\1\0\1\0\100\37\0\0\200\76\0\0\2\0\20\0data\0\0\0\0' \
        >"$1/Zestaw/stary dźwięk.wav"
    printf '\357\273\277<?xml version="1.0" encoding="utf-8"?>\n<zykChimes author="" description="">\n\t<item type="message.error" file="Zestaw\\stary dźwięk.wav"/>\t\n</zykChimes>\n' \
        >"$1/Zestaw.xml"
}

# StartBeside <what> <message>: starts the program in $apps, expects the
# message at start, and checks that the old set is back byte for byte and
# alone beside the program.
StartBeside() {
    cp "$program" "$apps/Tonvaro.exe"
    (cd "$apps" && XDG_DATA_HOME="$work/xdg-data" exec /usr/lib/wine/wine64 Tonvaro.exe \
        </dev/null >"$work/program.log" 2>&1) &
    program_pid=$!
    if ! Driver wait-window 300; then
        Fail "$1: the program's window did not appear"
        kill -KILL "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
        program_pid=""
        return
    fi
    Driver expect-box "Tonvaro" "$2"
    Driver press-ok
    Driver no-box 1000
    Check "$1: the old set, byte for byte" "$old_set" \
        "$(cd "$apps" && sha256sum Zestaw.xml Zestaw/*)"
    Check "$1: beside the program afterwards" "Tonvaro.exe Zestaw Zestaw.xml" \
        "$(cd "$apps" && ls | tr '\n' ' ' | sed 's/ $//')"
    Check "$1: nothing sent to the Recycle Bin" "" "$(ls -A "$work/xdg-data" 2>/dev/null)"
    Driver close
    local waited=0
    while ProgramRunning && ((waited < 300)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    ProgramRunning && Fail "$1: the program did not end when closed"
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# What the cut-short replace left.
OldSet "$apps"
mkdir -p "$apps/Zestaw (poprzedni zestaw)"
cp "$apps/Zestaw.xml" "$apps/Zestaw.xml.tonvaro-nowy"
printf '1' >"$apps/Zestaw.tonvaro-zapis"
old_set="$(cd "$apps" && sha256sum Zestaw.xml Zestaw/*)"
StartBeside "a replace" \
    "Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane."

# What the cut-short rename to "Nowy" left.
apps="$work/Apps2"
OldSet "$apps/Zestaw (poprzedni zestaw)"
mkdir -p "$apps/Nowy"
cp "$apps/Zestaw (poprzedni zestaw)/Zestaw/stary dźwięk.wav" "$apps/Nowy/"
sed 's/Zestaw\\/Nowy\\/' "$apps/Zestaw (poprzedni zestaw)/Zestaw.xml" >"$apps/Nowy.xml.tonvaro-nowy"
printf '1 Zestaw' >"$apps/Nowy.tonvaro-nazwa"
StartBeside "a rename" \
    "Przywrócono zestaw „Zestaw” pod jego nazwą, bo zmiana nazwy na „Nowy” została przerwana."
echo "checks: $passes passed, $failures failed; $((SECONDS - started)) s in all"
((failures == 0 && passes > 0))
