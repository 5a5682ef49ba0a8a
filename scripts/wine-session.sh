# Sourced by the scripts that run Windows programs: a private copy of the Wine
# prefix, a virtual display when there is none, and one Wine server kept up
# for the whole run (Debian's wrapper would otherwise restart Wine for every
# process). StopWineSession ends all of it.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

StartWineSession() {
    local prefix="$1"
    local template="$WINEPREFIX"
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    cp -a "$template" "$prefix"
    export TONVARO_WINEPREFIX="$prefix" WINEPREFIX="$prefix"
    # What the program sends to the Recycle Bin lands in Wine's freedesktop
    # trash under XDG_DATA_HOME: beside the prefix, where tests look for it,
    # never in the machine's own trash.
    export XDG_DATA_HOME="$(dirname "$prefix")/xdg-data"
    mkdir -p "$XDG_DATA_HOME"
    # A sound device even without a sound card: ALSA's null device.
    export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/alsa-null.conf"

    WINE_SESSION_XVFB=""
    if [[ -z "${DISPLAY:-}" ]]; then
        StartVirtualDisplay 1280x1024
        WINE_SESSION_XVFB=$VIRTUAL_DISPLAY_PID
    fi
    StartWineServer
}

# StartVirtualDisplay <width>x<height>: a virtual display of that size on the
# first free display number, waited for; DISPLAY points at it and
# VIRTUAL_DISPLAY_PID is its process.
StartVirtualDisplay() {
    local n=90
    while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp </dev/null >/dev/null 2>&1 &
    VIRTUAL_DISPLAY_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
}

# One Wine server for the prefix in WINEPREFIX, kept up until it is killed.
StartWineServer() {
    /usr/lib/wine/wineserver64 -f -p </dev/null >/dev/null 2>&1 &
    # Start Wine's background services now, so that they do not inherit the
    # pipes of whatever runs the first program.
    /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
}

StopWineSession() {
    /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
    if [[ -n "${WINE_SESSION_XVFB:-}" ]]; then
        kill "$WINE_SESSION_XVFB" 2>/dev/null || true
        wait "$WINE_SESSION_XVFB" 2>/dev/null || true
    fi
}
