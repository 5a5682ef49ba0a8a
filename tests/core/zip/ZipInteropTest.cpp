#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/LinuxTools.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZipTesting.h"
#include "xml/Utf8.h"
#include "xml/Utf8Decode.h"
#include "zip/ZipRecords.h"
#include "zip/ZipWriter.h"

// Our packs against the ZIP tools of this machine, both ways: Info-ZIP's
// zip and unzip, 7-Zip and Python's zipfile. Linux only; a missing tool
// skips its cases.

namespace {

namespace fs = std::filesystem;

// Relative UTF-8 paths: files with their content, folders with a trailing
// '/' and no content.
using Tree = std::map<std::string, std::string>;

// Runs a command in folder under a locale, UTF-8 unless told (which most
// tools need for names beyond ASCII); its exit code.
int RunIn(const fs::path& folder, const std::string& command,
          const std::string& locale = "C.UTF-8") {
    const std::string line = "cd '" + folder.string() + "' && LANG=" + locale +
                             " LC_ALL=" + locale + " " + command + " >/dev/null 2>&1";
    return std::system(line.c_str());
}

std::string Pseudorandom(std::size_t size, unsigned seed) {
    std::string text;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        text += static_cast<char>('a' + (seed >> 16) % 8);
    }
    return text;
}

// One wrapping top folder, Polish names, spaces, an empty file, an empty
// folder, and names outside code page 852 (Cyrillic, CJK) when wide.
Tree SoundSet(bool wide) {
    Tree tree = {
        {"Zestaw Głośny/", ""},
        {"Zestaw Głośny/Zażółć gęślą jaźń.wav", Pseudorandom(70000, 1)},
        {"Zestaw Głośny/ŻÓŁW ĄĘ.mp3", "ID3 abc"},
        {"Zestaw Głośny/pusty.wav", ""},
        {"Zestaw Głośny/Pusty folder/", ""},
    };
    if (wide) {
        tree["Zestaw Głośny/Привет звук.wav"] = Pseudorandom(1000, 2);
        tree["Zestaw Głośny/音/"] = "";
        tree["Zestaw Głośny/音/声.wav"] = "x";
    }
    return tree;
}

Tree AsciiSet() {
    return {{"Sounds/", ""},
            {"Sounds/message in.wav", Pseudorandom(50000, 3)},
            {"Sounds/empty.wav", ""},
            {"Sounds/sub/", ""},
            {"Sounds/sub/b.mp3", "b"}};
}

void WriteTree(const fs::path& root, const Tree& tree) {
    for (const auto& [name, content] : tree) {
        if (name.back() == '/') {
            fs::create_directories(root / name);
        } else {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name, std::ios::binary) << content;
        }
    }
}

Tree ReadTree(const fs::path& root) {
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(item.path(), root).string();
        if (item.is_directory()) {
            tree[name + "/"] = "";
        } else {
            std::ifstream file(item.path(), std::ios::binary);
            tree[name] = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    return tree;
}

// The whole file; empty when it cannot be read.
std::string ReadFile(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        return {};
    }
    std::string bytes(size, '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

std::u16string FromUtf8(const std::string& text) {
    std::u16string result;
    EXPECT_TRUE(FromUtf8Strict(text, result));
    return result;
}

// The tree as our writer packs it, in the tree's order (parents first).
std::string OurPack(const Tree& tree) {
    MemorySink sink;
    Cp852CodePage oem;
    ZipWriter writer(sink, oem);
    for (const auto& [name, content] : tree) {
        if (name.back() == '/') {
            EXPECT_EQ(writer.AddFolder(FromUtf8(name.substr(0, name.size() - 1)), {}),
                      ZipProblem::None);
            continue;
        }
        EXPECT_EQ(writer.BeginFile(FromUtf8(name), {}), ZipProblem::None);
        EXPECT_EQ(writer.WriteFileData(content.data(), content.size()), ZipProblem::None);
        EXPECT_EQ(writer.EndFile(), ZipProblem::None);
    }
    EXPECT_EQ(writer.Finish(), ZipProblem::None);
    return sink.bytes;
}

// What our reader finds in a pack, as a tree; folders that only a file's
// path implies are added, as extracting makes them.
Tree OurRead(const std::string& pack) {
    Cp852CodePage oem;
    const Extracted read = ReadWholeZip(pack, oem);
    EXPECT_EQ(read.problem, ZipProblem::None) << ToUtf8(read.problemName);
    Tree tree;
    for (const ExtractedEntry& entry : read.entries) {
        const std::string name = ToUtf8(entry.name);
        tree[entry.folder ? name + "/" : name] = entry.content;
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            tree[name.substr(0, slash + 1)] = "";
        }
    }
    return tree;
}

// The same names, and the same content for each (shown by size only).
void ExpectSameTree(const Tree& found, const Tree& expected, const std::string& what) {
    std::string foundNames;
    std::string expectedNames;
    for (const auto& [name, content] : found) {
        foundNames += name + " (" + std::to_string(content.size()) + ")\n";
    }
    for (const auto& [name, content] : expected) {
        expectedNames += name + " (" + std::to_string(content.size()) + ")\n";
    }
    EXPECT_EQ(foundNames, expectedNames) << what;
    EXPECT_TRUE(found == expected) << what;
}

const char kPythonExtract[] = R"(import sys, zipfile
zipfile.ZipFile(sys.argv[1], metadata_encoding='cp852').extractall(sys.argv[2])
)";

// Packs a folder's content; "cp852" writes names in that code page without
// the UTF-8 flag, as Windows' compressed folders do.
const char kPythonPack[] = R"(import os, sys, zipfile
names, source, target, method = sys.argv[1:5]
if names == 'cp852':
    zipfile.ZipInfo._encodeFilenameFlags = lambda self: (self.filename.encode('cp852'), 0)
compression = zipfile.ZIP_DEFLATED if method == 'deflate' else zipfile.ZIP_STORED
with zipfile.ZipFile(target, 'w', compression) as pack:
    for root, folders, files in os.walk(source):
        folders.sort()
        for name in sorted(folders) + sorted(files):
            path = os.path.join(root, name)
            pack.write(path, os.path.relpath(path, source))
)";

TEST(ZipInterop, OurPacksPassAndExtractWithOtherTools) {
    TempFolder temp;
    const fs::path folder = temp.Native();
    const Tree tree = SoundSet(true);
    std::ofstream(folder / "pack.zip", std::ios::binary) << OurPack(tree);
    std::ofstream(folder / "extract.py") << kPythonExtract;
    struct Tool {
        const char* program;
        const char* test;     // empty: none
        const char* extract;  // into the folder "out"
    } const tools[] = {
        {"unzip", "unzip -tq pack.zip", "unzip -q pack.zip -d out"},
        {"7z", "7z t pack.zip", "7z x -oout pack.zip"},
        {"python3", "", "python3 extract.py pack.zip out"},
    };
    for (const Tool& tool : tools) {
        if (!HaveTool(tool.program)) {
            std::cout << "[ SKIPPED  ] " << tool.program << " is missing here\n";
            continue;
        }
        if (*tool.test != '\0') {
            EXPECT_EQ(RunIn(folder, tool.test), 0) << tool.test;
        }
        fs::remove_all(folder / "out");
        ASSERT_EQ(RunIn(folder, tool.extract), 0) << tool.extract;
        ExpectSameTree(ReadTree(folder / "out"), tree, tool.program);
    }
}

TEST(ZipInterop, PacksOfOtherToolsAreReadWithTheirNamesAndBytes) {
    TempFolder temp;
    const fs::path folder = temp.Native();
    WriteTree(folder / "wide", SoundSet(true));
    WriteTree(folder / "oem", SoundSet(false));
    WriteTree(folder / "ascii", AsciiSet());
    std::ofstream(folder / "pack.py") << kPythonPack;
    // Info-ZIP's zip writes names beyond ASCII as they are on disk (UTF-8
    // here) without the UTF-8 flag or a Unicode Path field, in a UTF-8 locale
    // and in the plain C locale alike: they are read as UTF-8 by their bytes.
    struct Maker {
        const char* program;
        const char* command;  // run in folder/<source>, writes ../made.zip
        const char* source;
        const char* locale = "C.UTF-8";
    } const makers[] = {
        {"zip", "zip -qr ../made.zip .", "ascii"},
        {"zip", "zip -qr -0 ../made.zip .", "ascii"},
        {"zip", "zip -qr ../made.zip .", "wide"},
        {"zip", "zip -qr -0 ../made.zip .", "oem", "C"},
        {"7z", "7z a -tzip -mm=Deflate ../made.zip .", "wide"},
        {"7z", "7z a -tzip -mx0 ../made.zip .", "wide"},
        {"7z", "7z a -tzip -mm=Deflate ../made.zip .", "ascii"},
        {"python3", "python3 ../pack.py utf8 . ../made.zip deflate", "wide"},
        {"python3", "python3 ../pack.py utf8 . ../made.zip store", "wide"},
        {"python3", "python3 ../pack.py cp852 . ../made.zip deflate", "oem"},
    };
    for (const Maker& maker : makers) {
        if (!HaveTool(maker.program)) {
            std::cout << "[ SKIPPED  ] " << maker.program << " is missing here\n";
            continue;
        }
        fs::remove(folder / "made.zip");
        ASSERT_EQ(RunIn(folder / maker.source, maker.command, maker.locale), 0) << maker.command;
        ExpectSameTree(OurRead(ReadFile(folder / "made.zip")), ReadTree(folder / maker.source),
                       std::string(maker.command) + " of " + maker.source + " in " + maker.locale);
    }
}

// Packs an entry that Python's zipfile is told to write as ZIP64, and a
// plain one after it, stored or deflated.
const char kPythonZip64[] = R"(import sys, zipfile
method, target = sys.argv[1:3]
compression = zipfile.ZIP_DEFLATED if method == 'deflate' else zipfile.ZIP_STORED
with zipfile.ZipFile(target, 'w', compression) as pack:
    with pack.open('a.wav', 'w', force_zip64=True) as entry:
        entry.write(b'RIFF' + bytes(1000))
    pack.writestr('b.wav', b'RIFF')
)";

// Small packs that the tools write as ZIP64 all the same are refused as
// ZIP64, with a sentence that says so: Python's zipfile told to (which
// shows it in the local header only), Info-ZIP's zip told to (-fz), and zip
// packing what comes from a pipe, whose size it cannot know beforehand.
TEST(ZipInterop, Zip64PacksOfOtherToolsAreRefusedAsSuch) {
    TempFolder temp;
    const fs::path folder = temp.Native();
    std::ofstream(folder / "zip64.py") << kPythonZip64;
    std::ofstream(folder / "a.wav", std::ios::binary) << "RIFF" << std::string(1000, '\0');
    struct Maker {
        const char* program;
        const char* command;  // run in folder, writes made.zip
    } const makers[] = {
        {"python3", "python3 zip64.py store made.zip"},
        {"python3", "python3 zip64.py deflate made.zip"},
        {"zip", "zip -q -fz made.zip a.wav"},
        {"zip", "cat a.wav | zip -q made.zip -"},
    };
    for (const Maker& maker : makers) {
        if (!HaveTool(maker.program)) {
            std::cout << "[ SKIPPED  ] " << maker.program << " is missing here\n";
            continue;
        }
        fs::remove(folder / "made.zip");
        ASSERT_EQ(RunIn(folder, maker.command), 0) << maker.command;
        Cp852CodePage oem;
        const Extracted read = ReadWholeZip(ReadFile(folder / "made.zip"), oem);
        EXPECT_EQ(read.problem, ZipProblem::Zip64) << maker.command;
        EXPECT_EQ(ToUtf8(ZipProblemText(read.problem)),
                  "Paczka używa formatu ZIP64, którego program nie obsługuje.")
            << maker.command;
    }
}

// Packs files of the given folder with Python's zipfile, stored and deflated
// at levels 1 and 9, into python-store.zip, python-deflate1.zip and
// python-deflate9.zip in the current folder.
const char kPythonPackEachWay[] = R"(import os, sys, zipfile
source = sys.argv[1]
for name, method, level in (('python-store', zipfile.ZIP_STORED, None),
                            ('python-deflate1', zipfile.ZIP_DEFLATED, 1),
                            ('python-deflate9', zipfile.ZIP_DEFLATED, 9)):
    with zipfile.ZipFile(name + '.zip', 'w', method, compresslevel=level) as pack:
        for file in sorted(os.listdir(source)):
            pack.write(os.path.join(source, file), file)
)";

// Extracts each pack given into the folder of its name without ".zip".
const char kPythonExtractEach[] = R"(import sys, zipfile
for pack in sys.argv[1:]:
    zipfile.ZipFile(pack).extractall(pack[:-4])
)";

// A 16-bit mono WAV of the given size in bytes: a tone that swells and fades
// like syllables, between silences.
std::string Wave(std::size_t size) {
    std::string wave = "RIFF";
    Put32(wave, static_cast<std::uint32_t>(size - 8));
    wave += "WAVEfmt ";
    const std::uint32_t format[] = {16, 1 | 1 << 16, 22050, 44100, 2 | 16 << 16};
    for (std::uint32_t value : format) {
        Put32(wave, value);
    }
    wave += "data";
    Put32(wave, static_cast<std::uint32_t>(size - 44));
    for (std::size_t i = 0; wave.size() < size; ++i) {
        const double envelope = std::max(0.0, std::sin(static_cast<double>(i) * 0.0009));
        const double sample = 12000 * envelope * std::sin(static_cast<double>(i) * 0.125);
        Put16(wave, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
    }
    wave.resize(size);
    return wave;
}

// Files around each multiple of the reader's 64 KiB chunk, and WAV sizes
// just below the first, as zeros, noise and a wave: the deflate of each tool
// (zlib in Python, their own in zip and 7z) ends blocks and matches at all
// sorts of places around the chunk's end. Ours must read every pack of every tool and method
// and give each file byte for byte as Python's zipfile extracts it.
TEST(ZipInterop, PacksOfOtherToolsAroundTheChunkSizeExtractAsPythonDoes) {
    if (!HaveTool("python3")) {
        GTEST_SKIP() << "python3 is missing here";
    }
    TempFolder temp;
    const fs::path folder = temp.Native();
    std::vector<std::size_t> sizes = {65500, 65524};
    for (std::size_t multiple = 1; multiple <= 3; ++multiple) {
        for (int offset = -40; offset <= 40; offset += 10) {
            sizes.push_back(multiple * kZipChunkSize + offset);
        }
    }
    const std::size_t largest = *std::max_element(sizes.begin(), sizes.end());
    std::string noise(largest, '\0');
    std::mt19937 random(4242);
    for (char& byte : noise) {
        byte = static_cast<char>(random() & 0xFF);
    }
    const std::string wave = Wave(largest);
    fs::create_directories(folder / "sizes");
    for (std::size_t size : sizes) {
        const std::string stem = std::to_string(size) + ".wav";
        std::ofstream(folder / "sizes" / ("zeros-" + stem), std::ios::binary)
            << std::string(size, '\0');
        std::ofstream(folder / "sizes" / ("noise-" + stem), std::ios::binary)
            << noise.substr(0, size);
        std::string prefix = wave.substr(0, size);
        Patch32(prefix, 4, static_cast<std::uint32_t>(size - 8));
        Patch32(prefix, 40, static_cast<std::uint32_t>(size - 44));
        std::ofstream(folder / "sizes" / ("wave-" + stem), std::ios::binary) << prefix;
    }
    std::ofstream(folder / "pack.py") << kPythonPackEachWay;
    std::ofstream(folder / "extract.py") << kPythonExtractEach;
    ASSERT_EQ(RunIn(folder, "python3 pack.py sizes"), 0);
    std::vector<std::string> packs = {"python-store", "python-deflate1", "python-deflate9"};
    struct Maker {
        const char* program;
        const char* command;  // run in folder/sizes
        const char* pack;
    } const makers[] = {
        {"zip", "zip -q ../zip.zip *", "zip"},
        {"7z", "7z a -tzip -mm=Deflate ../7z.zip .", "7z"},
    };
    for (const Maker& maker : makers) {
        if (!HaveTool(maker.program)) {
            std::cout << "[ SKIPPED  ] " << maker.program << " is missing here\n";
            continue;
        }
        ASSERT_EQ(RunIn(folder / "sizes", maker.command), 0) << maker.command;
        packs.push_back(maker.pack);
    }
    std::string extract = "python3 extract.py";
    for (const std::string& pack : packs) {
        extract += " " + pack + ".zip";
    }
    ASSERT_EQ(RunIn(folder, extract), 0);

    // Every entry on its own, so that a failure names all the sizes it hits.
    Cp852CodePage oem;
    for (const std::string& pack : packs) {
        MemorySource source(ReadFile(folder / (pack + ".zip")));
        const ZipListing listing = ReadZipListing(source, oem);
        EXPECT_EQ(listing.problem, ZipProblem::None) << pack;
        EXPECT_EQ(listing.entries.size(), 3 * sizes.size()) << pack;
        for (const ZipEntry& entry : listing.entries) {
            const std::string name = ToUtf8(entry.name);
            StringOutput output;
            output.bytes.reserve(entry.size);
            EXPECT_EQ(ExtractEntry(source, entry, output), ZipProblem::None)
                << pack << ": " << name;
            EXPECT_TRUE(output.bytes == ReadFile(folder / pack / name)) << pack << ": " << name;
        }
    }
}

}  // namespace
