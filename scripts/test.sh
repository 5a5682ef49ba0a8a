#!/usr/bin/env bash
# Builds and runs every test: the core natively (with sanitizers), everything
# under wine64 (the 32-bit release program once, black box), the core and
# window tests again as 32-bit programs under 32-bit Wine, the shipped program
# with real X input and real drags, the window on small and high-DPI screens,
# and builds the 32-bit release.
#
# Every preset is built once. The tests run in four lanes at the same time,
# each with its own folders (and, for Wine, its own prefix, server, display
# and fault mounts): the 32-bit suites and scripts; the x86_64 ones; the
# native core tests; valgrind. Each lane starts as soon as its programs are
# built (the 32-bit tests first, then the x86_64 build, valgrind's and the
# native one), while the next preset builds beside it with two jobs. The Wine lanes
# spend much of their time waiting on windows, timers and emulated starts.
# Each lane's output is kept in build/lanes/<lane>.log and shown whole when
# the lane ends; a lane that fails names what failed, and the command exits
# non-zero.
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
# The program's folders include one another in one direction only.
Stage "include direction" python3 scripts/check-includes.py

# Every preset is configured first; each is then built once, in the order
# the lanes need them: a lane starts as soon as its programs are built.
Stage "native: configure" cmake --preset native
# The core once more without sanitizers, under valgrind (fewer random cases:
# valgrind is slow).
Stage "valgrind: configure" cmake --preset valgrind
Stage "win32: configure" cmake --preset win32
Stage "win64: configure" cmake --preset win64 -DTONVARO_RELEASE_EXE="$root/build/win32/Tonvaro.exe"
# The core and window tests once more as 32-bit programs (the posix thread
# model, which GoogleTest needs; the release keeps win32). Built by target:
# they run below without ctest, so test discovery never runs.
Stage "win32-tests: configure" cmake --preset win32-tests

# The X11 drag source that the Wine lanes' scripts drop files with.
Stage "native: drag source" cmake --build --preset native --target tonvaro_xdnd_drop
# The 32-bit lane is the longest: its programs are built first, with the
# x86_64 helper that holds files for its window suite (one small program).
Stage "win32-tests: build" cmake --build --preset win32-tests
Stage "win64: the file-holding helper" cmake --build --preset win64 --target tonvaro_hold_file

# The real sound files that the core tests read when run by hand, and the
# preview tests under Wine.
source scripts/sound-fixtures.sh
Stage "sound fixtures" MakeSoundFixtures "$root/build/fixtures"

source scripts/wine-session.sh
source scripts/fault-mounts.sh
lanes="$root/build/lanes"
rm -rf "$lanes"
mkdir -p "$lanes"
# The Wine sessions are started one after the other here (each takes the
# first free display), then handed to their lanes.
lane_sessions=()
lane_pids=()
lane_names=()
StopLaneSessions() {
    local session prefix xvfb pid
    # A build that failed while lanes ran ends them too.
    for pid in "${lane_pids[@]}"; do
        pkill -TERM -P "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
    done
    for session in "${lane_sessions[@]}"; do
        read -r prefix xvfb <<<"$session"
        WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
        if [[ "$xvfb" != - ]]; then
            kill "$xvfb" 2>/dev/null || true
            wait "$xvfb" 2>/dev/null || true
        fi
    done
    StopFaultMounts "$root/build/faults"
    StopFaultMounts "$root/build/lane32/faults"
}
trap 'StopLaneSessions; PrintStages' EXIT
# StartLaneSession <name> <prefix>: a Wine session of its own, its
# environment saved in build/lanes/<name>.env for the lane to take.
StartLaneSession() {
    local name="$1" prefix="$2"
    (
        if [[ "$name" != win64 ]]; then
            unset DISPLAY
        fi
        StartWineSession "$prefix"
        declare -p DISPLAY WINEPREFIX TONVARO_WINEPREFIX XDG_DATA_HOME ALSA_CONFIG_PATH |
            sed 's/^declare -x /export /; s/^declare -- /export /' >"$lanes/$name.env"
        echo "$prefix ${WINE_SESSION_XVFB:--}" >"$lanes/$name.session"
    )
    lane_sessions+=("$(cat "$lanes/$name.session")")
}
Stage "wine sessions" eval 'StartLaneSession win64 "$root/build/wineprefix" &&
    StartLaneSession win32 "$root/build/lane32/wineprefix"'

# Lane <name> <function>: runs the function in the background; its output
# goes to build/lanes/<name>.log, its stage times to <name>.times, and what
# failed to <name>.failed.
Lane() {
    local name="$1" function="$2"
    (
        set +e
        stage_names=()
        stage_seconds=()
        failed=()
        LaneFailed() { failed+=("$1"); }
        [[ -f "$lanes/$name.env" ]] && source "$lanes/$name.env"
        "$function"
        for i in "${!stage_names[@]}"; do
            printf '%s\t%s\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
        done >"$lanes/$name.times"
        printf '%s\n' "${failed[@]}" | sed '/^$/d' >"$lanes/$name.failed"
    ) >"$lanes/$name.log" 2>&1 &
    lane_pids+=($!)
    lane_names+=("$name")
}

NativeLane() {
    # Two at a time: some of these tests wait on files and processes.
    Stage "native: tests (sanitizers)" ctest --preset native --parallel 2 ||
        LaneFailed "native core tests (sanitizers)"
}

# The core tests under valgrind in two halves at once (GoogleTest's shards),
# each half's output kept apart and shown whole: valgrind runs a program on one
# processor, and at the end of the run the other one is free.
ValgrindCoreTests() {
    local shard status=0
    local -a pids=()
    for shard in 0 1; do
        TONVARO_PROPERTY_CASES=10000 GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard \
            valgrind -q --error-exitcode=1 --leak-check=full \
            build/valgrind/tests/tonvaro_core_tests --gtest_brief=1 \
            >"$lanes/valgrind-$shard.out" 2>&1 &
        pids+=($!)
    done
    for shard in 0 1; do
        wait "${pids[$shard]}" || status=1
        echo "----- valgrind, half $((shard + 1)) of 2 -----"
        cat "$lanes/valgrind-$shard.out"
    done
    return "$status"
}

ValgrindLane() {
    Stage "valgrind: core tests (two halves at once)" ValgrindCoreTests ||
        LaneFailed "core tests under valgrind"
}

# The 32-bit lane starts before the x86_64 build is done: it waits for it
# where it needs the x86_64 programs (the drivers, the suites' lists).
WaitForWin64Build() {
    while [[ ! -e "$lanes/win64.built" ]]; do sleep 5; done
}

Win64Lane() {
    StartFaultMounts "$root/build/faults"
    # The core and window suites each in one process (a start under Wine
    # costs about a second, and the suites hold over 500 tests), every test
    # not passed named; a test that hangs or crashes its process fails, and
    # the rest go on in a new one. As ctest did here before, a test that
    # fails is run again alone, up to twice, and named when it then passes.
    local suite
    for suite in core ui; do
        TONVARO_SUITE_WINE=/usr/lib/wine/wine64 TONVARO_SILENCE_LIMIT=120 TONVARO_SUITE_RERUNS=2 \
            Stage "x86_64 $suite suite (wine64)" bash scripts/run-suite.sh "x86_64 $suite" \
            "build/win64/tests/tonvaro_${suite}_tests.exe" "build/win64/$suite.log" \
            "build/win64/tests/tonvaro_${suite}_tests.exe" || LaneFailed "x86_64 $suite tests"
    done
    # The rest of ctest's tests: the shipped programs driven from outside and
    # libraries planted beside them. Wine very rarely fails to start a process
    # at all (seen once in a few hundred starts: no output, not even from
    # main); a test that fails is run again, up to twice. The tests are
    # deterministic, so a real failure fails every time.
    Stage "win64: ctest (wine64), the programs" ctest --preset win64 --label-exclude suite \
        --repeat until-pass:3 || LaneFailed "x86_64 tests under wine64"
    # The x86_64 build started beside what a replace cut short left after its
    # staging folder was removed by hand: the old set stays whole.
    Stage "recovery at start (x86_64, from outside)" bash tests/blackbox/recovery-at-start.sh \
        build/win64/Tonvaro.exe build/win64/tests/xdnd/tonvaro_release_driver.exe ||
        LaneFailed "recovery at start on the x86_64 build"
    # The window on 1366 x 768 and 1024 x 768 screens at 96, 120, 144 and 192
    # DPI, and on a large one at 96 DPI: the x86_64 build, started once per
    # screen and DPI (a few seconds each), in a Wine session and displays of
    # its own.
    Stage "screens and DPI" bash tests/screens/screens.sh build/win64/Tonvaro.exe \
        build/win64/tests/xdnd/tonvaro_release_driver.exe build/native/tests/xdnd/tonvaro_xdnd_drop ||
        LaneFailed "the window on small and high-DPI screens"
    # Drops from another X client and the list's context menu on the shipped
    # program; the x86_64 build as well, for the MP3 preview that 32-bit Wine
    # cannot play under emulation.
    Stage "drops and preview: win64/Tonvaro.exe" bash tests/xdnd/release-preview-drop.sh \
        build/win64/Tonvaro.exe build/native/tests/xdnd/tonvaro_xdnd_drop \
        build/win64/tests/xdnd/tonvaro_release_driver.exe ||
        LaneFailed "drops and preview on build/win64/Tonvaro.exe"
    # Long work: about 1 GB generated on the disk by the x86_64 build while
    # another process asks its window for an answer all along, then stopped
    # with Esc; the stop with Esc on the shipped 32-bit program too, with less
    # (both here: they share their work folder).
    Stage "long work: win64" bash tests/xdnd/long-work.sh build/win64/Tonvaro.exe \
        build/native/tests/xdnd/tonvaro_xdnd_drop build/win64/tests/xdnd/tonvaro_release_driver.exe \
        32 32 answer || LaneFailed "long work on the x86_64 build"
    Stage "long work: win32" bash tests/xdnd/long-work.sh build/win32/Tonvaro.exe \
        build/native/tests/xdnd/tonvaro_xdnd_drop build/win64/tests/xdnd/tonvaro_release_driver.exe \
        24 32 || LaneFailed "long work stopped on the 32-bit release"
}

Win32Lane() {
    StartFaultMounts "$root/build/lane32/faults"
    # The 32-bit suites under 32-bit Wine, in a 64-bit prefix (which runs
    # 32-bit programs as well), each suite in one process: where 32-bit Linux
    # programs run only under emulation, every start costs about 50 s. Every
    # test that did not pass in 32 bits is named.
    # Measured here, under emulation only: 32-bit Wine crashes (SIGSEGV) while
    # GStreamer decodes an MP3 for the multimedia functions (WAV playback
    # works), and the classic file dialog hangs for good (one call in the
    # dialog's thread goes on under another thread's identity, so a message to
    # its own combo box waits for itself). The drop filter test starts two
    # 32-bit processes, silent for about 3 minutes there, close to the suite's
    # limit for a hung test; the real crash test starts one 32-bit process for
    # each step of a save (15 in all); and emulated 32-bit Wine crashes
    # (SIGSEGV) when a test starts Linux's ln to make a symbolic link, and
    # (seen once) right after the pack test that refuses targets which are no
    # plain file. Natively every test runs.
    export TONVARO_SUITE_LEAVE_OUT_UNDER_EMULATION="RealPlayback.AnMp3PlaysThroughMciAndTheWindowLearnsWhenItEnds:RealPlayback.StopEndsAnMp3AtOnce:*/WindowsXP:*/Windows98:*/VersionUnknown:Commands.ClassicDialogLibraryStaysLoadedAfterItsDialogCloses:LoadFromWindow.TheMenusDialogOffersSetsAndStartsBesideTheProgram:DropFilter.*:*/CrashRecoveryTest.AProcessEnded*:TransactionEdgesTest.*Link*:PackSetTest.RefusesATargetThatIsNoPlainFileOrPartOfTheSet"
    export TONVARO_SUITE_LEAVE_OUT_REASON="left out under emulation, where 32-bit Wine crashes decoding an MP3 and starting a Linux program, its classic file dialog hangs and each process start takes a minute or more; run by the x86_64 suite"
    # The tests that did not run are found from the x86_64 programs' lists,
    # which may still be being built when the core suite's process ends: the
    # window suite starts then, while the core suite waits for its list.
    export TONVARO_SUITE_LIST_READY="$lanes/win64.built"
    local core_started=$SECONDS core_status=0 core_pid core_ran
    rm -f "$lanes/win32-core.ran"
    TONVARO_SUITE_PROCESSES_DONE="$lanes/win32-core.ran" bash scripts/run-suite.sh "32-bit core" \
        build/win32-tests/tests/tonvaro_core_tests.exe build/win32-tests/core.log \
        build/win64/tests/tonvaro_core_tests.exe >"$lanes/win32-core.out" 2>&1 &
    core_pid=$!
    while kill -0 "$core_pid" 2>/dev/null && [[ ! -e "$lanes/win32-core.ran" ]]; do sleep 2; done
    core_ran=$((SECONDS - core_started))
    # One window test holds files from another process; the x86_64 helper
    # (built before the lanes) does that as well as the 32-bit one, and
    # starts in a second, where a 32-bit start takes minutes under emulation
    # on a busy machine.
    TONVARO_HOLD_FILE_EXE="$root/build/win64/tests/tonvaro_hold_file.exe" \
        Stage "32-bit ui suite" bash scripts/run-suite.sh "32-bit ui" \
        build/win32-tests/tests/tonvaro_ui_tests.exe build/win32-tests/ui.log \
        build/win64/tests/tonvaro_ui_tests.exe || LaneFailed "32-bit ui tests"
    wait "$core_pid" || core_status=$?
    cat "$lanes/win32-core.out"
    stage_names+=("32-bit core suite (its process; checked after the ui suite)")
    stage_seconds+=("$core_ran")
    if ((core_status != 0)); then
        stage_names[-1]+=" (FAILED)"
        LaneFailed "32-bit core tests"
    fi
    WaitForWin64Build
    # The 32-bit release program with real X input: closing with unsaved work.
    Stage "32-bit release: real X input" bash tests/blackbox/x-input.sh build/win32/Tonvaro.exe \
        build/win64/tests/tonvaro_driver.exe build/x-input ||
        LaneFailed "the 32-bit release with real X input"
    Stage "drops and preview: win32/Tonvaro.exe" bash tests/xdnd/release-preview-drop.sh \
        build/win32/Tonvaro.exe build/native/tests/xdnd/tonvaro_xdnd_drop \
        build/win64/tests/xdnd/tonvaro_release_driver.exe ||
        LaneFailed "drops and preview on build/win32/Tonvaro.exe"
    # Libraries planted beside the 32-bit release and the 32-bit callers of
    # every library it loads while it runs (the x86_64 pair runs with ctest).
    Stage "planted libraries (32-bit)" bash tests/planted/planted-libraries.sh \
        build/win32/Tonvaro.exe build/win32-tests/tests/planted/tonvaro_library_users.exe \
        build/win32-tests/tests/planted/tonvaro_planted_library.dll \
        build/win64/tests/xdnd/tonvaro_release_driver.exe ||
        LaneFailed "libraries planted beside the 32-bit release"
}

lanes_started=$SECONDS
Lane win32 Win32Lane
# The release, which the 32-bit lane drives only after its suites, and its
# archive.
Stage "win32: build and release archive" cmake --build --preset win32 --target all package -- -j 2 ||
    exit 1
contents="$(unzip -Z1 build/win32/Tonvaro-*-win32.zip | sort | tr '\n' ' ')"
[[ "$contents" == "CZYTAJ.txt Tonvaro.exe " ]] || { echo "release archive holds: $contents" >&2; exit 1; }
# The x86_64 lane is the longest after the 32-bit one: its build comes next,
# then valgrind's, whose run is long and on one processor. The builds beside
# running lanes take two jobs, so that the lanes keep their share.
Stage "win64: build" cmake --build --preset win64 -- -j 2 || exit 1
touch "$lanes/win64.built"
Lane win64 Win64Lane
Stage "valgrind: build" cmake --build --preset valgrind --target tonvaro_core_tests -- -j 2 ||
    exit 1
Lane valgrind ValgrindLane
Stage "native: build" cmake --build --preset native -- -j 2 || exit 1
Lane native NativeLane

# Waits for every lane, saying now and then which still run; then shows each
# lane's output whole and takes its times and failures.
failed=()
while :; do
    running=()
    for i in "${!lane_pids[@]}"; do
        kill -0 "${lane_pids[$i]}" 2>/dev/null && running+=("${lane_names[$i]}")
    done
    ((${#running[@]})) || break
    echo "test.sh: $((SECONDS - lanes_started)) s into the tests; running: ${running[*]}"
    sleep 60 &
    wait -n "${lane_pids[@]}" $! 2>/dev/null || true
done
for i in "${!lane_pids[@]}"; do
    name="${lane_names[$i]}"
    status=0
    wait "${lane_pids[$i]}" || status=$?
    echo
    echo "==================== lane $name ===================="
    cat "$lanes/$name.log"
    while IFS=$'\t' read -r stage seconds; do
        stage_names+=("[$name] $stage")
        stage_seconds+=("$seconds")
    done <"$lanes/$name.times" 2>/dev/null || true
    if ((status != 0)); then
        failed+=("the $name lane ended with status $status")
    fi
    while IFS= read -r line; do
        failed+=("$line")
    done <"$lanes/$name.failed" 2>/dev/null || true
    [[ -f "$lanes/$name.failed" ]] || failed+=("the $name lane ended before its end")
done
lane_pids=()  # all ended and waited for
stage_names+=("tests, all lanes at once")
stage_seconds+=($((SECONDS - lanes_started)))
if ((${#failed[@]})); then
    printf 'test.sh: FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "test.sh: all tests passed"
