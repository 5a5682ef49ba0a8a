/*
 * Supplies in-memory ends for zip reading and writing, and builds packs field by field so that a
 * test controls their records. MemorySink collects what a writer produces, MemorySource serves
 * bytes to the reader, and StringOutput receives extracted content; ReadWholeZip runs listing and
 * extraction over the latter two. On the building side, StoredEntry and DeflatedEntry fill a
 * RawEntry, BuildZip lays entries out and notes where each header starts, and the Patch functions
 * overwrite fields at those positions. LocateRecords recovers the same positions from a finished
 * pack.
 */
#include "tests/support/ZipTesting.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "zip/ZipRecords.h"

bool MemorySink::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
    // Refused calls are counted too, and the count is compared before it rises, so failWrite is
    // numbered from 0: a value of 2 refuses the third call.
    if (writes++ == failWrite) {
        return false;
    }
    if (offset > bytes.size()) {
        return false;  // the writer never leaves a gap
    }
    // Writing inside the held bytes replaces them without changing the length. With 10 bytes held,
    // 4 bytes at offset 8 replace two and extend the total to 12.
    if (offset + size > bytes.size()) {
        bytes.resize(offset + size);
    }
    std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

bool MemorySource::Read(std::uint64_t offset, char* buffer, std::size_t count) {
    largestRead = std::max(largestRead, count);
    // The count is compared with what remains, because offset + count could wrap around for a huge
    // offset and pass. A read past the end fails as a whole and leaves the buffer untouched.
    if (offset > m_bytes.size() || count > m_bytes.size() - offset) {
        return false;
    }
    std::memcpy(buffer, m_bytes.data() + offset, count);
    return true;
}

bool StringOutput::Write(const char* data, std::size_t size) {
    largestWrite = std::max(largestWrite, size);
    // Reaching the limit exactly is allowed. A write that would pass it stores nothing, not even
    // the part that fits.
    if (bytes.size() + size > limit) {
        return false;
    }
    bytes.append(data, size);
    return true;
}

Extracted ReadWholeZip(const std::string& bytes, const OemCodePage& oem) {
    MemorySource source(bytes);
    ZipListing listing = ReadZipListing(source, oem);
    Extracted extracted;
    extracted.problem = listing.problem;
    extracted.problemName = listing.problemName;
    for (const ZipEntry& entry : listing.entries) {
        StringOutput output;
        extracted.problem = ExtractEntry(source, entry, output);
        // Stops at the first entry that cannot be extracted. Those before it stay in the result,
        // while the failing entry's partial output is dropped.
        if (extracted.problem != ZipProblem::None) {
            extracted.problemName = entry.name;
            return extracted;
        }
        extracted.entries.push_back({entry.name, entry.folder, output.bytes});
    }
    return extracted;
}

std::string RawDeflate(std::string_view content, int level) {
    z_stream stream{};
    // Negative window bits select raw deflate, without zlib's header and checksum, which is the
    // form a zip entry holds.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to
    // complete; the string is then cut to the bytes produced.
    std::string compressed(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return compressed;
}

bool RawInflate(std::string_view compressed, std::string& content, std::size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    content.clear();
    int result = Z_OK;
    // Input that ends early makes inflate return Z_BUF_ERROR once it can do nothing more, which
    // ends the loop. The limit is checked between chunks, so content can exceed it by up to 4096
    // bytes before the loop stops.
    while (result == Z_OK && content.size() <= limit) {
        char chunk[4096];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        content.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    // Bytes left over after the end of the stream do not count as failure. On false, content may
    // still hold what was inflated up to that point.
    return result == Z_STREAM_END && content.size() <= limit;
}

RawEntry StoredEntry(std::string name, std::string_view content) {
    RawEntry entry;
    entry.name = std::move(name);
    entry.data = content;
    entry.crc = Crc32(content);
    entry.size = static_cast<std::uint32_t>(content.size());
    return entry;
}

RawEntry DeflatedEntry(std::string name, std::string_view content) {
    // Starting from a stored entry keeps the CRC and size of the uncompressed content, as the
    // headers require; just the method and data are replaced.
    RawEntry entry = StoredEntry(std::move(name), content);
    entry.method = 8;
    entry.data = RawDeflate(content);
    return entry;
}

// Writes local headers with data, then the central directory, then the end record. CRC, size and
// flags are taken from each entry without checking them against its data, so an inconsistent entry
// gives an inconsistent pack.
RawZip BuildZip(const std::vector<RawEntry>& entries, std::string_view comment) {
    RawZip zip;
    std::string& out = zip.bytes;
    // The 24 bytes that both kinds of header share, from the flags to the extra field's length.
    // They start at offset 6 in a local header and at 8 in a central one, which has one more
    // version field before them.
    const auto fields = [](std::string& header, const RawEntry& entry, bool zeros) {
        // Bit 3 announces a data descriptor.
        Put16(header, static_cast<std::uint16_t>(entry.flags | (entry.descriptor ? 8 : 0)));
        Put16(header, entry.method);
        Put16(header, 0);     // time
        // Day 1 of month 1 in DOS form; a date of 0 would have no valid month or day.
        Put16(header, 0x21);  // date
        Put32(header, zeros ? 0 : entry.crc);
        Put32(header, zeros ? 0 : static_cast<std::uint32_t>(entry.data.size()));
        Put32(header, zeros ? 0 : entry.size);
        Put16(header, static_cast<std::uint16_t>(entry.name.size()));
        Put16(header, static_cast<std::uint16_t>(entry.extra.size()));
    };
    for (const RawEntry& entry : entries) {
        zip.local.push_back(out.size());
        Put32(out, kLocalHeaderSignature);
        Put16(out, 20);
        // With a descriptor the local CRC and sizes are zero and the real values follow the data.
        // The central header further down gets the real ones in either case.
        fields(out, entry, entry.descriptor);
        out += entry.name + entry.extra + entry.data;
        if (entry.descriptor) {
            Put32(out, kDataDescriptorSignature);
            Put32(out, entry.crc);
            Put32(out, static_cast<std::uint32_t>(entry.data.size()));
            Put32(out, entry.size);
        }
    }
    const std::size_t directory = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& entry = entries[i];
        zip.central.push_back(out.size());
        Put32(out, kCentralHeaderSignature);
        Put16(out, 20);
        Put16(out, 20);
        fields(out, entry, false);
        Put16(out, 0);  // comment
        Put16(out, 0);  // disk
        Put16(out, 0);  // internal attributes
        Put32(out, 0);  // external attributes
        // Entry i points back to the local header noted in the first loop, so both loops must go
        // through the entries in the same order.
        Put32(out, static_cast<std::uint32_t>(zip.local[i]));
        out += entry.name + entry.extra;
    }
    zip.end = out.size();
    Put32(out, kEndRecordSignature);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint16_t>(entries.size()));
    Put16(out, static_cast<std::uint16_t>(entries.size()));
    // The directory's size runs from its first header to the end record, which is why zip.end is
    // noted before the signature is written.
    Put32(out, static_cast<std::uint32_t>(zip.end - directory));
    Put32(out, static_cast<std::uint32_t>(directory));
    Put16(out, static_cast<std::uint16_t>(comment.size()));
    out += comment;
    return zip;
}

// Low byte first, as zip stores numbers: 0x1234 becomes 34 12. Both bytes must already exist,
// since nothing here checks the position or grows the string.
void Patch16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void Patch32(std::string& bytes, std::size_t at, std::uint32_t value) {
    Patch16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    Patch16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void PrintTo(ZipProblem problem, std::ostream* out) {
    // Indexed by the enum's value, so the names must stay in the order of ZipProblem. Value 3
    // prints "Truncated (3)"; one beyond the table prints "?" with its number.
    static const char* const kNames[] = {"None",
                                         "ReadFailed",
                                         "NotZip",
                                         "Truncated",
                                         "BadCentralDirectory",
                                         "BadLocalHeader",
                                         "HeaderMismatch",
                                         "BadDataDescriptor",
                                         "BadExtraField",
                                         "Overlap",
                                         "Encrypted",
                                         "UnsupportedMethod",
                                         "MultiDisk",
                                         "Zip64",
                                         "TooLarge",
                                         "TooManyEntries",
                                         "NameBadEncoding",
                                         "NameEmpty",
                                         "NameAbsolute",
                                         "NameDrive",
                                         "NameParent",
                                         "NameEmptySegment",
                                         "NameBackslash",
                                         "NameColon",
                                         "NameControl",
                                         "NameReservedCharacter",
                                         "NameDevice",
                                         "NameTrailingDotOrSpace",
                                         "NameTooLong",
                                         "NameDuplicate",
                                         "NameFileAsFolder",
                                         "FolderWithData",
                                         "PastDeclaredSize",
                                         "DataEndsEarly",
                                         "TrailingData",
                                         "CorruptData",
                                         "SizeMismatch",
                                         "CrcMismatch",
                                         "OutOfMemory",
                                         "ExtractWriteFailed",
                                         "PackWriteFailed",
                                         "PackTooLarge",
                                         "PackTooManyEntries",
                                         "PackWriterMisused"};
    const auto index = static_cast<std::size_t>(problem);
    *out << (index < std::size(kNames) ? kNames[index] : "?") << " (" << index << ")";
}

RawZip LocateRecords(std::string bytes, std::vector<std::string>* names) {
    RawZip zip;
    zip.bytes = std::move(bytes);
    const std::string& in = zip.bytes;
    const auto get16 = [&](std::size_t at) {
        // Without the casts, a byte of 0x80 or more could be sign-extended where char is signed
        // and set all the higher bits.
        return static_cast<std::size_t>(static_cast<unsigned char>(in[at]) |
                                        static_cast<unsigned char>(in[at + 1]) << 8);
    };
    const auto get32 = [&](std::size_t at) { return get16(at) | get16(at + 2) << 16; };
    if (in.size() < 22) {
        return zip;
    }
    // Takes the last 22 bytes as the end record without looking for its signature, so the pack
    // must have no comment.
    zip.end = in.size() - 22;
    const std::size_t count = get16(zip.end + 10);
    std::size_t at = get32(zip.end + 16);
    // The count comes from the pack itself, so the walk also ends when the 46 fixed bytes of a
    // central header no longer fit.
    for (std::size_t i = 0; i < count && at + 46 <= in.size(); ++i) {
        zip.central.push_back(at);
        zip.local.push_back(get32(at + 42));
        const std::size_t nameLength = get16(at + 28);
        if (names != nullptr) {
            names->push_back(in.substr(at + 46, nameLength));
        }
        // A central header is followed by its name, extra field and comment, with the lengths at
        // offsets 28, 30 and 32.
        at += 46 + nameLength + get16(at + 30) + get16(at + 32);
    }
    return zip;
}

// The field is given by its local offset; the central one lies two bytes further on. The CRC, for
// example, is at 14 and 16. This holds for the fields the two headers share.
void PatchBoth32(RawZip& zip, std::size_t i, std::size_t localField, std::uint32_t value) {
    Patch32(zip.bytes, zip.local[i] + localField, value);
    Patch32(zip.bytes, zip.central[i] + localField + 2, value);
}
