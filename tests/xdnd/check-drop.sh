#!/usr/bin/env bash
# Checks tonvaro_xdnd_drop against Wine: drops files with Polish and other
# non-ASCII names on the windows of tonvaro_drop_target and compares what the
# program got (receiver, DragQueryPoint, DragQueryFileW paths) with what was
# dropped, in a Wine session of its own.
#
#   tests/xdnd/check-drop.sh <tonvaro_xdnd_drop> <tonvaro_drop_target.exe> [<wine loader>]
#
# The loader is /usr/lib/wine/wine64 by default; give /usr/lib/wine/wine for a
# 32-bit target (where that runs under emulation, its start takes about a minute).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if (($# < 2)); then
    echo "usage: $0 <tonvaro_xdnd_drop> <tonvaro_drop_target.exe> [<wine loader>]" >&2
    exit 2
fi
drop="$(realpath "$1")"
target="$(realpath "$2")"
loader="${3:-/usr/lib/wine/wine64}"

work="$(mktemp -d /tmp/tonvaro-xdnd.XXXXXX)"
source "$here/../../scripts/wine-session.sh"
# A display of its own: nothing else may cover the windows or share their titles.
unset DISPLAY
StartWineSession "$work/wineprefix"
target_pid=""
finish() {
    [[ -n "$target_pid" ]] && kill "$target_pid" 2>/dev/null
    StopWineSession
    rm -rf "$work"
}
trap finish EXIT

passes=0
failures=0
check() { # <what> <expected> <actual>
    if [[ "$2" == "$3" ]]; then
        echo "ok: $1"
        passes=$((passes + 1))
    else
        printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

# File names a user may well drop: Polish letters, a folder with them, the
# characters a URI must escape or may leave alone, a letter outside the BMP.
# Each arrives as it is; a name with a character Windows forbids ('?') arrives
# too, but Wine cannot find the file by it.
# exists or missing for the program | name
names=(
    "exists|żółw.wav"
    "exists|Zażółć gęślą jaźń/ŻÓŁW 100% #1.MP3"
    "exists|a b;c&d=e+f,g'h(i)j[k]l!\$.wav"
    "exists|Ünïcödé Жж 日本 🎵.wav"
    "exists|~tylda-_.wav"
    "exists|100%25.wav"
    "missing|pytanie?.wav"
)
WinePath() { local p="Z:$1"; echo "${p//\//\\}"; }
files=()
expected_files=""
for entry in "${names[@]}"; do
    file="$work/pliki/${entry#*|}"
    mkdir -p "$(dirname "$file")"
    : >"$file"
    files+=("$file")
    expected_files+="file ${entry%%|*} $(WinePath "$file")"$'\n'
done

report="$work/report.txt"
(cd "$work" && exec "$loader" "$target" "$(WinePath "$report")" </dev/null >/dev/null 2>&1) &
target_pid=$!
started=$(date +%s)
until grep -qx ready "$report" 2>/dev/null; do
    if (($(date +%s) - started > 600)) || ! kill -0 "$target_pid" 2>/dev/null; then
        echo "FAILED: $target did not start"
        exit 1
    fi
    sleep 0.2
done
echo "target started in $(($(date +%s) - started)) s"

# Geometry of window <name>: sets rect_{left,top,right,bottom}, client_{x,y,w,h}.
Geometry() {
    read -r rect_left rect_top rect_right rect_bottom client_x client_y client_w client_h < <(
        awk -v n="$1" '$1 == "window" && $2 == n { print $4, $5, $6, $7, $9, $10, $11, $12 }' "$report")
}
Geometry main
main_x=$client_x main_y=$client_y
below_x=$((client_x + client_w / 2)) below_y=$((client_y + client_h - 30))
caption_x=$((rect_left + (rect_right - rect_left) / 2)) caption_y=$(((rect_top + client_y) / 2))
Geometry list
list_x=$(((rect_left + rect_right) / 2)) list_y=$(((rect_top + rect_bottom) / 2))
Geometry child
child_ox=$client_x child_oy=$client_y
child_x=$(((rect_left + rect_right) / 2)) child_y=$(((rect_top + rect_bottom) / 2))
Geometry refusing
refusing_x=$(((rect_left + rect_right) / 2)) refusing_y=$(((rect_top + rect_bottom) / 2))

# What a drop at x,y on the window titled so gives: the tool's exit status and,
# when accepted, the window that got WM_DROPFILES and what DragQueryPoint said
# (the point in that window's client coordinates, 1 when inside the client area).
# title | x | y | status | receiver, point, client flag
cases=(
    "Upuść tutaj|$below_x|$below_y|0|main point $((below_x - main_x)) $((below_y - main_y)) client 1"
    "Upuść tutaj|$list_x|$list_y|0|main point $((list_x - main_x)) $((list_y - main_y)) client 1"
    "Upuść tutaj|$child_x|$child_y|0|child point $((child_x - child_ox)) $((child_y - child_oy)) client 1"
    "Upuść tutaj|$caption_x|$caption_y|0|main point $((caption_x - main_x)) $((caption_y - main_y)) client 0"
    "Bez upuszczania|$refusing_x|$refusing_y|1|"
    "Upuść tutaj|$refusing_x|$refusing_y|2|"
    "Upuść tutaj|1279|1023|2|"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r title x y status received <<<"$entry"
    what="\"$title\" at $x,$y"
    before=$(wc -l <"$report")
    start=$(date +%s%N)
    output=$("$drop" --timeout 30 --window-name "$title" --x "$x" --y "$y" "${files[@]}")
    actual_status=$?
    echo "  $(tail -n 1 <<<"$output") ($((($(date +%s%N) - start) / 1000000)) ms in all)"
    check "$what: exit status" "$status" "$actual_status"
    last=$(tail -n 1 <<<"$output")
    case "$status" in
        0) check "$what: last line" "dropped: accepted" "${last%%,*}" ;;
        1) check "$what: last line" "refused:" "${last%% *}" ;;
        2) check "$what: last line" "error:" "${last%% *}" ;;
    esac
    # The tool may end before the program has written its report: wait for it.
    if [[ "$status" == 0 ]]; then
        for _ in $(seq 50); do
            tail -n +$((before + 1)) "$report" | grep -qx end && break
            sleep 0.1
        done
    else
        sleep 0.5
    fi
    got=$(tail -n +$((before + 1)) "$report")
    if [[ "$status" == 0 ]]; then
        check "$what: received" "drop $received files ${#files[@]}" "$(head -n 1 <<<"$got")"
        check "$what: paths" "$expected_files" "$(sed -n '2,$p' <<<"$got" | grep -v '^end$')"$'\n'
    else
        check "$what: nothing received" "" "$got"
    fi
done

# A path that does not exist still arrives, as it was dropped.
before=$(wc -l <"$report")
"$drop" --window-name "Upuść tutaj" --x "$below_x" --y "$below_y" "$work/nie ma mnie.wav" >/dev/null
sleep 0.5
check "missing file passed on" "file missing $(WinePath "$work/nie ma mnie.wav")" \
    "$(tail -n +$((before + 1)) "$report" | grep '^file')"

output=$("$drop" --timeout 1 --window-name "Nie ma takiego okna" --x 10 --y 10 "${files[0]}")
check "no such window: exit status" "2" "$?"
check "no such window: message" "error: no window titled \"Nie ma takiego okna\" appeared within 1 s" \
    "$output"

echo "checks: $passes passed, $failures failed"
((failures == 0))
