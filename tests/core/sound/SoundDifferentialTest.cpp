#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sound/SoundContent.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempFolder.h"

// Our reader against a real decoder, sox (WAV by itself, MP3 through
// libmad), on the real files from sox and lame, on damaged copies of them
// (cut short; one byte changed near the start, in the first frame header,
// near it, or anywhere in the first two kilobytes) and on random bytes, with
// a fixed seed:
// - every file the reader accepts, sox decodes as that kind without failing,
//   and gives samples;
// - every damaged file that sox decodes whole (without a word, to exactly
//   the audio of the undamaged file, its header included) the reader accepts
//   as the kind it was.
// Set aside, each because the two differ there by design:
// - an accepted MP3 with fewer than two whole frames: libmad decodes a frame
//   only once it has seen the next one, so sox cannot open such a stream,
//   which the reader accepts when its one frame ends with the file;
// - an MP3 whose emphasis is the reserved value, which libmad ignores;
// - a byte changed in lame's tag frame, the first frame, which holds no
//   audio and which sox skips however broken: the reader refuses a first
//   frame whose length leads to no second one;
// - a PCM or float WAV whose block size is not its channels times its
//   sample size: sox ignores the block size, the reader takes such a
//   format for damaged;
// - a WAV whose codec parameters sox refuses (an unknown format tag, sample
//   sizes or block sizes its codecs do not take): the reader checks the
//   shape of the format chunk and leaves the codec to the player's codecs.

namespace {

struct Decoded {
    bool opened = false;  // sox ended without failing
    bool clean = false;   // and said nothing at all
    std::string audio;    // what it wrote, as a WAV
    std::string messages;
};

struct Decoding {
    std::filesystem::path file;
    SoundKind kind;
    Decoded result;
};

// Runs sox on every file, one after another from one shell (starting a
// process for each file from this test costs more than decoding it), each
// to a WAV in the temporary folder, beside what sox said and its exit code.
void DecodeAll(std::vector<Decoding>& decodings, const TempFolder& folder) {
    const std::filesystem::path list = folder.Native() / "decode.txt";
    std::string lines;
    for (std::size_t i = 0; i < decodings.size(); ++i) {
        const std::string type = decodings[i].kind == SoundKind::Wave ? "wav" : "mp3";
        const std::filesystem::path out = folder.Native() / ("decoded-" + std::to_string(i));
        lines += type + " " + out.string() + " " + decodings[i].file.string() + "\n";
    }
    WriteBytesTo(BackslashPath(list), lines);
    const std::string command =
        "while read -r type out file; do sox -t \"$type\" \"$file\" -t wav \"$out.wav\" "
        "2>\"$out.txt\"; echo $? >\"$out.rc\"; done <'" +
        list.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (std::size_t i = 0; i < decodings.size(); ++i) {
        const std::string out = (folder.Native() / ("decoded-" + std::to_string(i))).string();
        Decoded& decoded = decodings[i].result;
        decoded.opened = ReadWholeFile(out + ".rc") == "0\n";
        decoded.messages = ReadWholeFile(out + ".txt");
        decoded.clean = decoded.opened && decoded.messages.empty();
        decoded.audio = ReadWholeFile(out + ".wav");
        std::filesystem::remove(out + ".wav");
    }
}

// The bytes of samples in a WAV that sox wrote: all after its data header.
std::size_t SampleBytes(const std::string& wave) {
    const std::size_t data = wave.find("data");
    return data == std::string::npos ? 0 : wave.size() - (data + 8);
}

std::uint32_t HeaderAt(const std::string& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) {
        return 0;
    }
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<unsigned char>(bytes[at + 1]) << 16 |
           static_cast<unsigned char>(bytes[at + 2]) << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

// Where the first frame of an MP3 starts: after its ID3v2 tag and footer.
std::size_t FirstFrame(const std::string& bytes) {
    if (bytes.size() < 10 || !bytes.starts_with("ID3")) {
        return 0;
    }
    return 10 +
           ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 |
            (bytes[9] & 0x7F)) +
           ((bytes[5] & 0x10) != 0 ? 10 : 0);
}

// Why the reader may accept a file that sox does not decode, without either
// being wrong; empty when nothing excuses it.
std::string AcceptedAnyway(const std::string& bytes, SoundKind kind, const Decoded& decoded) {
    if (kind == SoundKind::Mpeg) {
        const std::size_t first = FirstFrame(bytes);
        const std::size_t length = MpegFrameLength(HeaderAt(bytes, first));
        const std::size_t second = MpegFrameLength(HeaderAt(bytes, first + length));
        // The first frame ends with the file, or the second one runs past it.
        const bool cut = first + length == bytes.size() ||
                         (second != 0 && first + length + second > bytes.size());
        return length != 0 && cut ? "fewer than two whole frames" : "";
    }
    for (const char* codec :
         {"Unknown WAV file encoding", "unsupported", "incompatible with blockAlign",
          "Can only handle", "don't understand .wav size",
          "data encoding or sample size was not specified"}) {
        if (decoded.messages.find(codec) != std::string::npos) {
            return "codec parameters";
        }
    }
    return "";
}

// Why the reader may refuse a file that sox decodes whole, without either
// being wrong; empty when nothing excuses it.
std::string RefusedAnyway(const std::string& bytes, SoundKind kind, bool inTagFrame) {
    if (kind == SoundKind::Wave) {
        // A fmt chunk first, as sox writes it: PCM (1) or float (3) whose
        // block size differs from channels times sample bytes.
        const auto field = [&](std::size_t at) {
            return static_cast<unsigned char>(bytes[20 + at]) |
                   static_cast<unsigned char>(bytes[21 + at]) << 8;
        };
        if (bytes.size() < 36) {
            return "";
        }
        const bool plain = field(0) == 1 || field(0) == 3;
        const bool fits = field(12) == field(2) * ((field(14) + 7) / 8);
        return plain && !fits ? "PCM block size" : "";
    }
    if (inTagFrame) {
        return "lame's tag frame damaged";
    }
    const std::size_t first = FirstFrame(bytes);
    const std::size_t second = first + MpegFrameLength(HeaderAt(bytes, first));
    const bool reserved = (HeaderAt(bytes, first) & 3) == 2 || (HeaderAt(bytes, second) & 3) == 2;
    return reserved ? "reserved emphasis" : "";
}

struct Case {
    std::string name;
    std::string bytes;
    SoundKind madeAs;         // the kind of the real file it came from; NotSound for random bytes
    const Decoded* original;  // how sox decoded that real file
    bool inTagFrame = false;  // a byte changed in lame's tag frame (which holds no audio)
};

// Damaged copies of one real file.
void AddDamaged(const std::string& name, const std::string& bytes, SoundKind kind,
                const Decoded& original, std::mt19937& random, std::vector<Case>& cases) {
    std::vector<std::size_t> cuts = {1, 11, 12, 36, 44, 100, 500, bytes.size() / 2};
    for (int i = 0; i < 3; ++i) {
        cuts.push_back(random() % bytes.size());
    }
    for (std::size_t cut : cuts) {
        if (cut < bytes.size()) {
            cases.push_back(
                {name + " cut to " + std::to_string(cut), bytes.substr(0, cut), kind, &original});
        }
    }
    const std::size_t first = kind == SoundKind::Mpeg ? FirstFrame(bytes) : 12;
    // lame's first frame is a tag ("Info" or "Xing") where it writes one.
    const std::string frame =
        kind == SoundKind::Mpeg ? bytes.substr(first, MpegFrameLength(HeaderAt(bytes, first))) : "";
    const bool tagFrame =
        frame.find("Info") != std::string::npos || frame.find("Xing") != std::string::npos;
    const struct {
        std::size_t from;
        std::size_t span;
        int count;
    } regions[] = {{0, 16, 4}, {first, 4, 8}, {first, 48, 4}, {0, 2048, 6}};
    for (const auto& region : regions) {
        for (int i = 0; i < region.count; ++i) {
            std::string damaged = bytes;
            const std::size_t at = (region.from + random() % region.span) % bytes.size();
            if (random() % 2 == 0) {
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << random() % 8));
            } else {
                damaged[at] = static_cast<char>(random() & 0xFF);
            }
            cases.push_back({name + " byte " + std::to_string(at) + " changed", damaged, kind,
                             &original, tagFrame && at >= first && at < first + frame.size()});
        }
    }
}

std::string RandomBytes(std::mt19937& random, std::size_t size, const std::string& start) {
    std::string bytes = start;
    while (bytes.size() < size) {
        bytes += static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

TEST(SoundDifferential, ReaderAndSoxAgree) {
    const std::vector<std::filesystem::path> files = SoundContentFixtures();
    ASSERT_GE(files.size(), 20u) << "no fixtures in " << SoundContentFixtureFolder();
    TempFolder folder;
    std::mt19937 random(20261212);

    std::vector<Decoding> originals;
    for (const auto& path : files) {
        originals.push_back(
            {path, path.extension() == ".wav" ? SoundKind::Wave : SoundKind::Mpeg, {}});
    }
    DecodeAll(originals, folder);
    std::vector<Case> cases;
    for (const Decoding& original : originals) {
        const Decoded& decoded = original.result;
        ASSERT_TRUE(decoded.clean && SampleBytes(decoded.audio) > 0)
            << original.file << ": " << decoded.messages;
        const std::string bytes = ReadWholeFile(original.file);
        const std::string name = original.file.filename().string();
        cases.push_back({name, bytes, original.kind, &decoded});
        AddDamaged(name, bytes, original.kind, decoded, random, cases);
    }
    using namespace std::string_literals;
    for (const std::string& start : {""s, "RIFF\x10\x10\0\0WAVEfmt "s, "ID3\x03\0\0\0\0\x02\0"s,
                                     "\xFF\xFB"s, "\xFF\xFB\x90\x64"s}) {
        for (int i = 0; i < 10; ++i) {
            cases.push_back({"random bytes after a start of " + std::to_string(start.size()),
                             RandomBytes(random, 64 + random() % 4000, start), SoundKind::NotSound,
                             nullptr});
        }
    }

    // Each file is decoded as what the reader takes it for, or, when the
    // reader refuses a real file or a damaged one, as what that file was.
    std::vector<SoundKind> verdicts;
    std::vector<Decoding> decodings;
    std::vector<std::size_t> decodingOf(cases.size(), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        verdicts.push_back(IdentifySound(c.bytes));
        const SoundKind kind = verdicts.back() != SoundKind::NotSound ? verdicts.back() : c.madeAs;
        if (kind != SoundKind::NotSound) {
            const std::filesystem::path file = folder.Native() / ("case-" + std::to_string(i));
            WriteBytesTo(BackslashPath(file), c.bytes);
            decodingOf[i] = decodings.size();
            decodings.push_back({file, kind, {}});
        }
    }
    DecodeAll(decodings, folder);

    int accepted = 0;
    int decodedWhole = 0;
    std::map<std::string, int> setAside;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (verdicts[i] != SoundKind::NotSound) {
            ++accepted;
            const Decoded& decoded = decodings[decodingOf[i]].result;
            if (!decoded.opened || SampleBytes(decoded.audio) == 0) {
                const std::string reason = AcceptedAnyway(c.bytes, verdicts[i], decoded);
                ++setAside[reason];
                EXPECT_FALSE(reason.empty())
                    << c.name << ": accepted (" << c.bytes.size() << " bytes), but sox gives "
                    << SampleBytes(decoded.audio) << " bytes of samples: " << decoded.messages;
            }
            EXPECT_TRUE(c.madeAs == SoundKind::NotSound || verdicts[i] == c.madeAs) << c.name;
        } else if (c.original != nullptr) {
            const Decoded& decoded = decodings[decodingOf[i]].result;
            if (decoded.clean && decoded.audio == c.original->audio) {
                ++decodedWhole;
                const std::string reason = RefusedAnyway(c.bytes, c.madeAs, c.inTagFrame);
                ++setAside[reason];
                EXPECT_FALSE(reason.empty())
                    << c.name << ": sox decodes it whole, the reader refuses it";
            }
        }
    }
    std::printf("%zu files, %d accepted, %d refused that sox decodes whole; set aside:",
                cases.size(), accepted, decodedWhole);
    for (const auto& [reason, count] : setAside) {
        std::printf(" %s %d;", reason.empty() ? "(none: failures)" : reason.c_str(), count);
    }
    std::printf("\n");
}

}  // namespace
