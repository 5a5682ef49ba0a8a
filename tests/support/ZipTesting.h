#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

// A pack in memory, as the writer writes it. Fails the write numbered
// failWrite (from 0) when set.
class MemorySink : public ZipSink {
public:
    bool WriteAt(std::uint64_t offset, const char* data, std::size_t size) override;

    std::string bytes;
    int failWrite = -1;
    int writes = 0;
};

// A pack in memory, read as a file would be; counts what is asked of it.
class MemorySource : public ZipSource {
public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Size() override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, char* buffer, std::size_t count) override;

    std::size_t largestRead = 0;

private:
    std::string m_bytes;
};

// Collects what an extraction writes; refuses once it holds more than limit.
class StringOutput : public ZipOutput {
public:
    bool Write(const char* data, std::size_t size) override;

    std::string bytes;
    std::size_t largestWrite = 0;
    std::size_t limit = SIZE_MAX;
};

struct ExtractedEntry {
    std::u16string name;
    bool folder = false;
    std::string content;
};

struct Extracted {
    ZipProblem problem = ZipProblem::None;
    std::u16string problemName;
    std::vector<ExtractedEntry> entries;
};

// Lists a pack and extracts every entry; the first problem met stops it.
Extracted ReadWholeZip(const std::string& bytes, const OemCodePage& oem);

// The content as a raw deflate stream (zlib's deflate, which only the tests
// link).
std::string RawDeflate(std::string_view content, int level = 9);

// What a raw deflate stream inflates to, when it is one whole stream; false
// when zlib finds it invalid or cut short, or more than limit bytes come out.
bool RawInflate(std::string_view compressed, std::string& content, std::size_t limit);

// Hand-made archives for the cases a writer never makes: every field as the
// entry gives it. data is what goes into the archive (compressed for
// method 8); crc and size describe the content.
struct RawEntry {
    std::string name;
    std::string data;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::string extra;  // in both headers
    // Flag bit 3: zeros in the local header, a signed descriptor after the data.
    bool descriptor = false;
};
RawEntry StoredEntry(std::string name, std::string_view content);
RawEntry DeflatedEntry(std::string name, std::string_view content);

// Offsets of the records, for cases that change a field afterwards.
struct RawZip {
    std::string bytes;
    std::vector<std::size_t> local;
    std::vector<std::size_t> central;
    std::size_t end = 0;
};
RawZip BuildZip(const std::vector<RawEntry>& entries, std::string_view comment = {});
// The records of a well-formed pack another tool wrote, found through its
// end record (no comment) and central directory, entry by entry in central
// order; names gives each entry's raw name.
RawZip LocateRecords(std::string bytes, std::vector<std::string>* names = nullptr);

// Lets GoogleTest show a problem by its name.
void PrintTo(ZipProblem problem, std::ostream* out);

void Patch16(std::string& bytes, std::size_t at, std::uint16_t value);
void Patch32(std::string& bytes, std::size_t at, std::uint32_t value);

// Offsets of fields in a local header (central offsets are 16 further on).
constexpr std::size_t kCrcField = 14;
constexpr std::size_t kCompressedField = 18;
constexpr std::size_t kSizeField = 22;
// Both headers of entry i say the same new value at a local header's field.
void PatchBoth32(RawZip& zip, std::size_t i, std::size_t localField, std::uint32_t value);
