#pragma once

#include <cstdint>
#include <string>

// The bytes of tiny but real sound files, for fixtures that must pass the
// content check. The payload makes fixtures differ from each other.

namespace sound_bytes_detail {

inline void AppendLittleEndian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace sound_bytes_detail

// A PCM WAV file: "RIFF", "WAVE", a 16-byte "fmt " chunk (mono, 8000 Hz,
// 8 bits) and a "data" chunk holding the payload as samples (padded to an
// even size, as RIFF chunks are).
inline std::string TinyWav(const std::string& payload) {
    using sound_bytes_detail::AppendLittleEndian;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(payload.size());
    const std::uint32_t padding = dataSize % 2;
    std::string bytes = "RIFF";
    AppendLittleEndian(bytes, 4 + (8 + 16) + (8 + dataSize + padding), 4);
    bytes += "WAVE";
    bytes += "fmt ";
    AppendLittleEndian(bytes, 16, 4);
    AppendLittleEndian(bytes, 1, 2);     // PCM
    AppendLittleEndian(bytes, 1, 2);     // one channel
    AppendLittleEndian(bytes, 8000, 4);  // samples a second
    AppendLittleEndian(bytes, 8000, 4);  // bytes a second
    AppendLittleEndian(bytes, 1, 2);     // bytes a sample frame
    AppendLittleEndian(bytes, 8, 2);     // bits a sample
    bytes += "data";
    AppendLittleEndian(bytes, dataSize, 4);
    bytes += payload;
    if (padding != 0) {
        bytes += '\0';
    }
    return bytes;
}

// An MP3 file of silent MPEG-1 Layer III frames (128 kbit/s, 44100 Hz, mono,
// no padding: 144 * 128000 / 44100 = 417 bytes each), the payload stored in
// the first frame's main data after the header and the 17 bytes of side
// information; an ID3v2 tag before the frames when tagged.
inline std::string TinyMp3(const std::string& payload, int frames = 3, bool tagged = false) {
    constexpr size_t kFrameBytes = 417;
    constexpr size_t kMainDataStart = 4 + 17;
    std::string bytes;
    if (tagged) {
        // "ID3", version 3.0, no flags, a size of 10 in four 7-bit bytes, and
        // ten bytes of padding as the tag's body.
        bytes += std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10);
        bytes += std::string(10, '\0');
    }
    for (int frame = 0; frame < frames; ++frame) {
        std::string data(kFrameBytes, '\0');
        data.replace(0, 4, "\xFF\xFB\x90\xC4");
        for (size_t i = 0; frame == 0 && i < payload.size() && kMainDataStart + i < kFrameBytes;
             ++i) {
            data[kMainDataStart + i] = payload[i];
        }
        bytes += data;
    }
    return bytes;
}
