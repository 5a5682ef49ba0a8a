#!/usr/bin/env bash
# Libraries planted beside the program under the names of the Windows
# libraries it loads while it runs must never be loaded: Windows looks in the
# program's own folder first, so a library put there (say, by a sound set
# unpacked beside the program) would otherwise run inside it.
#
#   tests/planted/planted-libraries.sh <Tonvaro.exe> <tonvaro_library_users.exe> \
#       <tonvaro_planted_library.dll> <tonvaro_release_driver.exe>
#
# A fresh folder holds copies of the program and of tonvaro_library_users
# (both of one architecture) and the planted library under each of those
# names; it leaves "<name>.loaded" when anything loads it. Wine takes its own
# builtin library over one it finds beside the program unless told otherwise,
# so WINEDLLOVERRIDES asks it to take the one it finds first, as Windows does.
# tonvaro_library_users calls every place that loads a library, and each must
# still work; the program is started and closed. No marker may appear.
# The libraries in the programs' import tables are not planted: Windows loads
# them before any of our code runs.
#
# Measured under Wine 8: Wine's own user32 and comctl32 load uxtheme by bare
# name, through their delayed imports, from the program's folder first, in
# any process that makes a window, whatever the process asked for (neither
# SetDllDirectoryW nor SetDefaultDllDirectories changes that). Its marker is
# therefore only shown, not judged; our own loads of it are judged by the
# answers tonvaro_library_users gets: a planted copy refuses to load, so a
# load that found it gets no answer.
#
# Runs in the caller's Wine session (scripts/wine-session.sh). A 32-bit pair
# runs with the 32-bit loader; where that is emulated (about a minute a
# process) the MP3 and the classic file dialog are left out, which 32-bit
# Wine cannot do there (the 32-bit suites leave them out for the same reason),
# and so is the program's start, which runs the same code as the x86_64
# program's start and would cost another minute or more.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if (($# != 4)); then
    echo "usage: $0 <Tonvaro.exe> <tonvaro_library_users.exe> <tonvaro_planted_library.dll>" \
        "<tonvaro_release_driver.exe>" >&2
    exit 2
fi
program="$(realpath "$1")"
users="$(realpath "$2")"
planted="$(realpath "$3")"
driver="$(realpath "$4")"
source "$here/../../scripts/sound-fixtures.sh"

# The libraries the program loads while it runs.
readonly libraries=(winmm shell32 uxtheme comdlg32 oleacc oleaut32)
# Those whose markers are judged (see above for uxtheme).
readonly judged=(winmm shell32 comdlg32 oleacc oleaut32)
overrides="$(IFS=,; echo "${libraries[*]}")=n,b"

work="$(mktemp -d /tmp/tonvaro-planted.XXXXXX)"
apps="$work/Apps"
mkdir -p "$apps"
failures=0
started=$SECONDS
trap '((failures > 0)) && echo "kept for a look: $work" || rm -rf "$work"' EXIT

WinePath() {
    local p="Z:$1"
    echo "${p//\//\\}"
}

case "$(od -An -tx2 -j$(($(od -An -tu4 -j60 -N4 "$program" | tr -d ' ') + 4)) -N2 "$program" | tr -d ' ')" in
    014c) loader=/usr/lib/wine/wine ;;
    8664) loader=/usr/lib/wine/wine64 ;;
    *) echo "FAILED: $program is no PE program for x86 or x86_64"; exit 1 ;;
esac
# A binfmt_misc entry for i386 ELF programs means that 32-bit Wine runs
# under an emulator (as scripts/run-suite.sh tells).
emulated=no
if [[ "$loader" == /usr/lib/wine/wine ]]; then
    for entry in /proc/sys/fs/binfmt_misc/*; do
        if grep -qx enabled "$entry" 2>/dev/null &&
            grep -q '^magic 7f454c4601010100000000000000000002000300' "$entry"; then
            emulated=yes
        fi
    done
fi
echo "environment: $(basename "$loader") $([[ $emulated == yes ]] && echo "under emulation" ||
    echo natively); WINEDLLOVERRIDES=$overrides"

MakeSoundFixtures "$work/pliki"
wav="$(WinePath "$work/pliki/dzwonek ćma.wav")"
mp3="$(WinePath "$work/pliki/dzwonek ćma.mp3")"
pick="$mp3"
if [[ $emulated == yes ]]; then
    mp3=- pick=-
    echo "skipped: the MP3 and the classic file dialog, which 32-bit Wine cannot do under emulation"
fi

cp "$program" "$apps/Tonvaro.exe"
cp "$users" "$apps/tonvaro_library_users.exe"
for library in "${libraries[@]}"; do
    cp "$planted" "$apps/$library.dll"
done

# The program started from the folder and closed through its window.
StartAndClose() {
    local program_pid step
    (cd "$apps" && WINEDLLOVERRIDES="$overrides" exec "$loader" Tonvaro.exe </dev/null \
        >"$work/program.log" 2>&1) &
    program_pid=$!
    for step in "wait-window 300" close; do
        # Through a file, not a pipe: see tests/xdnd/release-preview-drop.sh.
        /usr/lib/wine/wine64 "$driver" $step </dev/null >"$work/step.txt" 2>&1 || {
            echo "FAILED: driver step $step"
            failures=$((failures + 1))
        }
        tr -d '\r' <"$work/step.txt"
    done
    for _ in $(seq 300); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "FAILED: the program still runs 30 s after it was closed"
        failures=$((failures + 1))
        kill "$program_pid" 2>/dev/null || true
    fi
    wait "$program_pid" 2>/dev/null || true
}

echo "== every place that loads a library, called once"
status=0
(cd "$apps" && WINEDLLOVERRIDES="$overrides" timeout 300 "$loader" tonvaro_library_users.exe \
    "$wav" "$mp3" "$pick" </dev/null >"$work/users.txt" 2>&1) || status=$?
tr -d '\r' <"$work/users.txt"
if ((status != 0)); then
    echo "FAILED: tonvaro_library_users ended with status $status"
    failures=$((failures + 1))
fi

echo "== the program started and closed"
if [[ $emulated == yes ]]; then
    echo "skipped: the program's start, the same code as the x86_64 program's, a minute or more here"
else
    StartAndClose
fi

echo "== planted libraries loaded"
if [[ -e "$apps/uxtheme.dll.loaded" ]]; then
    echo "note: Wine's own libraries tried the planted uxtheme.dll" \
        "$(wc -l <"$apps/uxtheme.dll.loaded") times"
fi
for library in "${judged[@]}"; do
    marker="$apps/$library.dll.loaded"
    if [[ -e "$marker" ]]; then
        echo "FAILED: the planted $library.dll was loaded by" \
            "$(sort -u "$marker" | sed 's/.*\\//' | tr '\n' ' ')"
        failures=$((failures + 1))
    else
        echo "ok: the planted $library.dll was not loaded"
    fi
done
echo "planted libraries: $failures failures; $((SECONDS - started)) s in all"
((failures == 0))
