#!/usr/bin/env bash
# Benchmarks: set generation, packing and installing against the loops that
# do the least the same work needs, start-up and memory against the plainest
# same window, and the release program's size and imports. Every figure is
# measured against its reference in the same run, the two taking turns round
# by round; the run ends with one table of the figures, their references,
# ratios and budgets, and the build each was measured on. Asserts nothing.
#
# Rounds: GENERATE_ROUNDS, WINDOW_ROUNDS, PACK_ROUNDS, STARTUP_ROUNDS,
# SET_LIST_ROUNDS.
# BENCH_DISK_WORK=<a folder on a disk> measures generation there as well,
# against a loop that copies and flushes each file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >/dev/null
# The release program (its size and imports), and the x86_64 program, the
# benchmark programs and the reference windows built as the release is
# (size-optimized, static, the small runtime): every time and memory figure
# is measured on that build, where 32-bit programs may run only under
# emulation.
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Tonvaro >/dev/null
cmake --preset bench64 >/dev/null
cmake --build --preset bench64 --target all tonvaro_benchmarks >/dev/null

source scripts/wine-session.sh
work="$root/build/bench-work"
results="$root/build/bench-figures.tsv"
output="$root/build/bench-output.txt"
mkdir -p "$work"
: >"$results"
trap 'StopWineSession; mountpoint -q "$work" && umount "$work"' EXIT
StartWineSession "$root/build/wineprefix-bench"
# The copies go to memory where possible, so that the disk's write-back does
# not decide the comparison.
mountpoint -q "$work" || mount -t tmpfs -o size=3g tmpfs "$work" 2>/dev/null || true
place="$(df --output=fstype "$work" | tail -1 | tr -d ' ')"
echo "(work folder on $place)"

# Measure <where> <program> <argument>...: runs a Windows program under
# wine64, shows what it prints and keeps its figure lines, with where they
# were measured (the build and the file system), for the table. The output
# goes to a file, never a pipe: Wine's desktop process may keep a pipe open
# long after the program ended.
Measure() {
  local where="$1"
  shift
  /usr/lib/wine/wine64 "$@" >"$output"
  tr -d '\r' <"$output" | grep -v $'^figure\t' || true
  tr -d '\r' <"$output" | grep $'^figure\t' | sed "s|\$|\t$where|" >>"$results" || true
}

release="build/win32/Tonvaro.exe"
size="$(stat -c %s "$release")"
imports="$(x86_64-w64-mingw32-objdump -p "$release" | awk '/DLL Name/ {print $3}' | sort -f)"
# Windows' own libraries, as every Windows since XP ships them.
own='^(ADVAPI32|COMCTL32|COMDLG32|GDI32|KERNEL32|msvcrt|ole32|OLEAUT32|SHELL32|SHLWAPI|USER32|UxTheme|VERSION|WINMM)\.dll$'
foreign="$(grep -viE "$own" <<<"$imports" | tr '\n' ' ' || true)"
echo "== release program: $size bytes ($(file -b "$release" | cut -d, -f1)), imports $(tr '\n' ' ' <<<"$imports")"
printf 'figure\trelease exe size\t%s bytes\t-\t%s\t<=245760\twin32 (the release)\n' "$size" "$size" >>"$results"
printf 'figure\tDLLs imported that are not Windows'"'"' own\t%s\tWindows'"'"' own: %s\t%s\t<=0\twin32 (the release)\n' \
  "${foreign:-none}" "$(tr '\n' ' ' <<<"$imports" | sed 's/ $//')" "$(wc -w <<<"$foreign")" >>"$results"

bench64="bench64 (x86_64 built as the release)"
echo "== set generation in process ($bench64, $place)"
Measure "$bench64, $place" build/bench64/bench/tonvaro_generate_bench.exe "${GENERATE_ROUNDS:-11}" "$work"
echo "== set generation through the program's window ($bench64, $place)"
Measure "$bench64, $place" build/bench64/bench/tonvaro_window_generate_bench.exe \
  "${WINDOW_ROUNDS:-7}" "$root/build/bench64/Tonvaro.exe" "$work"
echo "== set generation through the window in process ($bench64, $place)"
Measure "$bench64, $place" build/bench64/bench/tonvaro_window_generate_profile.exe \
  "${WINDOW_ROUNDS:-7}" "$work"
if [[ -n "${BENCH_DISK_WORK:-}" ]]; then
  mkdir -p "$BENCH_DISK_WORK"
  disk="$(df --output=fstype "$BENCH_DISK_WORK" | tail -1 | tr -d ' ')"
  echo "== set generation in process ($bench64, $disk, against copies that are flushed)"
  Measure "$bench64, $disk" build/bench64/bench/tonvaro_generate_bench.exe "${GENERATE_ROUNDS:-11}" \
    "$BENCH_DISK_WORK" flushed
fi

# Packing the generated set and installing a pack made by Info-ZIP's zip -6,
# each against its loop; then the memory of each against the idle window, in
# the build made as the release is.
echo "== packing and installing a set ($bench64, $place)"
rm -rf "$work/packs"
Measure "$bench64, $place" build/bench64/bench/tonvaro_pack_bench.exe make "$work/packs"
(cd "$work/packs/program" && zip -6 -qr ../zip6.zip zestaw.xml zestaw)
Measure "$bench64, $place" build/bench64/bench/tonvaro_pack_bench.exe run "${PACK_ROUNDS:-7}" \
  "$work/packs"
echo "== memory while packing and installing ($bench64)"
Measure "$bench64, $place" build/bench64/bench/tonvaro_pack_memory_bench.exe pack "$work/packs"
Measure "$bench64, $place" build/bench64/bench/tonvaro_pack_memory_bench.exe install "$work/packs"
rm -rf "$work/packs"

# The list of a thousand sets against the reads it needs, and how long the
# dialog's window waits to answer while it reads them.
echo "== the list of sets ($bench64, $place)"
Measure "$bench64, $place" build/bench64/bench/tonvaro_set_list_bench.exe "${SET_LIST_ROUNDS:-5}" \
  "$work" 1000

# Start-up and memory of the program built as the release is, for x86_64:
# where 32-bit Linux programs run only under emulation, a 32-bit start takes
# about a minute and says nothing about Tonvaro.
echo "== start-up and peak working set ($bench64)"
# Each program starts from a folder of its own that holds it alone, as a
# user's copy of Tonvaro does (at start it looks through its folder).
startup="$work/startup"
rm -rf "$startup"
for program in build/bench64/Tonvaro.exe build/bench64/bench/tonvaro_same_window_dialog.exe \
  build/bench64/bench/tonvaro_same_window_imports.exe build/bench64/bench/tonvaro_minimal_dialog.exe; do
  name="$(basename "$program" .exe)"
  mkdir -p "$startup/$name"
  cp "$program" "$startup/$name/"
done
Measure "$bench64" build/bench64/bench/tonvaro_startup_bench.exe "${STARTUP_ROUNDS:-11}" \
  "$startup/Tonvaro/Tonvaro.exe" "$startup/tonvaro_same_window_dialog/tonvaro_same_window_dialog.exe" \
  "$startup/tonvaro_same_window_imports/tonvaro_same_window_imports.exe" \
  "$startup/tonvaro_minimal_dialog/tonvaro_minimal_dialog.exe"
rm -rf "$startup"

# The table: a figure meets its budget when the compared number (a ratio, a
# difference in MB, a count of bytes or of libraries) is at most the budget.
echo
echo "| figure | measured | reference | ratio or excess | budget | met | measured on |"
echo "|---|---|---|---|---|---|---|"
awk -F'\t' '{
  limit = substr($6, 3) + 0
  printf "| %s | %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6, ($5 + 0 <= limit ? "yes" : "NO"), $7
}' "$results"
