#!/usr/bin/env bash
# The shipped program with real X input (xdotool on the virtual display), as a
# user would close it: with unsaved work Return in the name field asks first
# and "Nie" keeps everything; right after a generation it ends at once. In
# between, the keyboard alone: Tab through every control in reading order,
# the Alt keys of the fields and buttons, Delete on a row; the list of sets
# (Ctrl+O) with the arrows, F2 to rename, Delete and "Tak", Enter to open;
# "Nowy zestaw" from the list's menu empties the window. Before that, in
# the fresh window: Tab to the list, whose first row shows the focus mark,
# the menu key and Shift+F10 open the list's menu with nothing selected,
# "Wczytaj zestaw..." by its access key, and a double-click with the mouse
# gives row 0 the source box's choice.
#
#   tests/blackbox/x-input.sh <Tonvaro.exe> <tonvaro_driver.exe> <work folder>
#
# The driver (x86_64, its --steps form) starts the program and reads its
# windows; this script gives the clicks and keys in between. Inside a Wine
# session (scripts/wine-session.sh) it uses that one, else it starts its own
# in <work folder>/wineprefix. Every wait has a time limit; a failure prints
# "x-input: FAILED ..." and the script ends with exit code 1.
set -euo pipefail
if (($# != 3)); then
    echo "usage: $0 <Tonvaro.exe> <tonvaro_driver.exe> <work folder>" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="$(realpath "$1")"
driver="$(realpath "$2")"
work="$3"
mkdir -p "$work"
work="$(realpath "$work")"
started=$SECONDS

own_session=""
if [[ -z "${TONVARO_WINEPREFIX:-}" ]]; then
    source "$here/../../scripts/wine-session.sh"
    StartWineSession "$work/wineprefix"
    own_session=1
fi

# The message boxes' buttons come from Wine in the user's language: the
# program runs as for a Polish user. The locale is compiled into the work
# folder, so nothing outside it changes.
if [[ ! -d "$work/locale/pl_PL.UTF-8" ]]; then
    mkdir -p "$work/locale"
    localedef -i pl_PL -f UTF-8 "$work/locale/pl_PL.UTF-8" >/dev/null 2>&1 || true
fi
if [[ ! -d "$work/locale/pl_PL.UTF-8" ]]; then
    echo "x-input: FAILED: could not make the pl_PL.UTF-8 locale (Debian package locales)" >&2
    exit 1
fi

# A driver that has gone makes writing to it fail, not end this script.
trap '' PIPE
driver_pid=""
Cleanup() {
    local status=$?
    if [[ -n "$driver_pid" ]]; then
        # Standard input closed: the driver ends the program if it still runs.
        exec {driver_in}>&- 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$driver_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$driver_pid" 2>/dev/null || true
        wait "$driver_pid" 2>/dev/null || true
    fi
    if [[ -n "$own_session" ]]; then
        StopWineSession
    fi
    exit "$status"
}
trap Cleanup EXIT

Fail() {
    echo "x-input: FAILED: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null &&
        echo "x-input: the screen at the failure: $work/failure.png" >&2
    exit 1
}

coproc DRIVER {
    exec env LOCPATH="$work/locale" LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 \
        /usr/lib/wine/wine64 "$driver" --steps "$program" 2>&1
}
driver_pid=$DRIVER_PID
# Own copies of the pipes, the coprocess's closed: bash drops those when the
# driver ends, and the driver sees the end of its input only when no copy of
# the writing end is left open.
exec {driver_in}>&"${DRIVER[1]}" {driver_out}<&"${DRIVER[0]}"
eval "exec ${DRIVER[1]}>&- ${DRIVER[0]}<&-"

# Step <seconds> <step> [argument]: runs one step of the driver and prints
# what it checked; the seconds limit each line of its answer.
field=()
Step() {
    local limit="$1"
    shift
    echo "x-input: $*"
    printf '%s\n' "$*" >&"$driver_in" || Fail "$1: the driver is gone"
    local line
    while IFS= read -r -t "$limit" line <&"$driver_out"; do
        line="${line%$'\r'}"
        echo "    $line"
        case "$line" in
            "step ok") return 0 ;;
            "step FAILED") Fail "step \"$*\"" ;;
            name-field:*) read -r -a field <<<"${line#name-field: }" ;;
            row-point:*) read -r -a row <<<"${line#row-point: }" ;;
        esac
    done
    Fail "step \"$*\": no answer from the driver within $limit s"
}

# Run <seconds> <command>...: a real input command, with a time limit.
Run() {
    local limit="$1"
    shift
    echo "x-input: $*"
    timeout "$limit" "$@" || Fail "$* (exit code $?)"
}

ClickName() {
    Run 30 xdotool mousemove --sync "${field[0]}" "${field[1]}" click 1
    Step 120 focus-in-name
}

# 1, 2: started in a fresh folder (about 50 s where 32-bit Wine runs under
# emulation; the driver waits up to 6 minutes), "%error%" chosen in the
# source box, nothing selected in the list.
Step 420 start fresh
((${#field[@]} == 2)) || Fail "the driver gave no place for the name field"

# The list reached with Tab from "Nazwa" (Opis, Generuj, the list) shows
# the focus mark on its first row, nothing selected; the menu key opens the
# list's menu and Escape closes it; Shift+F10 opens it again and "w" chooses
# "Wczytaj zestaw...", whose dialog says so (it is cancelled).
ClickName
for id in 1003 1004 1001; do
    Run 30 xdotool key Tab
    Step 120 focus "$id"
done
Step 120 list-focus-mark
Run 30 xdotool key Menu
Step 120 menu
Run 30 xdotool key Escape
Step 120 menu gone
Run 30 xdotool key shift+F10
Step 120 menu
Run 30 xdotool key w
Step 120 set-picker

# A double-click on row 0 with the mouse gives it "%error%", without a
# dialog; the sets generated below hold it.
Step 120 row-point 0
((${#row[@]} == 2)) || Fail "the driver gave no place for row 0"
Run 30 xdotool mousemove --sync "${row[0]}" "${row[1]}" click --repeat 2 --delay 80 1
Step 120 row-selected 0

# 3: a name typed into the field and Return: the question.
ClickName
Run 60 xdotool type --delay 50 Zestaw
Step 120 name Zestaw
Run 30 xdotool key Return
Step 120 question

# 4: "Nie" is the default button: Return answers it and the window stays.
Run 30 xdotool key Return
Step 120 window-kept

# 5: the set generated; row 0's placeholder is in it.
Step 120 generate Zestaw

# 6: Alt+A puts the caret in "Autor"; Tab visits every control in reading
# order and comes back: Nazwa, Opis, Generuj, the list, Ustaw..., the source
# box, Usuń zaznaczenie, Zamknij, Autor (the ids of ui/resource.h).
Run 30 xdotool key alt+a
Step 120 focus 1002
for id in 1010 1003 1004 1001 1009 1014 1013 1 1002; do
    Run 30 xdotool key Tab
    Step 120 focus "$id"
done
Run 30 xdotool key shift+Tab
Step 120 focus 1

# 7: Alt+N, then typing: the text goes into "Nazwa" in place of what was
# there; Alt+G generates the set under that name, row 0 still in it.
Run 30 xdotool key alt+n
Step 120 focus 1010
Run 60 xdotool type --delay 50 Klawisze
Step 120 name Klawisze
Run 30 xdotool key alt+g
Step 120 generated Klawisze error

# 8: Delete on row 0 (clicked) clears it: Alt+Z asks about that unsaved
# change, and "Nie" keeps the window; the set generated under a new name
# (Alt+N, typing, Alt+G) has row 0 empty.
Step 120 row-point 0
((${#row[@]} == 2)) || Fail "the driver gave no place for row 0"
Run 30 xdotool mousemove --sync "${row[0]}" "${row[1]}" click 1
Step 120 focus 1001
Run 30 xdotool key Delete
Run 30 xdotool key alt+z
Step 120 question
Run 30 xdotool key Return
Step 120 window-kept
Run 30 xdotool key alt+n
Run 60 xdotool type --delay 50 Wyczyszczony
Step 120 name Wyczyszczony
Run 30 xdotool key alt+g
Step 120 generated Wyczyszczony empty

# 9: the sets beside the program, with keys alone. A set with a real WAV is
# written beside the three generated above (Klawisze, Organy, Wyczyszczony,
# Zestaw by name); Ctrl+O lists them, the first selected; Down selects
# Organy; F2 edits its name in place, and the name typed with Enter renames
# its folder and descriptor, whose row names the sound under the new folder.
# Up selects Klawisze; Delete asks, "t" answers "Tak", and the set leaves the
# program's folder. Enter opens the first set, Piszczalki, in the window.
# The new name is typed in ASCII: xdotool types a letter that is not on
# the keyboard map by remapping a key for a moment, and under load the
# program once read the key after the remap had ended ("ł" was lost).
Step 120 plant-set Organy
Run 30 xdotool key ctrl+o
Step 120 set-list 4
Run 30 xdotool key Down
Step 120 set-row 1
Run 30 xdotool key F2
Step 120 renaming Organy
Run 60 xdotool type --delay 50 Piszczalki
Run 30 xdotool key Return
Step 120 renamed Organy Piszczalki
Run 30 xdotool key Up
Step 120 set-row 0
Run 30 xdotool key Delete
Step 120 delete-question Klawisze
Run 30 xdotool key t
Step 120 deleted Klawisze
Run 30 xdotool key Return
Step 120 opened Piszczalki

# 10: "Nowy zestaw" from the list's menu (the menu key, "n") empties the
# window without a question: nothing is unsaved right after an open. The
# set generated next under a typed name has no row with a value.
Run 30 xdotool key Menu
Step 120 menu
Run 30 xdotool key n
Step 120 emptied
Run 30 xdotool key alt+n
Run 60 xdotool type --delay 50 Pusty
Step 120 name Pusty
Run 30 xdotool key alt+g
Step 120 generated Pusty none

# 11: nothing unsaved: Return in the name field ends the program at once.
ClickName
Run 30 xdotool key Return
Step 120 ended

exec {driver_in}>&-
line=""
while IFS= read -r -t 60 line <&"$driver_out"; do
    echo "    ${line%$'\r'}"
done
wait "$driver_pid" || Fail "the driver ended with a failure"
driver_pid=""
echo "x-input: passed in $((SECONDS - started)) s"
