#!/usr/bin/env bash
# The program's window on small screens and at high DPI: on virtual displays
# of 1366 x 768 and 1024 x 768, with the prefix's LogPixels at 96, 120, 144
# and 192, the program starts with the whole window and every control inside
# the screen, at least four rows of the list showing and no control over
# another, and stays so when made as small as it goes; so does the dialog
# "Zestawy w folderze programu", every button as wide as its label. The widest messages
# (a dropped file under the longest path Windows allows, a set name nearly
# as long as the folder allows) show in a box that lies whole on the screen. On a
# 1280 x 1024 display at 96 DPI the window keeps the size it always had. A
# cut value in the list shows whole in a tooltip while the pointer rests on
# it.
#
#   tests/screens/screens.sh <Tonvaro.exe> <tonvaro_release_driver.exe> <tonvaro_xdnd_drop> [<docs folder>]
#
# Runs the x86_64 build (one start per screen and DPI costs a few seconds;
# the 32-bit release would cost about 50 s each under emulation), in its own
# Wine session and virtual displays, so it can run beside another session.
# With a docs folder it saves screen-144dpi.png (1366 x 768 at 144 DPI),
# long-path-box-144dpi.png and long-name-box-144dpi.png (there, the boxes
# naming the longest path and name) and cell-tooltip.png there. A failure
# prints "FAILED: ..."; the exit code is then 1.
set -euo pipefail
if (($# < 3 || $# > 4)); then
    echo "usage: $0 <Tonvaro.exe> <tonvaro_release_driver.exe> <tonvaro_xdnd_drop> [<docs folder>]" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="$(realpath "$1")"
driver="$(realpath "$2")"
drop="$(realpath "$3")"
docs="${4:+$(realpath "$4")}"
started=$SECONDS

# On a large screen at 96 DPI the window and its controls are where they
# have always been (measured with the program as it was before it fitted
# itself to the screen, with the template prefix's fonts).
readonly kLargeScreenWindow="window: 260,202 to 1020,822 (760 x 620), client 264,225 to 1016,818 (752 x 593)"

work="$(mktemp -d /tmp/tonvaro-screens.XXXXXX)"
failures=0
xvfb=""
program_pid=""
Finish() {
    local status=$?
    [[ -z "$program_pid" ]] || kill "$program_pid" 2>/dev/null || true
    [[ "${WINEPREFIX:-}" != "$work"/* ]] || /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
    if ((failures == 0)); then rm -rf "$work"; else echo "kept for a look: $work"; fi
    exit "$status"
}
trap Finish EXIT

Fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Driver <step>...: one step of the driver; its lines are shown, and kept in
# driver_output. They go through a file: a Wine process the driver starts
# (the desktop's explorer, when the last one has ended) inherits its output
# and would hold a pipe open, and the step with it, for as long as it runs.
Driver() {
    local status=0
    timeout 120 /usr/lib/wine/wine64 "$driver" "$@" >"$work/driver-output" 2>&1 </dev/null || status=$?
    driver_output="$(tr -d '\r' <"$work/driver-output")"
    sed 's/^/    /' <<<"$driver_output"
    if ((status != 0)); then
        Fail "driver step $* (exit code $status)"
    fi
    return "$status"
}

# A display of the given size, and a Wine session of its own on it.
StartScreen() {
    StartVirtualDisplay "$1"
    xvfb=$VIRTUAL_DISPLAY_PID
    StartWineServer
}

StopScreen() {
    /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
}

SetDpi() {
    local key
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        /usr/lib/wine/wine64 reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f \
            </dev/null >/dev/null 2>&1
    done
}

StartProgram() {
    local apps="$work/Apps-$1"
    mkdir -p "$apps"
    cp "$program" "$apps/Tonvaro.exe"
    (cd "$apps" && exec /usr/lib/wine/wine64 Tonvaro.exe </dev/null >/dev/null 2>&1) &
    program_pid=$!
    Driver wait-window 120
}

# A text file under a path of 259 characters as Windows sees it (Z: and the
# Linux path), the longest a file's path may be, of folders that each fit a
# line; a drop of it on a row is refused with a message naming the path.
# Measured: Wine breaks some long paths into lines by itself, beside
# backslashes, but not one with a dated folder near its start; that one it
# shows on one line wider than the screen unless the program breaks it, as
# Windows shows every path.
LongPathFile() {
    local LC_ALL=C.UTF-8
    local path="$work/Pobrane/Rozmowy-2024-05-17" folder="Dźwięki_powiadomień_komunikatora"
    local name="lista.txt"
    while ((2 + ${#path} + 1 + ${#folder} + 1 + ${#name} <= 259)); do
        path+="/$folder"
    done
    local pad=$((259 - 2 - ${#path} - 1 - ${#name} - 1))
    if ((pad > 0)); then
        path+="/$(printf 'W%.0s' $(seq "$pad"))"
    fi
    mkdir -p "$path"
    echo x >"$path/$name"
    echo "$path/$name"
}

# The text box-inside printed, its line breaks ("\n") taken out (no folder
# of the paths here begins with an "n").
ShownTextJoined() {
    sed -n 's/^text: "\(.*\)"$/\1/p' <<<"$driver_output" | sed 's/\\n//g'
}

# The widest messages the program shows: the dropped file under the longest
# path, then a set name about as long as the program's folder allows, taken
# by a folder that is no set. Each box lies inside the work area and shows
# what it names (the path whole, broken into lines; the name whole or
# shortened in the middle). The name field is emptied again, so nothing is
# left unsaved.
LongMessages() {
    local screen="$1" dpi="$2" long windows_long x y
    local skipped="Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły się na liście:"
    long="$(LongPathFile)"
    windows_long="Z:${long//\//\\}"
    local length
    length="$(LC_ALL=C.UTF-8 bash -c 'echo ${#1}' -- "$windows_long")"
    echo "  a drop of a file under a path of $length characters"
    Driver row-point 3 || return 0
    read -r x y < <(tail -n 1 <<<"$driver_output")
    timeout 60 "$drop" --timeout 60 --window-name "Tonvaro v0.3" --x "$x" --y "$y" "$long" >/dev/null ||
        Fail "the drop of a file under the longest path"
    Driver expect-box-starting "Błąd" "$skipped" || true
    if Driver box-inside; then
        [[ "$(ShownTextJoined)" == "$skipped$windows_long" ]] ||
            Fail "the box names the path whole: $(ShownTextJoined)"
    fi
    if [[ -n "$docs" && "$screen" == 1366x768 && "$dpi" == 144 ]]; then
        import -window root "$docs/long-path-box-144dpi.png"
        echo "saved $docs/long-path-box-144dpi.png"
    fi
    Driver press-ok || true
    local name
    name="$(printf 'W%.0s' $(seq 80))"
    mkdir -p "$work/Apps-$screen-$dpi/$name"
    Driver set-text 1010 "$name" || true
    Driver command 1004 || true
    if Driver box-inside; then
        local shown
        shown="$(ShownTextJoined)"
        [[ "$shown" =~ ^"W folderze programu jest już plik lub folder „WWW"W*(…W+)?"”, który nie jest zestawem dźwięków. Podaj inną nazwę."$ ]] ||
            Fail "the box names the folder: $shown"
    fi
    if [[ -n "$docs" && "$screen" == 1366x768 && "$dpi" == 144 ]]; then
        import -window root "$docs/long-name-box-144dpi.png"
        echo "saved $docs/long-name-box-144dpi.png"
    fi
    Driver press-ok || true
    Driver set-text 1010 "" || true
}

StopProgram() {
    Driver close || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# The private prefix: a copy of the template the session scripts use.
(
    unset TONVARO_WINEPREFIX
    source "$here/../../scripts/wine-env.sh"
    cp -a "$WINEPREFIX" "$work/prefix"
)
source "$here/../../scripts/wine-session.sh"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all

for screen in 1366x768 1024x768 1280x1024; do
    StartScreen "$screen"
    dpis=(96 120 144 192)
    [[ "$screen" == 1280x1024 ]] && dpis=(96)
    for dpi in "${dpis[@]}"; do
        echo "== $screen at $dpi DPI"
        SetDpi "$dpi"
        StartProgram "$screen-$dpi" || { StopScreen; continue; }
        Driver layout || true
        if [[ "$screen" == 1280x1024 ]]; then
            window="$(grep '^window: ' <<<"$driver_output")"
            [[ "$window" == "$kLargeScreenWindow" ]] ||
                Fail "on a large screen at 96 DPI the $window, not the $kLargeScreenWindow"
            # Each control in its place; the texts aside (the access keys).
            places="$(sed -n 's/^control \([-0-9]*\) \([A-Za-z0-9]*\) ".*": /\1 \2 /p' <<<"$driver_output" | sort)"
            diff <(sort "$here/large-screen-96dpi.txt") <(echo "$places") ||
                Fail "on a large screen at 96 DPI the controls moved (above: < before, > now)"
        fi
        if [[ -n "$docs" && "$screen" == 1366x768 && "$dpi" == 144 ]]; then
            sleep 1
            import -window root "$docs/screen-144dpi.png"
            echo "saved $docs/screen-144dpi.png"
        fi
        if [[ "$screen" == 1280x1024 ]]; then
            # A path longer than the "Plik" column, dropped on row 3; the
            # pointer then rests on its cell.
            long="$work/Dźwięki/Powiadomienia z komunikatora/Nowe wiadomości od znajomych/dźwięk nowej wiadomości.wav"
            mkdir -p "$(dirname "$long")"
            sox -n -r 8000 -c 1 "$long" trim 0 0.1 2>/dev/null || printf 'RIFF' >"$long"
            Driver row-point 3
            read -r x y < <(tail -n 1 <<<"$driver_output")
            timeout 60 "$drop" --timeout 60 --window-name "Tonvaro v0.3" --x "$x" --y "$y" "$long" ||
                Fail "the drop of a long path"
            Driver selected 3 || true
            xdotool mousemove "$((x + 250))" "$y"
            sleep 0.2
            xdotool mousemove "$((x + 260))" "$y"
            if Driver tip-shown; then
                read -r left top right bottom < <(tail -n 1 <<<"$driver_output")
                if [[ -n "$docs" ]]; then
                    import -window root -crop "$((right - x + 140))x$((bottom - y + 60))+$((x - 120))+$((y - 40))" \
                        "$docs/cell-tooltip.png"
                    echo "saved $docs/cell-tooltip.png"
                fi
            fi
        fi
        Driver smallest || true
        if [[ "$screen" != 1280x1024 ]]; then
            # The list of sets: inside the screen, its buttons whole and
            # apart, at its start and as small as it goes.
            Driver command 2006 || true
            Driver sets-layout || true
            Driver sets-smallest || true
            Driver sets-close || true
            LongMessages "$screen" "$dpi"
        fi
        if [[ "$screen" == 1280x1024 ]]; then
            # The drop left unsaved work: no question wanted here.
            kill "$program_pid" 2>/dev/null || true
            wait "$program_pid" 2>/dev/null || true
            program_pid=""
        else
            StopProgram
        fi
    done
    StopScreen
done

echo "screens: $failures failed, $((SECONDS - started)) s"
((failures == 0))
