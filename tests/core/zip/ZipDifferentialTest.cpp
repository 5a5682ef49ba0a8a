#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/Cp852CodePage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZipMutations.h"
#include "tests/support/ZipTesting.h"
#include "xml/Utf8.h"

// Our reader against Python's zipfile on the same randomly damaged packs:
// whatever ours reads whole, Python must read to the same names (in the
// same order, folders alike) and the same bytes. Python refuses entries
// whose "version needed to extract" is above 6.3; ours does not read that
// field, since it checks every feature such a version could stand for
// (ZIP64, encryption, methods) on its own: the script lifts Python's limit. Python decodes names
// without the UTF-8 flag in code page 852; zipfile ignores the Info-ZIP
// Unicode Path field and never tries UTF-8 there, so the script decodes such
// names as ours does: the field when its CRC-32 matches, else UTF-8 when the
// name is well-formed UTF-8 beyond ASCII, else code page 852. Packs that ours
// refuses are not compared: ours refuses more by design. One python3 process
// checks them all.

namespace {

const char kPythonCheck[] = R"(import binascii, os, sys, zipfile, zlib
folder = sys.argv[1]
zipfile.MAX_EXTRACT_VERSION = 0xFFFF
failures = 0
def unicode_path(info):
    extra = info.extra
    while len(extra) >= 4:
        kind = int.from_bytes(extra[0:2], 'little')
        size = int.from_bytes(extra[2:4], 'little')
        data = extra[4:4 + size]
        if kind == 0x7075 and len(data) >= 5 and data[0] == 1:
            raw = info.orig_filename.encode('cp852')
            if int.from_bytes(data[1:5], 'little') == zlib.crc32(raw):
                return data[5:].decode('utf-8')
        extra = extra[4 + size:]
    return None
def name_of(info):
    text = info.orig_filename
    if info.flag_bits & 0x800:
        return text
    path = unicode_path(info)
    if path:
        return path
    raw = text.encode('cp852')
    if any(byte >= 0x80 for byte in raw):
        try:
            return raw.decode('utf-8')
        except UnicodeDecodeError:
            pass
    return text
for name in sorted(os.listdir(folder)):
    if not name.endswith('.zip'):
        continue
    expected = open(os.path.join(folder, name[:-4] + '.txt')).read().splitlines()
    found = []
    try:
        with zipfile.ZipFile(os.path.join(folder, name), metadata_encoding='cp852') as pack:
            for info in pack.infolist():
                text = name_of(info)
                folder_entry = text.endswith('/')
                content = b'' if folder_entry else pack.read(info)
                found.append('%s %d %s' % (binascii.hexlify(text.rstrip('/').encode('utf-8')).decode(),
                                           folder_entry, binascii.hexlify(content).decode()))
    except Exception as error:
        found = ['python: %r' % error]
    if found != expected:
        failures += 1
        print('%s: ours %s, python %s' % (name, expected, found))
sys.exit(1 if failures else 0)
)";

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (char b : bytes) {
        hex += digits[static_cast<unsigned char>(b) >> 4];
        hex += digits[static_cast<unsigned char>(b) & 0xF];
    }
    return hex;
}

TEST(ZipDifferential, WhatWeReadPythonReadsAlike) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is missing here";
    }
    TempFolder temp;
    const std::vector<std::string> seeds = SeedPacks();
    Cp852CodePage oem;
    std::mt19937 random(777);
    // A quarter of the property test's cases (its valgrind run needs no
    // second long walk for a comparison valgrind does not watch), at most
    // 20000, and at most 3000 packs written for the one Python process.
    const int cases = std::min(PropertyCases(80000) / 4, 20000);
    int written = 0;
    for (int i = 0; i < cases && written < 3000; ++i) {
        const std::string pack = i < static_cast<int>(seeds.size()) ? seeds[i]
                                 : i % 4 == 3                       ? ResignedPack(random)
                                              : MutatePack(seeds[i % seeds.size()], random);
        const Extracted read = ReadWholeZip(pack, oem);
        if (read.problem != ZipProblem::None) {
            continue;
        }
        const std::string stem = (temp.Native() / ("case" + std::to_string(i))).string();
        std::ofstream(stem + ".zip", std::ios::binary) << pack;
        std::ofstream expected(stem + ".txt", std::ios::binary);
        for (const ExtractedEntry& entry : read.entries) {
            expected << Hex(ToUtf8(entry.name)) << ' ' << (entry.folder ? 1 : 0) << ' '
                     << Hex(entry.content) << '\n';
        }
        ++written;
    }
    ASSERT_GT(written, static_cast<int>(seeds.size()));
    std::ofstream(temp.Native() / "check.py") << kPythonCheck;
    const std::string command =
        "python3 '" + (temp.Native() / "check.py").string() + "' '" + temp.Native().string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "packs compared: " << written;
    std::cout << "[ INFO     ] " << written << " packs read whole by ours compared with Python\n";
}

}  // namespace
