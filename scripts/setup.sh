#!/usr/bin/env bash
# Installs everything Tonvaro needs to build and test on Debian 12 (as root) and
# makes the Wine prefix once. Safe to run again: every step checks first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  rm -f /var/lib/apt/lists/lock
  need_update=1
fi

packages=(
  cmake ninja-build make g++ clang-format git zip unzip file
  g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
  g++-mingw-w64-x86-64-win32
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32:i386 fonts-wine
  xvfb xauth x11-utils imagemagick xdotool locales
  googletest libexpat1-dev valgrind
  # Real sound for the preview tests: decoders for Wine's multimedia
  # functions in both widths, and the tools that make the fixtures.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386
  sox lame espeak-ng
  # MP3 decoding for sox (libmad): the decoder the sound content reader is
  # compared with.
  libsox-fmt-mp3
  # The X11 drag source that drops files onto the program as a file manager does.
  libx11-dev
  # zlib for the pack reader (inflate, CRC-32), natively and for both mingw
  # targets, and the ZIP tools and Python that its tests compare it with.
  zlib1g-dev libz-mingw-w64-dev p7zip-full python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [[ -n "${need_update:-}" ]]; then
  apt-get update -q
fi

# 32-bit Wine needs to run 32-bit Linux programs. Some machines refuse them
# ("Exec format error"); there the i386 loader runs under qemu user emulation.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q "ok installed" ||
    apt-get install -y -q --no-install-recommends qemu-user-static
  if [[ ! -e /proc/sys/fs/binfmt_misc/register ]]; then
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  fi
  if [[ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]]; then
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-i386:M::${magic}:${mask}:/usr/bin/qemu-i386-static:F" >/proc/sys/fs/binfmt_misc/register
  fi
  /usr/lib/wine/wine --version >/dev/null
fi

# One template prefix per machine; tests copy it when they need a clean one.
if [[ ! -f "$WINEPREFIX/.tonvaro-ready" ]]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # No Mono/Gecko download prompts; no display needed.
  WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
  /usr/lib/wine/wineserver64 -w
  # Let Wine draw window frames itself, so a window under a bare X server has a caption.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  /usr/lib/wine/wineserver64 -w
  touch "$WINEPREFIX/.tonvaro-ready"
fi
# This Wine does not pick up its own TrueType fonts (Tahoma, and Marlett for the
# caption buttons) from its data folder; in the prefix's Fonts folder it does.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [[ ! -f "$fonts/marlett.ttf" ]]; then
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/*.ttf "$fonts/"
fi
echo "setup: ready (prefix $WINEPREFIX)"
