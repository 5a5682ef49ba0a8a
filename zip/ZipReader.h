#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/DosTime.h"
#include "zip/OemCodePage.h"
#include "zip/ZipProblem.h"

// Reads packs from strangers: every number in them is checked before it is
// used, nothing is allocated in proportion to the sizes they declare (only
// the list of entries grows, up to kMaxZipEntries), and any doubt refuses
// the whole pack.

// A pack's bytes, read on demand at any offset. On Windows: a file opened
// for reading that nobody may write while it is read (FILE_SHARE_READ only),
// ReadFile with an OVERLAPPED offset. The bytes must not change between
// ReadZipListing and the ExtractEntry calls.
class ZipSource {
public:
    virtual ~ZipSource() = default;
    virtual std::uint64_t Size() = 0;
    // Exactly count bytes from offset into buffer; false when fewer can be
    // read (offset + count never exceeds Size()).
    virtual bool Read(std::uint64_t offset, char* buffer, std::size_t count) = 0;
};

// Where an extracted entry's content goes, chunk by chunk.
class ZipOutput {
public:
    virtual ~ZipOutput() = default;
    // False to stop: the extraction then ends with ExtractWriteFailed.
    virtual bool Write(const char* data, std::size_t size) = 0;
};

// More entries than this are refused: a sound set has dozens of files.
constexpr std::size_t kMaxZipEntries = 10000;
// Declared uncompressed sizes summing above this are refused (2 GiB).
constexpr std::uint64_t kMaxZipTotalSize = std::uint64_t{1} << 31;
// The chunk through which ExtractEntry reads and writes (and the most it
// passes to ZipOutput::Write at once).
constexpr std::size_t kZipChunkSize = 64 * 1024;

struct ZipEntry {
    std::u16string name;  // '/' between segments; a folder's without its trailing '/'
    bool folder = false;
    std::uint16_t method = 0;  // 0 stored, 8 deflate
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;  // uncompressed
    DosTime modified;
    // The extended timestamp's modification time (seconds since 1970, UTC),
    // where the central record has one.
    bool hasUnixModified = false;
    std::int64_t unixModified = 0;
    std::uint64_t dataOffset = 0;  // where the entry's (compressed) data starts
};

struct ZipListing {
    ZipProblem problem = ZipProblem::None;
    // For a name problem: the offending name as well as it could be decoded.
    std::u16string problemName;
    // In central directory order; empty unless problem is None.
    std::vector<ZipEntry> entries;
};

// Reads and checks the whole structure: the end record (after a comment of
// up to 65535 bytes), the central directory and every entry's local header
// (and data descriptor), which must agree; entries must lie inside the
// archive without overlapping each other or the central directory; names are
// decoded (UTF-8 with the flag; else the Unicode Path extra field when its
// CRC-32 matches the raw name; else UTF-8 when the name is well-formed UTF-8
// with a character beyond ASCII; else the OEM code page) and must pass
// CheckEntryName and EntryNameSet. Refuses encryption, methods other than
// stored and deflate, several disks, ZIP64, archives of 4 GiB or more, more
// than kMaxZipEntries entries and more than kMaxZipTotalSize in all.
ZipListing ReadZipListing(ZipSource& source, const OemCodePage& oem);

// Streams one entry of a listing that ReadZipListing accepted into output,
// inflating (raw deflate) or copying through fixed buffers of kZipChunkSize.
// Stops as soon as the content would pass its declared size, when the
// compressed data ends early or goes on past the stream's end, and checks
// the size and CRC-32 at the end. What was written before a problem is not
// to be used. A folder entry writes nothing.
ZipProblem ExtractEntry(ZipSource& source, const ZipEntry& entry, ZipOutput& output);
