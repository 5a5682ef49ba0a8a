#!/usr/bin/env bash
# The shipped program as a user meets it: sound files dragged from outside onto
# the event list, a drop beside the list, the list's context menu from the
# mouse and from the keyboard previewing what was dropped, a drop handle from
# another process, and the set generated from the dropped files; then that
# set reopened from the menu, a row changed by a drop and the set saved again
# under its own name, "Tak" chosen from the keyboard, the old set going to the
# Recycle Bin.
#
#   tests/xdnd/release-preview-drop.sh <Tonvaro.exe> <tonvaro_xdnd_drop> <tonvaro_release_driver.exe>
#
# Runs in the caller's Wine session (WINEPREFIX and DISPLAY set, one Wine
# server up; scripts/wine-session.sh). The program is started once, from a
# fresh folder holding a copy of it: a 32-bit program with the 32-bit loader
# (about a minute under emulation), an x86_64 one with wine64. The drops come
# from tonvaro_xdnd_drop, clicks and keys from xdotool; tonvaro_release_driver
# reads the window and its message boxes between them.
#
# The program's sound goes to ALSA's null device through ALSA's file plugin,
# which writes every playback into a file of its own: a preview that really
# plays leaves the sound's samples there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if (($# != 3)); then
    echo "usage: $0 <Tonvaro.exe> <tonvaro_xdnd_drop> <tonvaro_release_driver.exe>" >&2
    exit 2
fi
program="$(realpath "$1")"
drop="$(realpath "$2")"
driver="$(realpath "$3")"
source "$here/../../scripts/sound-fixtures.sh"

readonly title="Tonvaro v0.3"
readonly set_name="Dźwięki"
readonly skipped_text="Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły się na liście:"
readonly drop_on_row_text="Upuść pliki dźwiękowe na wiersz zdarzenia, od którego mają zostać przypisane."

work="$(mktemp -d /tmp/tonvaro-release-drop.XXXXXX)"
apps="$work/Apps"
captures="$work/played"
# What the program sends to the Recycle Bin: Wine's freedesktop trash under
# XDG_DATA_HOME, this run's own.
trash="$work/xdg-data/Trash"
mkdir -p "$apps" "$captures" "$work/xdg-data"
program_pid=""
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

finish() {
    if [[ -n "$program_pid" ]] && ProgramRunning; then
        if ((failures > 0)); then
            import -window root "$work/screen.png" 2>/dev/null || true
        fi
        echo "ending the program, which is still running"
        kill "$program_pid" 2>/dev/null || true
        for _ in $(seq 50); do
            ProgramRunning || break
            sleep 0.1
        done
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

Summary() {
    echo "checks: $passes passed, $failures failed, $skips skipped;" \
        "$((SECONDS - started)) s in all"
}

# Ends the run when going on makes no sense.
Abort() {
    Fail "$1"
    Summary
    exit 1
}

WinePath() {
    local p="Z:$1"
    echo "${p//\//\\}"
}

# Runs one driver step and shows what it checked; step_output keeps its lines
# (Wine's console ends them with CR LF). False when a check failed. The output
# goes through a file, not a pipe: a step may be the first window client and
# start Wine's desktop process, which keeps the step's output handles open
# for as long as it runs, so a pipe would never end.
step_output=""
Driver() {
    local status=0
    /usr/lib/wine/wine64 "$driver" "$@" </dev/null >"$work/step.txt" 2>&1 || status=$?
    # Wine very rarely fails to start a process at all (no output, not even
    # from its first line): such a step never ran, and is run once more.
    if ((status != 0)) && [[ ! -s "$work/step.txt" ]]; then
        echo "note: driver step $1 ended with status $status before any output; run again"
        status=0
        /usr/lib/wine/wine64 "$driver" "$@" </dev/null >"$work/step.txt" 2>&1 || status=$?
    fi
    step_output="$(tr -d '\r' <"$work/step.txt")"
    [[ -n "$step_output" ]] && echo "$step_output"
    passes=$((passes + $(grep -c '^ok:' <<<"$step_output" || true)))
    local failed
    failed=$(grep -c '^FAILED:' <<<"$step_output" || true)
    if ((status != 0 && failed == 0)); then
        echo "FAILED: driver step $1 ended with status $status"
        failed=1
    fi
    failures=$((failures + failed))
    ((failed == 0))
}

# A driver step whose failure is counted and the run goes on, unless the
# program has ended or lost its window (Wine keeps a crashed process while
# its debugger runs): then nothing is left to check.
Step() {
    Driver "$@" || true
    if ! ProgramRunning || grep -q '^FAILED: one main window' <<<"$step_output"; then
        sed 's/^/  program: /' "$work/program.log" | tail -n 5
        Abort "the program ended or lost its window, at step $1 or before"
    fi
}

# Sets x and y to the screen point a driver step printed last.
Point() {
    Driver "$@" || Abort "no point for $*"
    read -r x y <<<"$(tail -n 1 <<<"$step_output")"
    [[ "$x" =~ ^[0-9]+$ && "$y" =~ ^[0-9]+$ ]] || Abort "no point for $*: \"$x $y\""
}

# Drops the files at x,y on the program's window; the drop's effect follows
# later (Wine reports the drop finished before the program has handled it).
Drop() {
    local output status=0
    output="$("$drop" --timeout 60 --window-name "$title" --x "$x" --y "$y" "$@")" || status=$?
    Check "drop at $x,$y accepted and finished: $(tail -n 1 <<<"$output")" 0 "$status"
}

# The playbacks written so far, oldest first ("played", "played.0001", ...).
Captures() {
    find "$captures" -type f | sort
}

# Waits for one new playback after the given number of them and for it to
# end (its file stops growing); sets capture to its file. False when none came.
WaitForPlayback() { # <playbacks before>
    local before="$1" size="" last=-1
    capture=""
    for _ in $(seq 120); do
        if [[ -z "$capture" ]]; then
            capture="$(Captures | sed -n "$((before + 1))p")"
        fi
        if [[ -n "$capture" ]]; then
            size="$(stat -c %s "$capture")"
            [[ "$size" == "$last" && "$size" != 0 ]] && return 0
            last="$size"
        fi
        sleep 0.5
    done
    [[ -n "$capture" ]]
}

NonZeroBytes() {
    tr -d '\0' <"$1" | wc -c
}

# A context menu for the row under the mouse, answered with its "&Odtwórz".
PlayFromMenu() { # <row>
    Point row-point "$1"
    xdotool mousemove "$x" "$y" click 3
    Driver menu-shown || return 1
    xdotool key o
    Driver menu-gone
}

started=$SECONDS

# Test files: a spoken word as WAV and as MP3 under names with Polish letters,
# and a text file, which is no sound.
MakeSoundFixtures "$work/pliki"
wav="$work/pliki/dzwonek ćma.wav"
mp3="$work/pliki/dzwonek ćma.mp3"
note="$work/pliki/notatka.txt"
echo "notatka" >"$note"

# The loader that fits the program, and whether MCI can decode an MP3 there:
# Wine decodes through GStreamer, with the plugins of its own architecture.
pe_offset=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
machine=$(od -An -tx2 -j$((pe_offset + 4)) -N2 "$program" | tr -d ' ')
case "$machine" in
    014c) loader=/usr/lib/wine/wine arch=i386 ;;
    8664) loader=/usr/lib/wine/wine64 arch=amd64 ;;
    *) Abort "$program is no PE program for x86 or x86_64 (machine $machine)" ;;
esac
mp3_plays=yes
for package in gstreamer1.0-plugins-base gstreamer1.0-plugins-good; do
    if [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package:$arch" 2>/dev/null)" != "ii " ]]; then
        mp3_plays=no
    fi
done
echo "environment: $arch program under $loader; GStreamer plugins for $arch" \
    "$([[ $mp3_plays == yes ]] && echo installed || echo missing)"

cat >"$work/alsa-capture.conf" <<EOF
pcm.!default {
    type file
    slave.pcm "null"
    file "$captures/played"
    format "raw"
    truncate false
}
EOF

cp "$program" "$apps/Tonvaro.exe"
(cd "$apps" && ALSA_CONFIG_PATH="${ALSA_CONFIG_PATH:-/usr/share/alsa/alsa.conf}:$work/alsa-capture.conf" \
    XDG_DATA_HOME="$work/xdg-data" exec "$loader" Tonvaro.exe </dev/null >"$work/program.log" 2>&1) &
program_pid=$!
Driver wait-window 300 || Abort "the program's window did not appear"
echo "window shown $((SECONDS - started)) s after the start"
# Measured: 32-bit Wine under emulation (qemu-user) crashes while MCI opens an
# MP3 through GStreamer: any program's process ends with SIGSEGV after "wine
# client error: read: Bad file descriptor", a ten-line one that only opens and
# plays included. There the MP3 preview cannot be judged.
emulated=no
[[ "$(readlink "/proc/$program_pid/exe")" == *qemu* ]] && emulated=yes
echo "environment: the program runs $([[ $emulated == yes ]] && echo "under emulation" ||
    echo natively); an MP3 preview $(
    if [[ $mp3_plays == no ]]; then
        echo "must be refused with a message"
    elif [[ $emulated == no ]]; then
        echo "must play"
    else
        echo "is not judged"
    fi)"

echo "== three files dropped on the first row"
Point row-point 0
Drop "$wav" "$mp3" "$note"
Step expect-box "Błąd" "$skipped_text" "$(WinePath "$note")"
Step press-ok
Step selected 0
# The keyboard goes on where the drop changed the list.
Step focus 1001

echo "== a drop beside the list"
Point field-point 1002
Drop "$wav"
Step expect-box "Błąd" "$drop_on_row_text"
Step press-ok
Step selected 0

echo "== the WAV previewed from the menu of row 0"
playbacks=$(Captures | wc -l)
if PlayFromMenu 0 && WaitForPlayback "$playbacks"; then
    played=$(stat -c %s "$capture")
    samples=$(sox "$wav" -t raw - | wc -c)
    if cmp -s <(sox "$wav" -t raw -) "$capture"; then
        Pass "the WAV's samples played, all $played bytes of them"
    elif ((played > samples)) &&
        cmp -s <(sox "$wav" -t raw - | tr -d '\0') <(tr -d '\0' <"$capture"); then
        # On a busy machine the sound server fills an underrun with silence:
        # every sample of the WAV played, in order, with zeros between.
        Pass "the WAV's samples played, in order, with $((played - samples)) bytes of silence the sound server inserted"
    else
        Fail "what played is not the WAV's samples: $played bytes for $samples, $(NonZeroBytes "$capture") of them not zero"
    fi
else
    Fail "nothing played"
fi
Step no-box 2000

echo "== the MP3 previewed from the menu of row 1"
playbacks=$(Captures | wc -l)
if [[ "$mp3_plays" == yes && "$emulated" == yes ]]; then
    Skip "the MP3 preview, which Wine cannot play under emulation; the menu closed unused"
    Point row-point 1
    xdotool mousemove "$x" "$y" click 3
    Step menu-shown
    xdotool key Escape
    Step menu-gone
elif PlayFromMenu 1; then
    if [[ "$mp3_plays" == yes ]]; then
        if WaitForPlayback "$playbacks"; then
            sound=$(NonZeroBytes "$capture")
            if ((sound >= 10000)); then
                Pass "the MP3 played: $(stat -c %s "$capture") bytes, $sound of them not zero"
            else
                Fail "the MP3 played silence: $(stat -c %s "$capture") bytes, $sound not zero"
            fi
        else
            Fail "nothing played"
        fi
        Step no-box 2000
    else
        Step expect-box-starting "Błąd" "Nie można odtworzyć pliku:" "$(WinePath "$mp3")"
        Step press-ok
    fi
fi

echo "== the menu from the keyboard, at the selected row"
Step selected 1
# The pointer away from the window, where a menu opened at it would fit.
read -r width _ < <(xdotool getdisplaygeometry)
xdotool mousemove $((width - 200)) 20
xdotool key shift+F10
Step menu-at-row 1
xdotool key Escape
Step menu-gone
Step no-box 1000

echo "== a drop handle from another process"
Step post-foreign-drop
Step no-box 5000
Step alive

echo "== the set generated from the dropped files"
Step set-text 1010 "$set_name"
Step command 1004
Step expect-box "Tonvaro" "Poprawnie wygenerowano zestaw!"
Step press-ok

descriptor="$apps/$set_name.xml"
if [[ -f "$descriptor" ]]; then
    Check "row 0 has the WAV" 1 \
        "$(grep -cF "<item type=\"message.error\" file=\"$set_name\\dzwonek ćma.wav\"/>" "$descriptor")"
    Check "row 1 has the MP3" 1 \
        "$(grep -cF "<item type=\"message.warning\" file=\"$set_name\\dzwonek ćma.mp3\"/>" "$descriptor")"
    Check "no other row has a file" 2 "$(grep -c 'file="[^"]' "$descriptor")"
else
    Fail "no descriptor $descriptor"
fi
Check "the set folder holds the two sounds" "dzwonek ćma.mp3 dzwonek ćma.wav " \
    "$(ls "$apps/$set_name" 2>/dev/null | sort | tr '\n' ' ')"
for sound in "$wav" "$mp3"; do
    name="$(basename "$sound")"
    if cmp -s "$sound" "$apps/$set_name/$name"; then
        Pass "$name copied unchanged"
    else
        Fail "$name not copied unchanged"
    fi
done

echo "== the set reopened from the menu, a row changed by a drop, saved again under its name"
# What the first generation wrote, to be found again in the Recycle Bin. The
# dropped originals go away: the reopened rows must point into the set's own
# folder, and its unchanged sounds come from there.
mkdir -p "$work/first" "$work/originals"
cp -a "$apps/$set_name" "$descriptor" "$work/first/"
mv "$wav" "$mp3" "$work/originals/"
gong="$work/pliki/gong.wav"
sox -n -r 22050 -c 1 -b 16 "$gong" synth 0.3 sine 880
Point row-point 1
xdotool mousemove "$x" "$y" click 1
Step selected 1
Step focus 1001
xdotool key shift+F10
Step menu-shown
xdotool key w
Step menu-gone
Step file-dialog
# xdotool can lose a character beyond ASCII on a busy machine: what the box
# holds is read back, and typed again until it is the path.
for delay in 50 50 100 100 200 200; do
    xdotool key ctrl+a BackSpace
    xdotool type --delay "$delay" "$(WinePath "$descriptor")"
    Driver file-name
    [[ "$(tail -n 1 <<<"$step_output")" == "name: $(WinePath "$descriptor")" ]] && break
    echo "(typed again)"
done
xdotool key Return
Step box-gone
# Nothing was unsaved and every sound is there: no question, no notes.
Step no-box 2000
Point row-point 0
Drop "$gong"
Step no-box 1000
Step selected 0
Step focus 1001
xdotool key alt+g
# shellcheck disable=SC1111  # the program's own Polish quotation marks
Step expect-box "Tonvaro" "Zestaw „$set_name” już istnieje w folderze programu. Zastąpić go?"
# "Nie" is the default; the arrow key moves to the other button of the pair.
Step box-focus 7
xdotool key Left
Step box-focus 6
xdotool key Return
Step expect-box "Tonvaro" "Poprawnie wygenerowano zestaw!"
Step press-ok

if [[ -f "$descriptor" ]]; then
    Check "row 0 has the dropped sound" 1 \
        "$(grep -cF "<item type=\"message.error\" file=\"$set_name\\gong.wav\"/>" "$descriptor")"
    Check "row 1 still has the MP3" 1 \
        "$(grep -cF "<item type=\"message.warning\" file=\"$set_name\\dzwonek ćma.mp3\"/>" "$descriptor")"
    Check "no other row has a file" 2 "$(grep -c 'file="[^"]' "$descriptor")"
else
    Fail "no descriptor $descriptor after the replace"
fi
Check "the set folder holds the dropped sound and the unchanged one" "dzwonek ćma.mp3 gong.wav " \
    "$(ls "$apps/$set_name" 2>/dev/null | sort | tr '\n' ' ')"
for sound in "$gong" "$work/originals/dzwonek ćma.mp3"; do
    name="$(basename "$sound")"
    if cmp -s "$sound" "$apps/$set_name/$name"; then
        Pass "$name in the set, unchanged"
    else
        Fail "$name not in the set unchanged"
    fi
done
Check "beside the program only the set and the program" "$set_name $set_name.xml Tonvaro.exe " \
    "$(ls "$apps" | LC_ALL=C sort | tr '\n' ' ')"

# The old set in the Recycle Bin: Wine moves it into the freedesktop trash,
# each entry with a .trashinfo file whose Path= line holds the original path
# (percent-encoded).
declare -A trashed=()
for info in "$trash/info"/*.trashinfo; do
    [[ -f "$info" ]] || continue
    path="$(sed -n 's/^Path=//p' "$info")"
    path="$(printf '%b' "${path//%/\\x}")"
    entry="$(basename "$info" .trashinfo)"
    echo "in the Recycle Bin: $entry, from $path"
    trashed["$path"]="$trash/files/$entry"
done
# One item, the folder "<name> (poprzedni zestaw)" holding the old set under
# its own names: restored and moved out, it is the set exactly as it was.
old_set="${trashed["$apps/$set_name (poprzedni zestaw)"]:-}"
Check "one entry in the Recycle Bin" 1 "${#trashed[@]}"
Check "the old set in it under its own names" "$set_name $set_name.xml " \
    "$(ls "$old_set" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')"
if [[ -n "$old_set" ]] && diff -r "$work/first/$set_name" "$old_set/$set_name" >/dev/null; then
    Pass "the old set folder in the Recycle Bin, its sounds unchanged"
else
    Fail "the old set folder not in the Recycle Bin unchanged (\"$old_set\")"
fi
if [[ -n "$old_set" ]] && cmp -s "$work/first/$set_name.xml" "$old_set/$set_name.xml"; then
    Pass "the old descriptor in the Recycle Bin, unchanged"
else
    Fail "the old descriptor not in the Recycle Bin unchanged (\"$old_set\")"
fi

echo "== a friend's pack dropped on the window installs its set"
pack="$work/pobrane/Prezent od Ali.zip"
mkdir -p "$work/pobrane"
python3 - "$pack" "$gong" <<'PY'
import sys, zipfile
pack, gong = sys.argv[1], sys.argv[2]
descriptor = ('\ufeff<?xml version="1.0" encoding="UTF-8"?>\n<zykChimes author="Ala" description="">\n'
              '<item type="message.info" file="Prezent\\a.wav"/>\n</zykChimes>\n')
with zipfile.ZipFile(pack, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Prezent/Prezent.xml", descriptor.encode("utf-8"))
    z.write(gong, "Prezent/Prezent/a.wav")
    z.writestr("Prezent/czytaj.txt", "Dla Ciebie")
PY
Point row-point 0
Drop "$pack"
# shellcheck disable=SC1111  # the program's own Polish quotation marks
Step expect-box "Tonvaro" "Zainstalowano zestaw „Prezent”." "" \
    "Pominięto pliki z paczki, które nie należą do zestawu:" "Prezent/czytaj.txt"
Step press-ok
if cmp -s "$gong" "$apps/Prezent/a.wav"; then
    Pass "the pack's sound installed in the set's folder, unchanged"
else
    Fail "the pack's sound not installed unchanged"
fi
Check "the installed descriptor names it" 1 \
    "$(grep -cF '<item type="message.info" file="Prezent\a.wav"/>' "$apps/Prezent.xml" 2>/dev/null)"
Check "beside the program the two sets and the program, nothing else of the pack" \
    "$set_name $set_name.xml Prezent Prezent.xml Tonvaro.exe " \
    "$(ls "$apps" | LC_ALL=C sort | tr '\n' ' ')"
Check "the set's folder holds its one sound" "a.wav " "$(ls "$apps/Prezent" 2>/dev/null | tr '\n' ' ')"

echo "== the installed set packed again from the list's menu, into the file the save dialog is given"
# The menu by the keyboard: its last item is "Spakuj zestaw...". The name
# typed into the save dialog holds a space; ASCII only, as xdotool types it.
mkdir -p "$work/paczki"
packed="$work/paczki/Prezent dla Oli.zip"
Point row-point 0
xdotool mousemove "$x" "$y" click 1
Step focus 1001
xdotool key shift+F10
Step menu-shown
xdotool key Up Return
Step menu-gone
Step file-dialog
for _ in 1 2 3; do
    xdotool key ctrl+a BackSpace
    xdotool type --delay 50 "$(WinePath "$packed")"
    Driver file-name
    [[ "$(tail -n 1 <<<"$step_output")" == "name: $(WinePath "$packed")" ]] && break
    echo "(typed again)"
done
xdotool key Return
# shellcheck disable=SC1111  # the program's own Polish quotation marks
Step expect-box "Tonvaro" "Zestaw „Prezent” spakowano do pliku:" "$(WinePath "$packed")"
Step press-ok
Check "unzip tests the pack whole" 0 "$(unzip -tq "$packed" >/dev/null 2>&1; echo $?)"
Check "unzip lists the descriptor and the one sound, with their sizes" \
    "$(stat -c %s "$apps/Prezent.xml") Prezent.xml;$(stat -c %s "$gong") Prezent/a.wav;" \
    "$(unzip -Z1 "$packed" >/dev/null 2>&1 && unzip -l "$packed" | awk 'NR > 3 && $4 != "" && $1 ~ /^[0-9]+$/ {printf "%s %s;", $1, $4}')"
if unzip -p "$packed" Prezent/a.wav | cmp -s - "$gong" &&
    unzip -p "$packed" Prezent.xml | cmp -s - "$apps/Prezent.xml"; then
    Pass "the pack holds the set's descriptor and sound, bytes unchanged"
else
    Fail "the pack's descriptor or sound differs from the set's"
fi

if Driver close; then
    for _ in $(seq 300); do
        ProgramRunning || break
        sleep 0.1
    done
    if ProgramRunning; then
        Fail "the program's process still runs 30 s after its window ended it"
    fi
fi

Summary
((failures == 0))
