#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Tells by its content, not by its name, whether a file is a WAV or an MP3
// that a player can open, reading only a few small pieces of it.

enum class SoundKind { NotSound, Wave, Mpeg };

// The bytes of a file, read on demand: Size() is the whole file's size;
// Read gives up to count bytes from offset (fewer at the end of the file),
// false when the read fails.
class SoundBytes {
public:
    virtual ~SoundBytes() = default;
    virtual std::uint64_t Size() = 0;
    virtual bool Read(std::uint64_t offset, std::size_t count, std::string& bytes) = 0;
};

// The most bytes IdentifySound asks a file for, in all, whatever the file
// says about itself. A file that needs more to be told is not a sound.
constexpr std::size_t kSoundReadLimit = 8 * 1024;

// A WAV: "RIFF", a size, "WAVE", then chunks, walked by their sizes, with a
// "fmt " chunk inside the file (at least 16 bytes, channels, sample rate and
// block size not zero, PCM and float blocks as large as their samples) and a "data" chunk after it
// that holds one block at least. An MP3: an optional ID3v2 tag, then a valid MPEG audio frame
// header (MPEG-1, -2 or -2.5, Layer I, II or III, a bit rate other than free format), then either a
// second header of the same stream exactly where the first frame ends, or
// the end of the file there.
SoundKind IdentifySound(SoundBytes& file);
// The same for a whole file already in memory.
SoundKind IdentifySound(std::string_view wholeFile);

// The length in bytes of the MPEG audio frame that starts with this header
// (its four bytes, the first in the high byte), or 0 when it is not a valid
// header or its bit rate is free format.
std::size_t MpegFrameLength(std::uint32_t header);

// How long a WAV in memory plays, in milliseconds: the bytes of its data
// chunk that it holds, at the average bytes per second its format gives. 0
// for bytes that IdentifySound does not call a WAV, or a format that gives no
// rate. The chunks are walked once, as IdentifySound walks them.
std::uint64_t WaveDurationMs(std::string_view wholeFile);
