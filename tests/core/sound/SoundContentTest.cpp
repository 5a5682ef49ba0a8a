/*
 * Checks that a sound file is recognised by its bytes alone, as MPEG audio, as WAV or as neither.
 * Small builders assemble chunks, frames and ID3 tags into strings, and tables pair each string
 * with the verdict expected from IdentifySound, and for WAV also with the length from
 * WaveDurationMs. Where the reading itself matters, the bytes go through an in-memory source that
 * counts requests or spoils them, so the tests can hold the reader to its limit. The last tests
 * repeat the checks on real files from a fixture folder, whole, cut short or with chunks inserted,
 * and they fail at once if that folder holds too few files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sound/SoundContent.h"
#include "tests/support/SoundFixtures.h"

namespace {

// A file in memory that counts what the reader asks for, and can fail or
// come up short on demand.
class CountingBytes : public SoundBytes {
public:
    explicit CountingBytes(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::uint64_t requested = 0;  // bytes asked for, in all
    int reads = 0;
    bool failReads = false;
    bool shortReads = false;  // every read gives one byte less than it could

    std::uint64_t Size() override { return m_bytes.size(); }
    // Follows substr at the end of the data: a read that crosses the end succeeds with fewer bytes
    // than asked, and one that starts exactly at the end succeeds with none. Success therefore
    // does not promise count bytes, and the reader has to look at the size of what it got.
    bool Read(std::uint64_t offset, std::size_t count, std::string& bytes) override {
        ++reads;
        // Added before the outcome is known, and with the full count, so failed and short reads
        // weigh on the limit just as whole ones do.
        requested += count;
        // The offset test has to come before substr, which throws std::out_of_range for a start
        // beyond the end.
        if (failReads || offset > m_bytes.size()) {
            return false;
        }
        bytes = m_bytes.substr(static_cast<std::size_t>(offset), count);
        // pop_back on an empty string is undefined, so a read that found nothing stays empty.
        if (shortReads && !bytes.empty()) {
            bytes.pop_back();
        }
        return true;
    }

private:
    std::string m_bytes;
};

// Low byte first, as RIFF stores its numbers: 44100 is 0xAC44 and becomes 44 AC 00 00. Shifts bind
// tighter than &, so each byte is shifted down before it is masked. The braces make a string of
// exactly four characters, zeros included.
std::string Le32(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
            static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24)};
}

// High byte first, so that a frame header written as a number reads the same in the stream:
// 0xFFFB9064 becomes FF FB 90 64.
std::string Be32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xFF),
            static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}

// The size field counts the body alone, neither the 8-byte header nor the pad byte. A body of 33
// bytes says 33 but takes 8 + 33 + 1 = 42 bytes, which keeps the next chunk on an even offset.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string chunk = id + Le32(static_cast<std::uint32_t>(body.size())) + body;
    return body.size() % 2 == 1 ? chunk + '\0' : chunk;
}

// 16-bit stereo PCM at 44.1 kHz.
const std::string kPcmFormat = std::string("\x01\x00\x02\x00", 4) + Le32(44100) + Le32(176400) +
                               std::string("\x04\x00\x10\x00", 4);

std::string Wave(const std::string& chunks) {
    // The RIFF size counts everything after itself, so the four letters of WAVE are added to the
    // chunks.
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

// The samples start at byte 44: 12 bytes up to WAVE, 24 of fmt chunk and 8 of data header. The
// cuts written as 12 + 24 + 8 below depend on this layout. At 176400 bytes per second, 400 bytes
// play for 2.27 ms, which counts as 2.
const std::string kSmallWave =
    Wave(Chunk("fmt ", kPcmFormat) + Chunk("data", std::string(400, '\x11')));

// Two frames of a stream, each the header and zeros up to its length.
std::string Frames(std::uint32_t first, std::uint32_t second) {
    // Both headers must be ones that MpegFrameLength accepts: for a refused header it gives 0, and
    // length - 4 would wrap to a huge size.
    const std::size_t length = MpegFrameLength(first);
    return Be32(first) + std::string(length - 4, '\0') + Be32(second) +
           std::string(MpegFrameLength(second) - 4, '\0');
}

// Its frames are 417 bytes long, so a stream of two has 834 bytes and its second header at 417.
// The tests that cut or patch such a stream use these offsets as plain numbers.
constexpr std::uint32_t kLayer3 = 0xFFFB9064;  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz

// The ten bytes that start an ID3v2.4 tag of that size (the bytes after them).
std::string Id3Header(std::uint32_t size, char flags = 0) {
    // The size is spread over four bytes of seven bits each, high bit clear, so 0x0FFFFFFF is the
    // largest that fits. For 300000 they are 0, 18, 39 and 96: 18 * 16384 + 39 * 128 + 96. The
    // literal needs its explicit length because it ends in a zero byte.
    return std::string("ID3\x04\x00", 5) + flags +
           std::string{static_cast<char>(size >> 21 & 0x7F), static_cast<char>(size >> 14 & 0x7F),
                       static_cast<char>(size >> 7 & 0x7F), static_cast<char>(size & 0x7F)};
}

std::string Id3Tag(std::uint32_t size, char flags = 0) {
    return Id3Header(size, flags) + std::string(size, '\0');
}

std::string Random(std::size_t size, unsigned seed) {
    // The standard fixes the sequence of mt19937 for a given seed, so a case gets the same bytes
    // on every run and platform, and its verdict cannot change by chance.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Lengths as the MPEG audio standard gives them: Layer I in slots of four
// bytes, 12 * bit rate / sample rate; Layers II and III 144 * bit rate /
// sample rate, 72 for Layer III of MPEG-2 and -2.5; one more with padding.
TEST(SoundFrameLength, FollowsTheStandardFormulas) {
    const struct {
        std::uint32_t header;
        std::size_t length;
        const char* what;
    } cases[] = {
        {0xFFFB9064, 417, "MPEG-1 Layer III 128 kbit/s 44.1 kHz"},
        {0xFFFB9264, 418, "the same, padded"},
        {0xFFFB50C4, 208, "MPEG-1 Layer III 64 kbit/s 44.1 kHz mono"},
        {0xFFFBE464, 960, "MPEG-1 Layer III 320 kbit/s 48 kHz"},
        {0xFFFB1864, 144, "MPEG-1 Layer III 32 kbit/s 32 kHz"},
        {0xFFFAA044, 522, "MPEG-1 Layer III 160 kbit/s 44.1 kHz with checksum"},
        {0xFFFDA004, 626, "MPEG-1 Layer II 192 kbit/s 44.1 kHz"},
        {0xFFFDE404, 1152, "MPEG-1 Layer II 384 kbit/s 48 kHz"},
        {0xFFFFC004, 416, "MPEG-1 Layer I 384 kbit/s 44.1 kHz"},
        {0xFFFFC204, 420, "the same, padded"},
        {0xFFFFE804, 672, "MPEG-1 Layer I 448 kbit/s 32 kHz"},
        {0xFFF34864, 144, "MPEG-2 Layer III 32 kbit/s 16 kHz"},
        {0xFFF3E064, 522, "MPEG-2 Layer III 160 kbit/s 22.05 kHz"},
        {0xFFF5E004, 1044, "MPEG-2 Layer II 160 kbit/s 22.05 kHz"},
        {0xFFF7E404, 512, "MPEG-2 Layer I 256 kbit/s 24 kHz"},
        {0xFFE32864, 144, "MPEG-2.5 Layer III 16 kbit/s 8 kHz"},
        {0xFFE31A64, 73, "MPEG-2.5 Layer III 8 kbit/s 8 kHz, padded"},
        {0xFFE33064, 156, "MPEG-2.5 Layer III 24 kbit/s 11.025 kHz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MpegFrameLength(c.header), c.length) << c.what;
    }
}

// Each header is a valid one with one field broken; as the first or the
// second frame of a stream, the stream is not a sound.
TEST(SoundFrameLength, RefusesReservedAndUnusableFields) {
    const struct {
        std::uint32_t header;
        const char* what;
    } cases[] = {
        {0xFF7B9064, "a sync bit missing"},
        {0xFEFB9064, "a sync bit missing in the first byte"},
        {0xFFEB9064, "reserved version"},
        {0xFFF99064, "reserved layer"},
        {0xFFFB0064, "free format bit rate: no length to find the next frame by"},
        {0xFFFBF064, "bit rate index 15"},
        {0xFFFB9C64, "reserved sample rate"},
        {0xFFFB9066, "reserved emphasis"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MpegFrameLength(c.header), 0u) << c.what;
        // Both frames are good here, and only four bytes are replaced below, so a refusal can come
        // only from the broken header.
        const std::string stream = Frames(kLayer3, kLayer3);
        std::string broken = Be32(c.header) + stream.substr(4);
        EXPECT_EQ(IdentifySound(broken), SoundKind::NotSound) << "first frame: " << c.what;
        // The first frame ends at 417, so bytes 417 to 420 are the second header. The first frame
        // stays whole, which shows that the reader goes on to check the header its length leads
        // to.
        broken = stream.substr(0, 417) + Be32(c.header) + stream.substr(421);
        EXPECT_EQ(IdentifySound(broken), SoundKind::NotSound) << "second frame: " << c.what;
    }
}

TEST(IdentifySound, MpegStreamsOfHandMadeFrames) {
    // A second header must agree with the first in version, layer and sample rate, while bit rate,
    // padding and mode may differ. The cuts work on an 834-byte stream: at 417 one whole frame
    // ends with the file and is enough, whereas at 418 or 420 the leftover bytes are too few for a
    // header and the stream is refused.
    const struct {
        std::string bytes;
        SoundKind kind;
        const char* what;
    } cases[] = {
        {Frames(kLayer3, kLayer3), SoundKind::Mpeg, "two frames"},
        {Frames(kLayer3, 0xFFFB9264), SoundKind::Mpeg, "a padded second frame"},
        {Frames(kLayer3, 0xFFFBA044), SoundKind::Mpeg, "bit rate and mode change (VBR)"},
        {Frames(0xFFFFC004, 0xFFFFC004), SoundKind::Mpeg, "Layer I"},
        {Frames(0xFFE31A64, 0xFFE31A64), SoundKind::Mpeg, "MPEG-2.5 with padding"},
        {Frames(kLayer3, kLayer3).substr(0, 417), SoundKind::Mpeg,
         "one frame that ends with the file"},
        {Frames(kLayer3, kLayer3).substr(0, 418), SoundKind::NotSound,
         "one frame and one byte more"},
        {Frames(kLayer3, kLayer3).substr(0, 420), SoundKind::NotSound,
         "the second header cut short"},
        {Frames(kLayer3, kLayer3).substr(0, 416), SoundKind::NotSound, "one frame cut short"},
        {Frames(kLayer3, kLayer3).substr(0, 4), SoundKind::NotSound, "a header alone"},
        {Frames(kLayer3, kLayer3).substr(0, 3), SoundKind::NotSound, "three bytes of one"},
        {Frames(kLayer3, 0xFFFB9464), SoundKind::NotSound, "the sample rate changes"},
        {Frames(kLayer3, 0xFFF39064), SoundKind::NotSound, "the version changes"},
        {Frames(kLayer3, 0xFFFD9064), SoundKind::NotSound, "the layer changes"},
        {Be32(kLayer3) + Random(2000, 1), SoundKind::NotSound, "one header, then garbage"},
        {Frames(kLayer3, kLayer3).substr(1), SoundKind::NotSound, "one byte off the start"},
        {'\0' + Frames(kLayer3, kLayer3), SoundKind::NotSound, "a zero before the first frame"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifySound(c.bytes), c.kind) << c.what;
    }
}

TEST(IdentifySound, Id3v2TagIsSkippedByItsSize) {
    const std::string frames = Frames(kLayer3, kLayer3);
    // The flag 0x10 announces a footer of ten bytes, here 3DI and seven zeros. The tag's size does
    // not count it, so the reader must skip 10 + 20 + 10 bytes to reach the first frame.
    std::string withFooter = Id3Tag(20, '\x10') + "3DI" + std::string(7, '\0') + frames;
    std::string tagTooLarge = Id3Tag(20) + frames;
    // Byte 9 holds the lowest seven bits of the size, so 21 instead of 20 points one byte into the
    // first frame, where no header starts.
    tagTooLarge[9] = 21;
    std::string sizeBitSet = Id3Tag(20) + frames;
    // Byte 8 was 0 and its low seven bits still are. A reader that only masked the high bit away
    // would compute 20 and find the frames, so this case demands that the bit itself be checked.
    sizeBitSet[8] = '\x80';
    std::string versionFF = Id3Tag(20) + frames;
    versionFF[3] = '\xFF';
    const struct {
        std::string bytes;
        SoundKind kind;
        const char* what;
    } cases[] = {
        {Id3Tag(20) + frames, SoundKind::Mpeg, "a small tag"},
        {Id3Tag(5000) + frames, SoundKind::Mpeg, "a tag reaching far past the first kilobyte"},
        {Id3Tag(300000) + frames, SoundKind::Mpeg, "a tag larger than the read limit"},
        {withFooter, SoundKind::Mpeg, "a tag with a footer"},
        {Id3Tag(20) + std::string(10, '\0') + frames, SoundKind::NotSound,
         "a footer that the flags do not announce"},
        {tagTooLarge, SoundKind::NotSound, "a size one byte too large"},
        {Id3Header(20) + std::string(2, '\0'), SoundKind::NotSound,
         "a size past the end of the file"},
        {Id3Header(0x0FFFFFFF) + frames, SoundKind::NotSound, "the largest size, past the end"},
        {sizeBitSet, SoundKind::NotSound, "a size byte with its high bit set"},
        {versionFF, SoundKind::NotSound, "version 0xFF"},
        {Id3Tag(20), SoundKind::NotSound, "a tag and nothing after it"},
        {Id3Tag(20) + Random(3000, 2), SoundKind::NotSound, "a tag, then garbage"},
        {Id3Tag(20) + Id3Tag(20) + frames, SoundKind::NotSound, "a second tag after the first"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifySound(c.bytes), c.kind) << c.what;
    }
}

// Each case is what the reader says of the file and, for a WAV, how long its
// data plays (a file that is no WAV has no length): the length comes from
// the same walk of the chunks as the verdict.
TEST(IdentifySound, WaveChunksAreWalkedByTheirSizes) {
    const std::string format = Chunk("fmt ", kPcmFormat);
    // A tenth of the 176400 bytes that one second takes, so whole data gives exactly 100 ms.
    const std::string tenth(17640, '\x11');  // 0.1 s of kPcmFormat
    const std::string data = Chunk("data", tenth);
    // The variants below break one field each, by its offset in the format: channels at 2, sample
    // rate at 4, bytes per second at 8, block size at 12, bits per sample at 14. All are
    // little-endian, and where a single byte is changed the high byte is already zero.
    std::string zeroChannels = kPcmFormat;
    zeroChannels[2] = '\0';
    std::string zeroRate = kPcmFormat;
    zeroRate.replace(4, 4, Le32(0));
    std::string zeroBlock = kPcmFormat;
    zeroBlock[12] = '\0';
    std::string wrongBlock = kPcmFormat;
    // Two channels of 16 bits make blocks of 4 bytes, so a block of 6 contradicts the other
    // fields.
    wrongBlock[12] = 6;
    std::string wrongBits = kPcmFormat;
    // Now the samples are the part that disagrees: two channels of 24 bits need 6 bytes, but the
    // block stays at 4.
    wrongBits[14] = 24;
    // Starts from the format that is refused as PCM and changes only the codec, so the different
    // verdict shows that the block size rule is not applied to this codec.
    std::string otherCodec = wrongBits;
    otherCodec[0] = 0x11;  // IMA ADPCM, whose blocks hold many samples
    std::string noByteRate = kPcmFormat;
    // The length is worked out from bytes per second. With zero there the file is still a WAV, and
    // its length must come out as 0 instead of a division by zero.
    noByteRate.replace(8, 4, Le32(0));
    // Keeps the 12 bytes up to WAVE, the 8-byte chunk header and 12 of the 16 format bytes, while
    // the chunk still claims 16.
    std::string formatPastEnd = Wave(format).substr(0, 12 + 8 + 12);
    // The length must come from the 50 bytes present, which round down to 0 ms; the 100000 claimed
    // would give 566.
    std::string dataPastEnd = Wave(format + "data" + Le32(100000) + std::string(50, '\x11'));
    // With an odd size the reader skips a pad byte that is not there, lands one byte inside the
    // fmt header and no longer finds the format.
    std::string unpadded = Wave("LIST" + Le32(3) + "abc" + format + data);
    // Samples that begin like a chunk header: a walk that stepped into the
    // data would take them for a chunk of 4 bytes.
    const std::string chunkLike = "data" + Le32(4) + tenth.substr(8);
    // Sizes near 4 GiB: a position kept in 32 bits wraps by them, back to
    // where it was (0xFFFFFFF8 and the 8-byte header) or 8 bytes on
    // (0xFFFFFFFF, its pad byte and the header).
    const struct {
        std::string bytes;
        SoundKind kind;
        // Whole milliseconds, rounded down, so 0 does not mean that the file is no sound: a single
        // block of four bytes is a WAV that plays for 0.02 ms.
        std::uint64_t durationMs;
        const char* what;
    } cases[] = {
        {kSmallWave, SoundKind::Wave, 2, "fmt and data"},
        {Wave(format + data), SoundKind::Wave, 100, "data that ends where the file ends"},
        {Wave(Chunk("LIST", std::string(33, 'i')) + format + data), SoundKind::Wave, 100,
         "an odd-sized LIST chunk, padded, before fmt"},
        {Wave(Chunk("JUNK", std::string(6000, '\0')) + format + data), SoundKind::Wave, 100,
         "fmt far past the first kilobyte"},
        {Wave(Chunk("JUNK", std::string(1 << 20, '\0')) + format + data), SoundKind::Wave, 100,
         "fmt past a megabyte of junk"},
        {Wave(Chunk("fmt ", kPcmFormat + std::string("\0\0", 2)) + Chunk("fact", "abcd") + data),
         SoundKind::Wave, 100, "an 18-byte fmt and a fact chunk"},
        {Wave(format + data + Chunk("LIST", "abcd")), SoundKind::Wave, 100,
         "a chunk after data that ends where the file ends"},
        {Wave(format + data + "LIST" + Le32(6) + "abcd"), SoundKind::Wave, 100,
         "a chunk after data that runs past the end"},
        {dataPastEnd, SoundKind::Wave, 0, "data cut short: it plays as far as it goes"},
        {Wave(format + "data" + Le32(17641) + tenth), SoundKind::Wave, 100,
         "data one byte past the end: it plays as far as it goes"},
        {Wave(format + "data" + Le32(0xFFFFFFF8) + tenth), SoundKind::Wave, 100,
         "data whose size is 0xFFFFFFF8"},
        {Wave(format + "data" + Le32(0xFFFFFFFF) + chunkLike), SoundKind::Wave, 100,
         "data whose size is 0xFFFFFFFF"},
        {Wave(format + data + "JUNK" + Le32(0xFFFFFFF8)), SoundKind::Wave, 100,
         "a chunk after data whose size is 0xFFFFFFF8"},
        {Wave(format + data + "JUNK" + Le32(0xFFFFFFFF) + std::string(8, '\0')), SoundKind::Wave,
         100, "a chunk after data whose size is 0xFFFFFFFF"},
        {Wave(Chunk("fmt ", noByteRate) + data), SoundKind::Wave, 0,
         "a format that gives no bytes per second"},
        {unpadded, SoundKind::NotSound, 0, "an odd chunk without its pad byte"},
        {Wave(data), SoundKind::NotSound, 0, "WAVE without fmt"},
        {Wave(data + format), SoundKind::NotSound, 0, "data before fmt"},
        {Wave(format), SoundKind::NotSound, 0, "fmt without data"},
        {Wave(format + Chunk("LIST", "abcd")), SoundKind::NotSound, 0, "no data after fmt"},
        {Wave(format + "LIST" + Le32(6) + "abcd"), SoundKind::NotSound, 0,
         "no data after fmt, a chunk past the end"},
        {formatPastEnd, SoundKind::NotSound, 0, "a fmt chunk whose size points past the end"},
        {Wave(Chunk("fmt ", kPcmFormat.substr(0, 14)) + data), SoundKind::NotSound, 0,
         "a 14-byte fmt"},
        {Wave(Chunk("fmt ", zeroChannels) + data), SoundKind::NotSound, 0, "no channels"},
        {Wave(Chunk("fmt ", zeroRate) + data), SoundKind::NotSound, 0, "sample rate 0"},
        {Wave(Chunk("fmt ", zeroBlock) + data), SoundKind::NotSound, 0, "block size 0"},
        {Wave(Chunk("fmt ", wrongBlock) + data), SoundKind::NotSound, 0,
         "PCM blocks larger than their samples"},
        {Wave(Chunk("fmt ", wrongBits) + data), SoundKind::NotSound, 0,
         "PCM samples larger than their blocks"},
        {Wave(Chunk("fmt ", otherCodec) + data), SoundKind::Wave, 100,
         "another codec's block size is its own"},
        {Wave("JUNK" + Le32(0xFFFFFFF0) + format + data), SoundKind::NotSound, 0,
         "a chunk size past the end stops the walk"},
        {Wave("JUNK" + Le32(0xFFFFFFF8) + format + data), SoundKind::NotSound, 0,
         "a chunk before fmt whose size is 0xFFFFFFF8"},
        {Wave("JUNK" + Le32(0xFFFFFFFF) + format + data), SoundKind::NotSound, 0,
         "a chunk before fmt whose size is 0xFFFFFFFF"},
        {Wave(format + "LIST" + Le32(0xFFFFFFF8) + data), SoundKind::NotSound, 0,
         "a chunk between fmt and data whose size is 0xFFFFFFF8"},
        {Wave("fmt " + Le32(16 + 8 + 17640) + kPcmFormat + data), SoundKind::NotSound, 0,
         "a fmt chunk that ends where the file ends, data inside it"},
        {Wave("fmt " + Le32(16 + 8 + 17640 + 1) + kPcmFormat + data), SoundKind::NotSound, 0,
         "a fmt chunk one byte past the end, data inside it"},
        {"RIFF" + Le32(500) + "AVI " + format + data, SoundKind::NotSound, 0, "RIFF without WAVE"},
        {"RIFX" + kSmallWave.substr(4), SoundKind::NotSound, 0, "big-endian RIFX"},
        {kSmallWave.substr(0, 11), SoundKind::NotSound, 0, "cut inside WAVE"},
        {kSmallWave.substr(0, 4), SoundKind::NotSound, 0, "RIFF alone"},
        {kSmallWave.substr(0, 12), SoundKind::NotSound, 0, "cut after WAVE"},
        {kSmallWave.substr(0, 30), SoundKind::NotSound, 0, "cut inside fmt"},
        {kSmallWave.substr(0, 12 + 24 + 6), SoundKind::NotSound, 0, "cut inside the data header"},
        {kSmallWave.substr(0, 12 + 24 + 8), SoundKind::NotSound, 0, "cut after the data header"},
        {kSmallWave.substr(0, 12 + 24 + 8 + 3), SoundKind::NotSound, 0, "less than one block"},
        {kSmallWave.substr(0, 12 + 24 + 8 + 4), SoundKind::Wave, 0, "one block of four bytes"},
        {Wave(format + "data" + Le32(0) + tenth), SoundKind::NotSound, 0,
         "a data chunk that says it is empty"},
        {Wave(format + Chunk("data", "\x11\x11")), SoundKind::NotSound, 0,
         "a data chunk shorter than a block"},
    };
    // Both functions get the same bytes, so a walk that is right about the kind but trusts a false
    // data size still fails. Taken at its word, 0xFFFFFFF8 bytes would play for over 24 million
    // ms, not 100.
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifySound(c.bytes), c.kind) << c.what;
        EXPECT_EQ(WaveDurationMs(c.bytes), c.durationMs) << c.what;
    }
}

TEST(IdentifySound, OtherFilesAreNotSounds) {
    // Texts with a zero byte inside are built with an explicit length, since a plain literal would
    // end at the first zero. The ADTS case starts with sync bits much like those of an MPEG frame,
    // so the reader has to look at the layer bits to refuse it.
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {"", "an empty file"},
        {std::string(1, '\xFF'), "one byte"},
        {std::string(4096, '\0'), "zeros"},
        {std::string(4096, '\xFF'), "bytes of all ones"},
        {Random(4096, 3), "random bytes"},
        {Random(100000, 4), "more random bytes"},
        {"To nie jest dźwięk, tylko tekst w pliku .wav.\r\n", "a text file"},
        {"ID3", "ID3 alone"},
        {"<?xml version=\"1.0\"?><zestaw/>", "XML"},
        {std::string("OggS\0\x02", 6) + std::string(100, '\0'), "Ogg"},
        {std::string("\xFF\xF1\x50\x80\x02\x1F\xFC", 7) + std::string(400, '\0'),
         "AAC in ADTS frames, whose layer bits are 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifySound(c.bytes), SoundKind::NotSound) << c.what;
    }
}

TEST(IdentifySound, FailedOrShortReadsAreNotSounds) {
    // Both files are accepted when read normally, so the refusals here come from the reads alone.
    for (const std::string& file : {kSmallWave, Frames(kLayer3, kLayer3)}) {
        CountingBytes failing(file);
        failing.failReads = true;
        EXPECT_EQ(IdentifySound(failing), SoundKind::NotSound);
        CountingBytes shortOnes(file);
        // These reads still report success, so the reader must compare the size it received with
        // the size it needs.
        shortOnes.shortReads = true;
        EXPECT_EQ(IdentifySound(shortOnes), SoundKind::NotSound);
    }
}

// Whatever a file says of itself, the reader asks for at most
// kSoundReadLimit bytes, and a file it cannot tell within them is not a
// sound.
TEST(IdentifySound, NeverReadsMoreThanItsLimit) {
    // A correct WAV apart from the number of its chunks: 2000 headers of 8 bytes stand before the
    // format. It is refused because walking them uses up the limit, and that is the accepted price
    // of having one.
    std::string emptyChunks;
    for (int i = 0; i < 2000; ++i) {
        emptyChunks += Chunk("JUNK", "");
    }
    // Four bytes of data are exactly one block, the least that still counts as a sound.
    const std::string format = Chunk("fmt ", kPcmFormat) + Chunk("data", "abcd");
    std::string fewChunks;
    for (int i = 0; i < 100; ++i) {
        // Each of these takes 8 + 101 + 1 = 110 bytes in the file, but a reader that skips bodies
        // needs little more than the header.
        fewChunks += Chunk("LIST", std::string(101, 'x'));
    }
    const struct {
        std::string bytes;
        SoundKind kind;
        const char* what;
    } cases[] = {
        {Wave(emptyChunks + format), SoundKind::NotSound, "2000 empty chunks before fmt"},
        {Wave(fewChunks + format), SoundKind::Wave, "100 chunks before fmt"},
        {Wave(Chunk("JUNK", std::string(3 << 20, '\0')) + format), SoundKind::Wave,
         "fmt after 3 MB"},
        {Id3Tag(1 << 20) + Frames(kLayer3, kLayer3), SoundKind::Mpeg, "a 1 MB tag"},
        {Random(1 << 20, 5), SoundKind::NotSound, "1 MB of random bytes"},
    };
    for (const auto& c : cases) {
        // A new source for each case, so that the count starts from zero.
        CountingBytes file(c.bytes);
        EXPECT_EQ(IdentifySound(file), c.kind) << c.what;
        EXPECT_LE(file.requested, kSoundReadLimit) << c.what;
    }
}

// The files sox and lame write (scripts/sound-fixtures.sh): each is what its
// name says, and so is every one cut short after its first block of samples
// or its first frame; cut anywhere before, none is.
class RealSoundFiles : public testing::Test {
protected:
    void SetUp() override {
        m_files = SoundContentFixtures();
        // A fatal failure in SetUp keeps the test body from running, so the tests can take
        // m_files.front() without checking for an empty list. It also stops a missing folder from
        // passing as loops over nothing.
        ASSERT_GE(m_files.size(), 20u)
            << "no fixtures in " << SoundContentFixtureFolder()
            << "; TONVARO_SOUND_FIXTURES names the folder that scripts/sound-fixtures.sh makes";
    }

    static SoundKind KindByName(const std::filesystem::path& file) {
        // Anything whose extension is not exactly .wav, in lower case, is expected to be MPEG
        // audio.
        return file.extension() == ".wav" ? SoundKind::Wave : SoundKind::Mpeg;
    }

    std::vector<std::filesystem::path> m_files;
};

TEST_F(RealSoundFiles, AreTheKindTheirNameSays) {
    for (const auto& path : m_files) {
        CountingBytes file(ReadWholeFile(path));
        EXPECT_EQ(IdentifySound(file), KindByName(path)) << path.filename();
        EXPECT_LE(file.requested, kSoundReadLimit) << path.filename();
        // Limits the number of reads as well, since many tiny reads could stay under the byte
        // limit.
        EXPECT_LE(file.reads, 10) << path.filename();
    }
}

TEST_F(RealSoundFiles, LargeTagsPutTheFirstFrameBeyondTheFirstKilobyte) {
    for (const char* name : {"id3-padded.mp3", "id3-picture.mp3"}) {
        const std::string bytes = ReadWholeFile(m_files.front().parent_path() / name);
        // The tag size is taken from bytes 6 to 9 below, so the file must be longer than the
        // ten-byte header.
        ASSERT_GT(bytes.size(), 10u) << name;
        const std::size_t tagSize = (bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 |
                                    (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F);
        // Checks the premise of the test: with a small tag the first frame would lie in the first
        // kilobyte and the verdict would prove nothing about skipping.
        EXPECT_GT(tagSize, 2048u) << name;
        EXPECT_EQ(IdentifySound(bytes), SoundKind::Mpeg) << name;
    }
}

// Where the first frame of an MP3 starts: after the ID3v2 tag, if any.
std::size_t FirstFrame(const std::string& bytes) {
    if (!bytes.starts_with("ID3")) {
        return 0;
    }
    // The size leaves out the ten-byte header, so that is added: size bytes 0, 0, 39 and 8 mean 39
    // * 128 + 8 = 5000, and the frame starts at 5010. A footer is not counted, so this holds for
    // tags without one.
    return 10 + ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 |
                 (bytes[9] & 0x7F));
}

TEST_F(RealSoundFiles, CutShort) {
    for (const auto& path : m_files) {
        const std::string bytes = ReadWholeFile(path);
        // Pairs of a length to cut the file to and the verdict expected for what remains.
        std::vector<std::pair<std::size_t, SoundKind>> cuts;
        // These lengths suit both kinds: a WAV needs 12 bytes just to get past WAVE, and an MP3
        // cut here has no whole frame yet.
        for (std::size_t cut : {0, 1, 3, 4, 8, 11}) {
            cuts.emplace_back(cut, SoundKind::NotSound);
        }
        if (KindByName(path) == SoundKind::Wave) {
            // Takes the first place where the word occurs, so no earlier chunk may contain it.
            const std::size_t data = bytes.find("data");
            ASSERT_NE(data, std::string::npos) << path.filename();
            // In turn: after WAVE, after the fmt chunk's header, inside the format, and one byte
            // short of a whole data header.
            for (std::size_t cut : {std::size_t{12}, std::size_t{20}, std::size_t{30}, data + 7}) {
                cuts.emplace_back(cut, SoundKind::NotSound);
            }
            // Block size, from a fmt chunk that comes first, as sox writes it.
            const std::size_t block =
                static_cast<unsigned char>(bytes[32]) | static_cast<unsigned char>(bytes[33]) << 8;
            cuts.emplace_back(data + 8, SoundKind::NotSound);
            // The edge lies at one whole block: with a block of 4, three bytes of samples are
            // refused and four are accepted.
            cuts.emplace_back(data + 8 + block - 1, SoundKind::NotSound);
            cuts.emplace_back(data + 8 + block, SoundKind::Wave);
            // The data chunk now claims one byte more than there is, which must not cost the file
            // its verdict.
            cuts.emplace_back(bytes.size() - 1, SoundKind::Wave);
        } else {
            const std::size_t first = FirstFrame(bytes);
            // Without the casts to unsigned char, a byte such as 0xFB would be negative where char
            // is signed, and its sign bits would overwrite the higher bytes of the header.
            const std::size_t length =
                MpegFrameLength(static_cast<unsigned char>(bytes[first]) << 24 |
                                static_cast<unsigned char>(bytes[first + 1]) << 16 |
                                static_cast<unsigned char>(bytes[first + 2]) << 8 |
                                static_cast<unsigned char>(bytes[first + 3]));
            // A zero length would put the cuts below in the wrong places, so the test stops here
            // instead of reporting misleading failures.
            ASSERT_GT(length, 0u) << path.filename();
            // Without a tag first is 0, and the first two cuts are then 0 and 2 bytes. The last
            // two leave one and three bytes after the first frame, too few for the second header.
            for (std::size_t cut : {first / 2, first + 2, first + length - 1, first + length + 1,
                                    first + length + 3}) {
                cuts.emplace_back(cut, SoundKind::NotSound);
            }
            cuts.emplace_back(first + length, SoundKind::Mpeg);
            // Four bytes more complete the second header, and that is enough: the rest of its
            // frame need not be there.
            cuts.emplace_back(first + length + 4, SoundKind::Mpeg);
        }
        for (const auto& [cut, kind] : cuts) {
            // substr on the view copies nothing and stops at the end of the file if a cut lies
            // beyond it.
            EXPECT_EQ(IdentifySound(std::string_view(bytes).substr(0, cut)), kind)
                << path.filename() << " cut to " << cut << " bytes";
        }
    }
}

// A real WAV with a large chunk before its fmt chunk, as some editors write
// them: the reader reads at the chunk's offset, not only the first bytes.
TEST_F(RealSoundFiles, WaveWithLargeChunksBeforeFmt) {
    for (const auto& path : m_files) {
        if (KindByName(path) != SoundKind::Wave) {
            continue;
        }
        std::string bytes = ReadWholeFile(path);
        // Offset 12 is just after WAVE, where the first chunk starts. The LIST chunk takes 8 +
        // 5001 + 1 bytes and the empty JUNK chunk 8, so fmt moves from 12 to 5030. The size in the
        // RIFF header is not raised to match.
        bytes.insert(12, Chunk("LIST", std::string(5001, 'x')) + Chunk("JUNK", ""));
        CountingBytes file(bytes);
        EXPECT_EQ(IdentifySound(file), SoundKind::Wave) << path.filename();
        EXPECT_LE(file.requested, kSoundReadLimit) << path.filename();
    }
}

}  // namespace
