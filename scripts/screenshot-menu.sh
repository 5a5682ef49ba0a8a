#!/usr/bin/env bash
# Makes docs/context-menu.png: the 32-bit release with a sound assigned to a
# row and the list's context menu open on it, on a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 >/dev/null
source scripts/wine-session.sh
unset DISPLAY
StartWineSession "$root/build/wineprefix-shot"
trap StopWineSession EXIT
work="$(mktemp -d)"
cp build/win32/Tonvaro.exe "$work/"
/usr/lib/wine/wine "$work/Tonvaro.exe" </dev/null >/dev/null 2>&1 &
window=""
for _ in $(seq 180); do
  window="$(xdotool search --name '^Tonvaro v0\.3$' 2>/dev/null | head -n 1)" && [[ -n "$window" ]] && break
  sleep 1
done
[[ -n "$window" ]] || { echo "screenshot-menu.sh: the window did not appear" >&2; exit 1; }
sleep 2
# Row "Nowa poczta" gets "%info%" through the keyboard: the list, End, three
# rows up, Tab over "Ustaw..." to the source box, its last choice, "U&staw...".
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 100)) $((Y + 160)) click 1
xdotool key End Up Up
xdotool key Tab Tab End
xdotool key alt+s
sleep 1
xdotool mousemove $((X + 100)) $((Y + 160)) click 1
xdotool key End Up Up
sleep 0.5
xdotool key shift+F10
sleep 1.5
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$root/docs/context-menu.png"
echo "screenshot-menu.sh: saved docs/context-menu.png"
