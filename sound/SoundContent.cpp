#include "sound/SoundContent.h"

#include <algorithm>

namespace {

// Reads exact pieces of the file and keeps count: a piece that lies beyond
// the end of the file, a failed or short read, and any piece that would take
// the total past kSoundReadLimit give false.
class LimitedReader {
public:
    explicit LimitedReader(SoundBytes& file) : m_file(file), m_size(file.Size()) {}

    std::uint64_t Size() const { return m_size; }

    bool Read(std::uint64_t offset, std::size_t count, std::string& bytes) {
        if (offset > m_size || count > m_size - offset || count > kSoundReadLimit - m_used) {
            return false;
        }
        m_used += count;
        bytes.clear();
        return m_file.Read(offset, count, bytes) && bytes.size() == count;
    }

private:
    SoundBytes& m_file;
    std::uint64_t m_size;
    std::size_t m_used = 0;
};

class MemoryBytes : public SoundBytes {
public:
    explicit MemoryBytes(std::string_view bytes) : m_bytes(bytes) {}

    std::uint64_t Size() override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, std::size_t count, std::string& bytes) override {
        if (offset > m_bytes.size()) {
            return false;
        }
        bytes.assign(m_bytes.substr(static_cast<std::size_t>(offset), count));
        return true;
    }

private:
    std::string_view m_bytes;
};

std::uint32_t ByteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t LittleEndian16(std::string_view bytes, std::size_t at) {
    return ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    return LittleEndian16(bytes, at) | LittleEndian16(bytes, at + 2) << 16;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    return ByteAt(bytes, at) << 24 | ByteAt(bytes, at + 1) << 16 | ByteAt(bytes, at + 2) << 8 |
           ByteAt(bytes, at + 3);
}

// Format tags whose block size the reader knows.
constexpr std::uint32_t kPcm = 1;
constexpr std::uint32_t kFloat = 3;

// What the reader learnt of a file: its kind and, for a WAV, the bytes of
// samples it holds and the rate its format plays them at.
struct SoundFacts {
    SoundKind kind = SoundKind::NotSound;
    std::uint64_t waveData = 0;
    std::uint32_t bytesPerSecond = 0;
};

// The chunks after "RIFF", size, "WAVE", each an id, a little-endian size and
// that many bytes, padded to an even length. Other chunks (LIST, JUNK, fact)
// may come before "fmt ", which must come before "data", as players read
// them; the walk ends at the data chunk. The data chunk must hold one block
// of samples at least; it may claim more than the file holds (a file cut
// short still plays as far as it goes); any other chunk that does ends the
// walk.
SoundFacts IdentifyWave(LimitedReader& file) {
    SoundFacts wave;
    std::uint64_t offset = 12;
    bool haveFormat = false;
    std::uint64_t blockAlign = 0;
    std::string chunk;
    while (file.Read(offset, 8, chunk)) {
        const std::string_view id = std::string_view(chunk).substr(0, 4);
        const std::uint64_t size = LittleEndian32(chunk, 4);
        const std::uint64_t body = offset + 8;
        const std::uint64_t held = file.Size() - body;  // the header was read: body <= Size()
        if (id == "data") {
            // At least one whole block of samples, as far as the file goes.
            const std::uint64_t samples = std::min(size, held);
            if (haveFormat && samples >= blockAlign) {
                wave.kind = SoundKind::Wave;
                wave.waveData = samples;
            }
            return wave;
        }
        if (size > held) {
            return wave;
        }
        if (id == "fmt ") {
            // WAVEFORMAT: format tag, channels, samples per second, average
            // bytes per second, block align, bits per sample. Other format
            // tags than PCM and float are left to the player's codecs.
            std::string format;
            if (size < 16 || !file.Read(body, 16, format)) {
                return wave;
            }
            const std::uint32_t tag = LittleEndian16(format, 0);
            const std::uint32_t channels = LittleEndian16(format, 2);
            const std::uint32_t bits = LittleEndian16(format, 14);
            blockAlign = LittleEndian16(format, 12);
            wave.bytesPerSecond = LittleEndian32(format, 8);
            // PCM and float blocks hold one sample of each channel exactly.
            const bool plain = tag == kPcm || tag == kFloat;
            haveFormat = channels != 0 && LittleEndian32(format, 4) != 0 && blockAlign != 0 &&
                         (!plain || blockAlign == channels * ((bits + 7) / 8));
            if (!haveFormat) {
                return wave;
            }
        }
        // The walk always moves forward: the next header comes after this
        // one's 8 bytes, its body and the pad byte of an odd size, all summed
        // in 64 bits, where no size (at most 2^32 - 1) can wrap the position
        // back. Each step is 8 bytes at least, so the walk ends at the end of
        // the file or at the read limit.
        offset = body + size + (size & 1);
    }
    return wave;
}

// The fields of an MPEG audio frame header, bit by bit:
// AAAAAAAA AAABBCCD EEEEFFGH IIJJKLMM
// A sync, B version (00 MPEG-2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1),
// C layer (01 III, 10 II, 11 I, 00 reserved), D no checksum, E bit rate index
// (0000 free format, 1111 bad), F sample rate index (11 reserved), G padding,
// H private, I channel mode, J mode extension, K copyright, L original,
// M emphasis (10 reserved).
struct MpegHeader {
    bool valid;
    int version;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
    int layer;    // 1, 2 or 3
    std::uint32_t bitRate;
    std::uint32_t sampleRate;
    bool padding;
};

// Bit rates in kbit/s by bit rate index 1..14: MPEG-1 Layers I, II, III, then
// MPEG-2 and -2.5 Layer I, and Layers II and III.
constexpr std::uint16_t kBitRates[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// Sample rates in Hz by version (MPEG-1, -2, -2.5) and index 0..2.
constexpr std::uint32_t kSampleRates[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

MpegHeader ReadMpegHeader(std::uint32_t header) {
    const std::uint32_t versionBits = header >> 19 & 3;
    const std::uint32_t layerBits = header >> 17 & 3;
    const std::uint32_t bitRateIndex = header >> 12 & 15;
    const std::uint32_t sampleRateIndex = header >> 10 & 3;
    // Free format (bit rate index 0) is refused: its frames have no length
    // that the header gives, so the second header cannot be found by it.
    if ((header >> 21) != 0x7FF || versionBits == 1 || layerBits == 0 || bitRateIndex == 0 ||
        bitRateIndex == 15 || sampleRateIndex == 3 || (header & 3) == 2) {
        return {false, 0, 0, 0, 0, false};
    }
    const int version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
    const int layer = static_cast<int>(4 - layerBits);
    const int table = version == 0 ? layer - 1 : layer == 1 ? 3 : 4;
    return {true,
            version,
            layer,
            kBitRates[table][bitRateIndex - 1] * 1000u,
            kSampleRates[version][sampleRateIndex],
            (header >> 9 & 1) != 0};
}

// An ID3v2 tag: "ID3", version (not 0xFF), revision, flags, then its size as
// four bytes of seven bits each; a footer of ten more bytes when flag 0x10 is
// set. Gives the offset after the tag, 0 for a file without one, or false
// for a damaged tag.
bool SkipId3v2Tag(std::string_view start, std::uint64_t& after) {
    after = 0;
    if (start.size() < 10 || start.substr(0, 3) != "ID3") {
        return true;
    }
    if (ByteAt(start, 3) == 0xFF ||
        ((ByteAt(start, 6) | ByteAt(start, 7) | ByteAt(start, 8) | ByteAt(start, 9)) & 0x80) != 0) {
        return false;
    }
    const std::uint32_t size =
        ByteAt(start, 6) << 21 | ByteAt(start, 7) << 14 | ByteAt(start, 8) << 7 | ByteAt(start, 9);
    after = 10 + std::uint64_t{size} + ((ByteAt(start, 5) & 0x10) != 0 ? 10 : 0);
    return true;
}

SoundKind IdentifyMpeg(LimitedReader& file, std::string_view start) {
    std::uint64_t offset = 0;
    std::string bytes;
    if (!SkipId3v2Tag(start, offset) || !file.Read(offset, 4, bytes)) {
        return SoundKind::NotSound;
    }
    const std::uint32_t first = BigEndian32(bytes, 0);
    const std::size_t length = MpegFrameLength(first);
    if (length == 0 || length > file.Size() - offset) {
        return SoundKind::NotSound;
    }
    const std::uint64_t next = offset + length;
    if (next == file.Size()) {
        return SoundKind::Mpeg;
    }
    if (!file.Read(next, 4, bytes)) {
        return SoundKind::NotSound;
    }
    // The frames of one stream share version, layer and sample rate.
    const std::uint32_t second = BigEndian32(bytes, 0);
    const std::uint32_t sameStream = 0xFFFE0C00;
    return MpegFrameLength(second) != 0 && (first & sameStream) == (second & sameStream)
               ? SoundKind::Mpeg
               : SoundKind::NotSound;
}

SoundFacts ReadSound(SoundBytes& bytes) {
    LimitedReader file(bytes);
    std::string start;
    const std::size_t startSize = file.Size() < 12 ? static_cast<std::size_t>(file.Size()) : 12;
    if (startSize == 0 || !file.Read(0, startSize, start)) {
        return {};
    }
    if (start.starts_with("RIFF")) {
        return start.size() == 12 && start.substr(8) == "WAVE" ? IdentifyWave(file) : SoundFacts{};
    }
    return {IdentifyMpeg(file, start)};
}

}  // namespace

std::size_t MpegFrameLength(std::uint32_t header) {
    const MpegHeader frame = ReadMpegHeader(header);
    if (!frame.valid) {
        return 0;
    }
    const std::uint32_t padding = frame.padding ? 1 : 0;
    if (frame.layer == 1) {
        // 384 samples in slots of four bytes.
        return (12 * frame.bitRate / frame.sampleRate + padding) * 4;
    }
    // 1152 samples; Layer III of MPEG-2 and -2.5 has 576.
    const std::uint32_t perBit = frame.layer == 3 && frame.version != 0 ? 72 : 144;
    return perBit * frame.bitRate / frame.sampleRate + padding;
}

SoundKind IdentifySound(SoundBytes& bytes) {
    return ReadSound(bytes).kind;
}

SoundKind IdentifySound(std::string_view wholeFile) {
    MemoryBytes bytes(wholeFile);
    return IdentifySound(bytes);
}

std::uint64_t WaveDurationMs(std::string_view wholeFile) {
    MemoryBytes bytes(wholeFile);
    const SoundFacts facts = ReadSound(bytes);
    if (facts.kind != SoundKind::Wave || facts.bytesPerSecond == 0) {
        return 0;
    }
    return facts.waveData * 1000 / facts.bytesPerSecond;
}
