#!/usr/bin/env bash
# The shipped program started beside what a replace cut short before its
# first rename left, after the user removed the big staging folder by hand:
# the old set whole, the journal, the staged descriptor and the empty aside
# folder. The start puts the old set back as it was, says so, and removes
# only what the save had made.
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

# The old set as "Generuj" saves one, and what the cut-short replace left.
mkdir -p "$apps/Zestaw" "$apps/Zestaw (poprzedni zestaw)"
printf 'RIFF$\0\0\0WAVEfmt \20\0\0\0\1\0\1\0\100\37\0\0\200\76\0\0\2\0\20\0data\0\0\0\0' \
    >"$apps/Zestaw/stary dźwięk.wav"
printf '\357\273\277<?xml version="1.0" encoding="utf-8"?>\n<zykChimes author="" description="">\n\t<item type="message.error" file="Zestaw\\stary dźwięk.wav"/>\t\n</zykChimes>\n' \
    >"$apps/Zestaw.xml"
cp "$apps/Zestaw.xml" "$apps/Zestaw.xml.tonvaro-nowy"
printf '1' >"$apps/Zestaw.tonvaro-zapis"
old_set="$(cd "$apps" && sha256sum Zestaw.xml Zestaw/*)"

cp "$program" "$apps/Tonvaro.exe"
(cd "$apps" && XDG_DATA_HOME="$work/xdg-data" exec /usr/lib/wine/wine64 Tonvaro.exe </dev/null \
    >"$work/program.log" 2>&1) &
program_pid=$!
if ! Driver wait-window 300; then
    Fail "the program's window did not appear"
else
    Driver expect-box "Tonvaro" \
        "Przywrócono poprzedni zestaw „Zestaw”, bo zapisywanie nowego zostało przerwane."
    Driver press-ok
    Driver no-box 1000
    Check "the old set, byte for byte" "$old_set" "$(cd "$apps" && sha256sum Zestaw.xml Zestaw/*)"
    Check "beside the program afterwards" "Tonvaro.exe Zestaw Zestaw.xml" \
        "$(cd "$apps" && ls | tr '\n' ' ' | sed 's/ $//')"
    Check "nothing sent to the Recycle Bin" "" "$(ls -A "$work/xdg-data" 2>/dev/null)"
    Driver close
fi
echo "checks: $passes passed, $failures failed; $((SECONDS - started)) s in all"
((failures == 0 && passes > 0))
