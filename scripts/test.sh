#!/usr/bin/env bash
# Builds and runs every test: the core natively (with sanitizers), everything
# under wine64 (the 32-bit release program once, black box), the core and
# window tests again as 32-bit programs under 32-bit Wine, the shipped program
# with real X input and real drags, the window on small and high-DPI screens,
# and builds the 32-bit release.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Every stage is timed; the table of stages is printed at the end, and when a
# stage fails, so that it shows where the time went.
stage_names=()
stage_seconds=()
run_started=$SECONDS
# Stage <name> <command...>: runs the command and records its time under name.
Stage() {
    local name="$1" started=$SECONDS rc=0
    shift
    "$@" || rc=$?
    stage_names+=("$name")
    stage_seconds+=($((SECONDS - started)))
    ((rc == 0)) || stage_names[-1]+=" (FAILED)"
    return "$rc"
}
PrintStages() {
    local i s
    echo "test.sh: time by stage"
    for i in "${!stage_names[@]}"; do
        s=${stage_seconds[$i]}
        printf '  %-60s %3dm%02ds\n' "${stage_names[$i]}" $((s / 60)) $((s % 60))
    done
    s=$((SECONDS - run_started))
    printf '  %-60s %3dm%02ds\n' "all" $((s / 60)) $((s % 60))
}
trap PrintStages EXIT

Stage "set-up" bash scripts/setup.sh

# The sources must be clang-format clean.
FormatCheck() { git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; }
Stage "format check" FormatCheck

Stage "native: configure" cmake --preset native
Stage "native: build" cmake --build --preset native
Stage "native: tests (sanitizers)" ctest --preset native
# The real sound files that the core tests read when run by hand, as below.
source scripts/sound-fixtures.sh
Stage "sound fixtures" MakeSoundFixtures "$root/build/fixtures"

# The core once more without sanitizers, under valgrind (fewer random cases:
# valgrind is slow).
Stage "valgrind: configure" cmake --preset valgrind
Stage "valgrind: build" cmake --build --preset valgrind --target tonvaro_core_tests
TONVARO_PROPERTY_CASES=10000 Stage "valgrind: core tests" valgrind -q --error-exitcode=1 --leak-check=full \
    build/valgrind/tests/tonvaro_core_tests --gtest_brief=1

Stage "win32: configure" cmake --preset win32
Stage "win32: build and release archive" cmake --build --preset win32 --target all package
contents="$(unzip -Z1 build/win32/Tonvaro-*-win32.zip | sort | tr '\n' ' ')"
[[ "$contents" == "CZYTAJ.txt Tonvaro.exe " ]] || { echo "release archive holds: $contents" >&2; exit 1; }

Stage "win64: configure" cmake --preset win64 -DTONVARO_RELEASE_EXE="$root/build/win32/Tonvaro.exe"
Stage "win64: build" cmake --build --preset win64
# The core and window tests once more as 32-bit programs (the posix thread
# model, which GoogleTest needs; the release keeps win32). Built by target:
# they run below without ctest, so test discovery never runs.
Stage "win32-tests: configure" cmake --preset win32-tests
Stage "win32-tests: build" cmake --build --preset win32-tests
source scripts/wine-session.sh
source scripts/fault-mounts.sh
trap 'StopWineSession; StopFaultMounts "$root/build/faults"; PrintStages' EXIT
StartFaultMounts "$root/build/faults"
failed32=()
Stage "wine session" StartWineSession "$root/build/wineprefix"
# Real sound files for the preview tests.
source scripts/sound-fixtures.sh
MakeSoundFixtures "$root/build/fixtures"
# Wine very rarely fails to start a process at all (seen once in a few hundred
# starts, right after the session began: no output, not even from main). A
# test that fails is run again, up to twice; the tests are deterministic, so a
# real failure fails every time.
Stage "win64: ctest (wine64)" ctest --preset win64 --repeat until-pass:3

# The x86_64 build started beside what a replace cut short left after its
# staging folder was removed by hand: the old set stays whole.
Stage "recovery at start (x86_64, from outside)" bash tests/blackbox/recovery-at-start.sh \
    build/win64/Tonvaro.exe build/win64/tests/xdnd/tonvaro_release_driver.exe ||
    failed32+=("recovery at start on the x86_64 build")

# The 32-bit suites under 32-bit Wine, in the same session and prefix (a
# 64-bit prefix runs 32-bit programs as well), each suite in one process:
# where 32-bit Linux programs run only under emulation, every start costs
# about 50 s. Every test that did not pass in 32 bits is named.
# Measured here, under emulation only: 32-bit Wine crashes (SIGSEGV) while
# GStreamer decodes an MP3 for the multimedia functions (WAV playback works),
# and the classic file dialog hangs for good (one call in the dialog's thread
# goes on under another thread's identity, so a message to its own combo box
# waits for itself). The drop filter test starts two 32-bit processes, silent
# for about 3 minutes there, close to the suite's limit for a hung test; the
# real crash test starts one 32-bit process for each step of a save (15 in
# all); and emulated 32-bit Wine crashes (SIGSEGV) when a test starts Linux's
# ln to make a symbolic link, and (seen once) right after the pack test that
# refuses targets which are no plain file. Natively every test runs.
export TONVARO_SUITE32_LEAVE_OUT_UNDER_EMULATION="RealPlayback.AnMp3PlaysThroughMciAndTheWindowLearnsWhenItEnds:RealPlayback.StopEndsAnMp3AtOnce:*/WindowsXP:*/Windows98:*/VersionUnknown:Commands.ClassicDialogLibraryStaysLoadedAfterItsDialogCloses:LoadFromWindow.TheMenusDialogOffersSetsAndStartsBesideTheProgram:DropFilter.*:*/CrashRecoveryTest.AProcessEnded*:TransactionEdgesTest.*Link*:PackSetTest.RefusesATargetThatIsNoPlainFileOrPartOfTheSet"
export TONVARO_SUITE32_LEAVE_OUT_REASON="left out under emulation, where 32-bit Wine crashes decoding an MP3 and starting a Linux program, its classic file dialog hangs and each process start takes a minute or more; run by the x86_64 suite"
for suite in core ui; do
    Stage "32-bit $suite suite" bash scripts/run-suite32.sh "$suite" "build/win32-tests/tests/tonvaro_${suite}_tests.exe" \
        "build/win32-tests/$suite.log" "build/win64/tests/tonvaro_${suite}_tests.exe" ||
        failed32+=("32-bit $suite tests")
done
# The 32-bit release program with real X input: closing with unsaved work.
Stage "32-bit release: real X input" bash tests/blackbox/x-input.sh build/win32/Tonvaro.exe build/win64/tests/tonvaro_driver.exe \
    build/x-input || failed32+=("the 32-bit release with real X input")
# The window on 1366 x 768 and 1024 x 768 screens at 96, 120, 144 and 192 DPI,
# and on a large one at 96 DPI: the x86_64 build, started once per screen and
# DPI (a few seconds each), in a Wine session and displays of its own.
Stage "screens and DPI" bash tests/screens/screens.sh build/win64/Tonvaro.exe \
    build/win64/tests/xdnd/tonvaro_release_driver.exe build/native/tests/xdnd/tonvaro_xdnd_drop ||
    failed32+=("the window on small and high-DPI screens")
# Drops from another X client and the list's context menu on the shipped
# program; the x86_64 build as well, for the MP3 preview that 32-bit Wine
# cannot play under emulation.
for program in build/win32/Tonvaro.exe build/win64/Tonvaro.exe; do
    Stage "drops and preview: ${program#build/}" bash tests/xdnd/release-preview-drop.sh "$program" build/native/tests/xdnd/tonvaro_xdnd_drop \
        build/win64/tests/xdnd/tonvaro_release_driver.exe ||
        failed32+=("drops and preview on $program")
done
# Long work: about 1 GB generated on the disk by the x86_64 build while
# another process asks its window for an answer all along, then stopped with
# Esc; the stop with Esc on the shipped 32-bit program too, with less.
Stage "long work: win64" bash tests/xdnd/long-work.sh build/win64/Tonvaro.exe build/native/tests/xdnd/tonvaro_xdnd_drop \
    build/win64/tests/xdnd/tonvaro_release_driver.exe 32 32 answer ||
    failed32+=("long work on the x86_64 build")
Stage "long work: win32" bash tests/xdnd/long-work.sh build/win32/Tonvaro.exe build/native/tests/xdnd/tonvaro_xdnd_drop \
    build/win64/tests/xdnd/tonvaro_release_driver.exe 24 32 ||
    failed32+=("long work stopped on the 32-bit release")
# Libraries planted beside the 32-bit release and the 32-bit callers of every
# library it loads while it runs (the x86_64 pair runs with ctest above).
Stage "planted libraries (32-bit)" bash tests/planted/planted-libraries.sh build/win32/Tonvaro.exe \
    build/win32-tests/tests/planted/tonvaro_library_users.exe \
    build/win32-tests/tests/planted/tonvaro_planted_library.dll \
    build/win64/tests/xdnd/tonvaro_release_driver.exe ||
    failed32+=("libraries planted beside the 32-bit release")
if ((${#failed32[@]})); then
    printf 'test.sh: FAILED: %s\n' "${failed32[@]}" >&2
    exit 1
fi
echo "test.sh: all tests passed"
