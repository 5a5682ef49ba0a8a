# Sourced by test.sh: real sound files for the preview tests, a spoken
# Polish word followed by silence (4 s in all, long enough to be caught
# playing) as WAV and as MP3, under names with Polish letters; in the
# folder "content", short files of every kind the content reader must know,
# as sox and lame write them; and in "packs", sets packed by zip.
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
    MakePackFixtures "$folder/packs"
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

# Packs of the set "S" as Info-ZIP's zip makes them, deflated: its
# descriptor "S.xml" naming "S\dzwonek.wav" and "S\ton.mp3", each file
# with a modification time of its own (seconds since 1970, UTC, even, so
# that the DOS time holds them exactly): dobra.zip with zip's extended
# timestamps, dobra-dos.zip with DOS times only (-X), and nie-dzwiek.zip
# whose "S/dzwonek.wav" is text. The DOS times are local times of the
# time zone this runs in.
MakePackFixtures() {
    local folder="$1"
    [[ -s "$folder/complete" ]] && return 0
    rm -rf "$folder"
    mkdir -p "$folder/set/S" "$folder/text/S"
    local set="$folder/set"
    sox -n -r 22050 -c 1 -b 16 "$set/S/dzwonek.wav" synth 0.3 sine 440
    lame --quiet -b 64 "$set/S/dzwonek.wav" "$set/S/ton.mp3"
    printf '\xEF\xBB\xBF<?xml version="1.0" encoding="UTF-8"?>\n<zykChimes author="Ala" description="Paczka">\n<item type="message.error" file="S\\dzwonek.wav"/>\n<item type="message.warning" file="S\\ton.mp3"/>\n</zykChimes>\n' >"$set/S.xml"
    cp "$set/S.xml" "$folder/text/S.xml"
    cp "$set/S/ton.mp3" "$folder/text/S/ton.mp3"
    echo "To nie jest dźwięk, tylko tekst udający dźwięk." >"$folder/text/S/dzwonek.wav"
    local top
    for top in "$set" "$folder/text"; do
        touch -d @1623764730 "$top/S/dzwonek.wav"
        touch -d @1500000000 "$top/S/ton.mp3"
        touch -d @1600000000 "$top/S.xml" "$top/S"
    done
    (cd "$set" && zip -q -r -9 ../dobra.zip S.xml S && zip -q -r -9 -X ../dobra-dos.zip S.xml S)
    (cd "$folder/text" && zip -q -r -9 ../nie-dzwiek.zip S.xml S)
    rm -rf "$set" "$folder/text"
    echo done >"$folder/complete"
}
