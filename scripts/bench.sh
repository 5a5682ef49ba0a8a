#!/usr/bin/env bash
# Benchmarks: set generation against the file-copy limit, start-up and
# memory against a minimal dialog program, and the release program's size
# and imports. Prints the figures; asserts nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target all tonvaro_benchmarks >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target all tonvaro_benchmarks >/dev/null
cmake --preset bench64 >/dev/null
cmake --build --preset bench64 --target all tonvaro_benchmarks >/dev/null

source scripts/wine-session.sh
work="$root/build/bench-work"
mkdir -p "$work"
trap 'StopWineSession; mountpoint -q "$work" && umount "$work"' EXIT
StartWineSession "$root/build/wineprefix-bench"
# The copies go to memory where possible, so that the disk's write-back does
# not decide the comparison.
if ! mountpoint -q "$work" && mount -t tmpfs -o size=3g tmpfs "$work" 2>/dev/null; then
  echo "(generation measured on a tmpfs)"
else
  echo "(generation measured on $(df --output=fstype "$work" | tail -1))"
fi

release="build/win32/Tonvaro.exe"
echo "== release program"
echo "size: $(stat -c %s "$release") bytes ($(file -b "$release" | cut -d, -f1))"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$release" | awk '/DLL Name/ {print $3}' | tr '\n' ' ')"
# Generation in process, then through the program's real window (started from
# here, "Generuj" posted, timed to its success box) and the same window in
# process with its time split up. BENCH_DISK_WORK names a folder on a disk
# where the same is measured once more: there the flushes reach the disk.
GenerationBenches() {
  local folder="$1"
  echo "== set generation (x86_64 build, $(df --output=fstype "$folder" | tail -1))"
  /usr/lib/wine/wine64 build/win64/bench/tonvaro_generate_bench.exe "${GENERATE_ROUNDS:-11}" \
      "$folder" | tr -d '\r'
  echo "== set generation through the window (x86_64 build, $(df --output=fstype "$folder" | tail -1))"
  /usr/lib/wine/wine64 build/win64/bench/tonvaro_window_generate_bench.exe \
      "${WINDOW_ROUNDS:-7}" "$root/build/win64/Tonvaro.exe" "$folder" | tr -d '\r'
  /usr/lib/wine/wine64 build/win64/bench/tonvaro_window_generate_profile.exe \
      "${WINDOW_ROUNDS:-7}" "$folder" | tr -d '\r'
}
GenerationBenches "$work"
# Packing the generated set and installing a pack made by Info-ZIP's zip -6,
# each against its limit (x86_64 build, same folder).
echo "== packing and installing a set (x86_64 build, $(df --output=fstype "$work" | tail -1))"
rm -rf "$work/packs"
/usr/lib/wine/wine64 build/win64/bench/tonvaro_pack_bench.exe make "$work/packs" | tr -d '\r'
(cd "$work/packs/program" && zip -6 -qr ../zip6.zip zestaw.xml zestaw)
/usr/lib/wine/wine64 build/win64/bench/tonvaro_pack_bench.exe run "${PACK_ROUNDS:-7}" "$work/packs" |
  tr -d '\r'
rm -rf "$work/packs"
if [[ -n "${BENCH_DISK_WORK:-}" ]]; then
  mkdir -p "$BENCH_DISK_WORK"
  GenerationBenches "$BENCH_DISK_WORK"
fi
# Where 32-bit Linux programs run only under emulation (a binfmt_misc entry
# for i386 programs), a 32-bit start takes about a minute and says nothing
# about Tonvaro: the same programs built for x86_64 as the release is built
# (size-optimized, static, the small runtime, no debug information) are
# measured there.
width=win32
for entry in /proc/sys/fs/binfmt_misc/*; do
  if grep -qx enabled "$entry" 2>/dev/null &&
      grep -q '^magic 7f454c4601010100000000000000000002000300' "$entry" 2>/dev/null; then
    width=bench64
  fi
done
echo "== start-up and peak working set ($width builds)"
/usr/lib/wine/wine64 build/win64/bench/tonvaro_startup_bench.exe "${STARTUP_ROUNDS:-11}" \
    "$root/build/$width/Tonvaro.exe" "$root/build/$width/bench/tonvaro_same_window_dialog.exe" \
    "$root/build/$width/bench/tonvaro_same_window_imports.exe" \
    "$root/build/$width/bench/tonvaro_minimal_dialog.exe" | tr -d '\r'
