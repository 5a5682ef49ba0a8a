#!/usr/bin/env bash
# Long work on the shipped program, driven from outside with real X input:
# sounds of many MB dropped on the list from another X client, then
#  - with "answer": "Generuj" while another process sends WM_NULL to the main
#    window all along: every one answered, a progress window shown, and the
#    slowest answer printed (a figure to read, not a check);
#  - always: "Generuj" under another name, Esc pressed on the progress window:
#    nothing of that set is written, no box follows and the work is kept.
#
#   tests/xdnd/long-work.sh <Tonvaro.exe> <tonvaro_xdnd_drop> <tonvaro_release_driver.exe> \
#       <count> <MB each> [answer]
#
# Runs inside a Wine session (scripts/wine-session.sh) with a display. The
# files go to a folder under build/, on the disk the checkout is on (not a
# tmpfs): the copies and their flushes are real writes.
set -uo pipefail

if (($# < 5)); then
    echo "usage: $0 <Tonvaro.exe> <tonvaro_xdnd_drop> <tonvaro_release_driver.exe> <count> <MB> [answer]" >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$(realpath "$1")"
drop="$(realpath "$2")"
driver="$(realpath "$3")"
count="$4"
megabytes="$5"
answer="${6:-}"
title="Tonvaro v0.3"

work="$root/build/long-work"
rm -rf "$work"
apps="$work/Apps"
mkdir -p "$apps" "$work/sounds" "$work/xdg-data"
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
    # A gigabyte is not kept, whatever happened.
    rm -rf "$work"
}
trap finish EXIT
Summary() {
    echo "checks: $passes passed, $failures failed; $((SECONDS - started)) s in all"
}

step_output=""
Driver() {
    local status=0
    /usr/lib/wine/wine64 "$driver" "$@" </dev/null >"$work/step.txt" 2>&1 || status=$?
    step_output="$(tr -d '\r' <"$work/step.txt")"
    [[ -n "$step_output" ]] && echo "$step_output"
    passes=$((passes + $(grep -c '^ok:' <<<"$step_output" || true)))
    failures=$((failures + $(grep -c '^FAILED:' <<<"$step_output" || true)))
    ((status == 0)) || echo "(driver step $1 ended with status $status)"
    return "$status"
}

# count WAV files of the given size: a PCM header and silence.
python3 - "$work/sounds" "$count" "$megabytes" <<'PY'
import struct, sys
folder, count, megabytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = megabytes * 1024 * 1024 - 44
chunk = bytes(1024 * 1024)
for i in range(count):
    with open(f"{folder}/dźwięk {i:02}.wav", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 2, 44100, 44100 * 4, 4, 16) +
                b"data" + struct.pack("<I", data))
        left = data
        while left > 0:
            f.write(chunk[:min(left, len(chunk))])
            left -= len(chunk)
PY
sounds=("$work/sounds"/*.wav)
echo "environment: ${#sounds[@]} sounds of $megabytes MB on $(df --output=fstype "$work" | tail -1)"

case "$(od -An -tx2 -j$(($(od -An -tu4 -j60 -N4 "$program" | tr -d ' ') + 4)) -N2 "$program" | tr -d ' ')" in
    014c) loader=/usr/lib/wine/wine ;;
    *) loader=/usr/lib/wine/wine64 ;;
esac
cp "$program" "$apps/Tonvaro.exe"
(cd "$apps" && XDG_DATA_HOME="$work/xdg-data" exec "$loader" Tonvaro.exe </dev/null \
    >"$work/program.log" 2>&1) &
program_pid=$!
if ! Driver wait-window 300; then
    Fail "the program's window did not appear"
    Summary
    exit 1
fi

echo "== the sounds dropped on the first row"
Driver row-point 0
read -r x y <<<"$(tail -n 1 <<<"$step_output")"
if "$drop" --timeout 120 --window-name "$title" --x "$x" --y "$y" "${sounds[@]}" >/dev/null; then
    Pass "drop of ${#sounds[@]} files accepted"
else
    Fail "drop of ${#sounds[@]} files"
fi
Driver no-box 2000

if [[ "$answer" == answer ]]; then
    echo "== \"Generuj\" while another process asks the window for an answer all along"
    Driver set-text 1010 "Duzy"
    Driver command 1004
    Driver responsive 600
    Driver expect-box "Tonvaro" "Poprawnie wygenerowano zestaw!"
    Driver press-ok
    Check "the set holds every sound" "${#sounds[@]}" "$(ls "$apps/Duzy" 2>/dev/null | wc -l)"
    if cmp -s "${sounds[-1]}" "$apps/Duzy/$(basename "${sounds[-1]}")"; then
        Pass "the last sound in the set unchanged"
    else
        Fail "the last sound not in the set unchanged"
    fi
fi

echo "== \"Generuj\" under another name, stopped with Esc on the progress window"
before="$(ls "$apps" | LC_ALL=C sort | tr '\n' ' ')"
Driver set-text 1010 "Przerwany"
Driver command 1004
if Driver progress-shown; then
    read -r window_id < <(xdotool search --name '^Tonvaro$' | tail -n 1)
    [[ -n "${window_id:-}" ]] && xdotool windowactivate --sync "$window_id" 2>/dev/null
    xdotool key Escape
fi
Driver progress-gone
Driver no-box 2000
Driver alive
Check "nothing of the stopped set beside the program" "$before" \
    "$(ls "$apps" | LC_ALL=C sort | tr '\n' ' ')"
# The work is kept, not saved: closing asks.
Driver close-asks

Summary
((failures == 0))
