# Sourced by test.sh: real sound files for the preview tests, a spoken
# Polish word followed by silence (4 s in all, long enough to be caught
# playing) as WAV and as MP3, under names with Polish letters.
MakeSoundFixtures() {
    local folder="$1"
    mkdir -p "$folder"
    if [[ ! -s "$folder/dzwonek ćma.mp3" ]]; then
        espeak-ng -v pl -w "$folder/word.wav" "dzwonek" 2>/dev/null
        sox "$folder/word.wav" "$folder/dzwonek ćma.wav" pad 0 3.2
        rm -f "$folder/word.wav"
        lame --quiet -b 64 "$folder/dzwonek ćma.wav" "$folder/dzwonek ćma.mp3"
    fi
    export TONVARO_SOUND_FIXTURES="$folder"
}
