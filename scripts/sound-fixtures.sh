# Sourced by test.sh: real sound files for the preview tests, a spoken
# Polish word followed by silence (4 s in all, long enough to be caught
# playing) as WAV and as MP3, under names with Polish letters; and, in the
# folder "content", short files of every kind the content reader must know,
# as sox and lame write them.
MakeSoundFixtures() {
    local folder="$1"
    mkdir -p "$folder"
    if [[ ! -s "$folder/dzwonek ćma.mp3" ]]; then
        espeak-ng -v pl -w "$folder/word.wav" "dzwonek" 2>/dev/null
        sox "$folder/word.wav" "$folder/dzwonek ćma.wav" pad 0 3.2
        rm -f "$folder/word.wav"
        lame --quiet -b 64 "$folder/dzwonek ćma.wav" "$folder/dzwonek ćma.mp3"
    fi
    MakeSoundContentFixtures "$folder/content"
    export TONVARO_SOUND_FIXTURES="$folder"
}

# WAV in every sample format sox writes that Windows plays, and MP3 from
# lame: constant and variable bit rate, MPEG-1, -2 and -2.5 sample rates,
# mono, with checksums, without the tag frame, with a small ID3v2 tag and
# with one so large (padding and a picture) that the first frame starts far
# beyond the first kilobyte; MPEG-1 Layer II from sox. Under a second each.
MakeSoundContentFixtures() {
    local folder="$1"
    [[ -s "$folder/complete" ]] && return 0
    rm -rf "$folder"
    mkdir -p "$folder"
    local tone="$folder/tone.wav" picture="$folder/picture.png"
    sox -n -r 44100 -c 2 -b 16 "$tone" synth 0.4 sine 440 sine 660
    sox "$tone" -b 8 -e unsigned-integer "$folder/pcm-u8.wav"
    sox "$tone" -b 16 "$folder/pcm-s16.wav"
    sox "$tone" -b 24 "$folder/pcm-s24.wav"
    sox "$tone" -b 32 -e floating-point "$folder/float-32.wav"
    sox "$tone" -e ima-adpcm "$folder/ima-adpcm.wav"
    sox "$tone" -e ms-adpcm "$folder/ms-adpcm.wav"
    sox "$tone" -r 8000 -c 1 -e u-law "$folder/mono-ulaw-8k.wav"
    sox "$tone" -c 1 -r 22050 "$folder/mono-s16-22k.wav"
    sox "$tone" -C 192 "$folder/layer2.mp2"
    convert -size 96x96 -seed 7 plasma:fractal "$picture" 2>/dev/null ||
        convert -size 96x96 xc:red "$picture"
    local -a mp3=(
        "cbr-128.mp3:-b 128"
        "vbr-v4.mp3:-V 4"
        "mono-cbr-64.mp3:-m m -b 64"
        "crc-cbr-160.mp3:-p -b 160"
        "no-tag-frame.mp3:-t -b 96"
        "mpeg2-16k.mp3:--resample 16 -b 32"
        "mpeg2-22k-vbr.mp3:--resample 22.05 -V 6"
        "mpeg25-8k.mp3:--resample 8 -b 16"
        "mpeg25-11k-no-tag-frame.mp3:-t --resample 11.025 -b 24"
        "id3-title.mp3:--tt Dzwonek --add-id3v2"
        "id3-only-v2.mp3:--tt Dzwonek --ta Tonvaro --id3v2-only -b 64"
        "id3-padded.mp3:--pad-id3v2-size 3000 -b 128"
        "id3-picture.mp3:--ti $picture --tt Dzwonek -V 2"
    )
    local entry
    for entry in "${mp3[@]}"; do
        # shellcheck disable=SC2086  # the options are words on purpose
        lame --quiet ${entry#*:} "$tone" "$folder/${entry%%:*}"
    done
    rm -f "$tone" "$picture"
    echo done >"$folder/complete"
}
