#include "zip/ZipReader.h"

#include <algorithm>
#include <string_view>

#include "xml/Utf8Decode.h"
#include "zip/ZipNames.h"
#include "zip/ZipRecords.h"

namespace {

struct EndRecord {
    std::uint64_t offset = 0;
    std::uint32_t directoryOffset = 0;
    std::uint32_t directorySize = 0;
    std::uint16_t entries = 0;
};

// Reads count bytes at offset into bytes, which must lie inside the source.
ZipProblem ReadAt(ZipSource& source, std::uint64_t size, std::uint64_t offset, std::size_t count,
                  std::string& bytes) {
    if (offset > size || count > size - offset) {
        return ZipProblem::Truncated;
    }
    bytes.resize(count);
    if (count != 0 && !source.Read(offset, bytes.data(), count)) {
        return ZipProblem::ReadFailed;
    }
    return ZipProblem::None;
}

// The end record is the last signature whose comment length reaches
// exactly to the end of the archive.
ZipProblem FindEndRecord(ZipSource& source, std::uint64_t size, EndRecord& end) {
    if (size < kEndRecordSize) {
        return ZipProblem::NotZip;
    }
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndRecordSize + kMaxCommentSize));
    std::string tail;
    ZipProblem problem = ReadAt(source, size, size - tailSize, tailSize, tail);
    if (problem != ZipProblem::None) {
        return problem;
    }
    for (std::size_t at = tailSize - kEndRecordSize + 1; at-- > 0;) {
        const char* record = tail.data() + at;
        if (Get32(record) != kEndRecordSignature ||
            at + kEndRecordSize + Get16(record + 20) != tailSize) {
            continue;
        }
        const std::uint16_t disk = Get16(record + 4);
        const std::uint16_t directoryDisk = Get16(record + 6);
        const std::uint16_t diskEntries = Get16(record + 8);
        end.offset = size - tailSize + at;
        end.entries = Get16(record + 10);
        end.directorySize = Get32(record + 12);
        end.directoryOffset = Get32(record + 16);
        if (disk == kZip64Marker16 || directoryDisk == kZip64Marker16 ||
            diskEntries == kZip64Marker16 || end.entries == kZip64Marker16 ||
            end.directorySize == kZip64Marker32 || end.directoryOffset == kZip64Marker32) {
            return ZipProblem::Zip64;
        }
        // A ZIP64 end locator right before the end record.
        if (end.offset >= kZip64LocatorSize) {
            std::string locator;
            problem = ReadAt(source, size, end.offset - kZip64LocatorSize, 4, locator);
            if (problem != ZipProblem::None) {
                return problem;
            }
            if (Get32(locator.data()) == kZip64LocatorSignature) {
                return ZipProblem::Zip64;
            }
        }
        if (disk != 0 || directoryDisk != 0 || diskEntries != end.entries) {
            return ZipProblem::MultiDisk;
        }
        return ZipProblem::None;
    }
    return ZipProblem::NotZip;
}

// Walks the extra fields of a record: each must lie inside, none may be
// ZIP64's. Gives the Unicode Path field's content and the extended
// timestamp's field when there are ones (and they are asked for).
ZipProblem ReadExtra(std::string_view extra, std::string_view* unicodePath,
                     std::string_view* timestamp = nullptr) {
    while (!extra.empty()) {
        if (extra.size() < 4) {
            return ZipProblem::BadExtraField;
        }
        const std::uint16_t id = Get16(extra.data());
        const std::size_t length = Get16(extra.data() + 2);
        if (length > extra.size() - 4) {
            return ZipProblem::BadExtraField;
        }
        if (id == kExtraZip64) {
            return ZipProblem::Zip64;
        }
        if (id == kExtraUnicodePath && unicodePath != nullptr) {
            *unicodePath = extra.substr(4, length);
        }
        if (id == kExtraTimestamp && timestamp != nullptr) {
            *timestamp = extra.substr(4, length);
        }
        extra.remove_prefix(4 + length);
    }
    return ZipProblem::None;
}

// Lossy, for showing a name that could not be decoded.
std::u16string ShowBytes(std::string_view bytes) {
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        if (!DecodeUtf8(bytes, at, point)) {
            text += char16_t{0xFFFD};
            ++at;
        } else if (point < 0x10000) {
            text += static_cast<char16_t>(point);
        } else {
            text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        }
    }
    return text;
}

ZipProblem DecodeName(std::string_view raw, std::uint16_t flags, std::string_view unicodePath,
                      const OemCodePage& oem, std::u16string& name) {
    if ((flags & kFlagUtf8) != 0) {
        return FromUtf8Strict(raw, name) ? ZipProblem::None : ZipProblem::NameBadEncoding;
    }
    // Version 1, the CRC-32 of the name it stands for, the name in UTF-8. A
    // field that does not match the name was left by a tool that renamed the
    // entry without knowing the field: the name itself counts then.
    if (unicodePath.size() >= 5 && unicodePath[0] == 1 &&
        Get32(unicodePath.data() + 1) == Crc32(raw)) {
        return FromUtf8Strict(unicodePath.substr(5), name) ? ZipProblem::None
                                                           : ZipProblem::NameBadEncoding;
    }
    // Info-ZIP's zip on Linux and macOS writes the names as they are on disk,
    // in UTF-8, without the flag. Bytes beyond ASCII in an OEM code page seldom
    // form well-formed UTF-8 (a lead byte must be followed by exactly the
    // right number of continuation bytes), so such names are taken as UTF-8.
    const bool beyondAscii = std::any_of(
        raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (beyondAscii && FromUtf8Strict(raw, name)) {
        return ZipProblem::None;
    }
    return oem.FromOem(raw, name) ? ZipProblem::None : ZipProblem::NameBadEncoding;
}

// Where an entry lies in the archive: its local header, data and descriptor.
struct Extent {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Checks the local header (and data descriptor) against the central record
// and gives where the entry's data starts and where the entry ends.
ZipProblem CheckLocal(ZipSource& source, std::uint64_t size, std::uint64_t localOffset,
                      std::uint16_t flags, std::uint16_t method, std::uint32_t crc,
                      std::uint32_t compressedSize, std::uint32_t uncompressedSize,
                      std::string_view rawName, std::string& buffer, std::uint64_t& dataOffset,
                      Extent& extent) {
    ZipProblem problem = ReadAt(source, size, localOffset, kLocalHeaderSize, buffer);
    if (problem != ZipProblem::None) {
        return problem;
    }
    const char* header = buffer.data();
    if (Get32(header) != kLocalHeaderSignature) {
        return ZipProblem::BadLocalHeader;
    }
    const std::uint16_t localFlags = Get16(header + 6);
    const std::uint16_t localMethod = Get16(header + 8);
    const std::uint32_t localCrc = Get32(header + 14);
    const std::uint32_t localCompressed = Get32(header + 18);
    const std::uint32_t localSize = Get32(header + 22);
    const std::size_t nameLength = Get16(header + 26);
    const std::size_t extraLength = Get16(header + 28);
    // ZIP64 may show in the local header alone: Python's zipfile, told to
    // write an entry as ZIP64, leaves the central record as usual when the
    // sizes fit it. Said before the sizes are found to disagree.
    if (localCompressed == kZip64Marker32 || localSize == kZip64Marker32) {
        return ZipProblem::Zip64;
    }
    if (localFlags != flags || localMethod != method) {
        return ZipProblem::HeaderMismatch;
    }
    const bool descriptor = (flags & kFlagDataDescriptor) != 0;
    // With a data descriptor the header may hold zeros instead.
    const auto agrees = [descriptor](std::uint32_t local, std::uint32_t central) {
        return local == central || (descriptor && local == 0);
    };
    if (!agrees(localCrc, crc) || !agrees(localCompressed, compressedSize) ||
        !agrees(localSize, uncompressedSize)) {
        return ZipProblem::HeaderMismatch;
    }
    problem =
        ReadAt(source, size, localOffset + kLocalHeaderSize, nameLength + extraLength, buffer);
    if (problem != ZipProblem::None) {
        return problem;
    }
    if (std::string_view(buffer).substr(0, nameLength) != rawName) {
        return ZipProblem::HeaderMismatch;
    }
    problem = ReadExtra(std::string_view(buffer).substr(nameLength), nullptr);
    if (problem != ZipProblem::None) {
        return problem;
    }
    dataOffset = localOffset + kLocalHeaderSize + nameLength + extraLength;
    extent.start = localOffset;
    extent.end = dataOffset + compressedSize;
    if (extent.end > size) {
        return ZipProblem::Truncated;
    }
    if (descriptor) {
        // CRC-32 and both sizes, after an optional signature.
        const std::uint64_t room = size - extent.end;
        std::string fields;
        problem = ReadAt(source, size, extent.end,
                         static_cast<std::size_t>(std::min<std::uint64_t>(room, 16)), fields);
        if (problem != ZipProblem::None) {
            return problem;
        }
        const auto matches = [&](std::size_t at) {
            return fields.size() >= at + 12 && Get32(fields.data() + at) == crc &&
                   Get32(fields.data() + at + 4) == compressedSize &&
                   Get32(fields.data() + at + 8) == uncompressedSize;
        };
        if (fields.size() >= 4 && Get32(fields.data()) == kDataDescriptorSignature && matches(4)) {
            extent.end += 16;
        } else if (matches(0)) {
            extent.end += 12;
        } else {
            return ZipProblem::BadDataDescriptor;
        }
    }
    return ZipProblem::None;
}

}  // namespace

ZipListing ReadZipListing(ZipSource& source, const OemCodePage& oem) {
    ZipListing listing;
    const auto fail = [&listing](ZipProblem problem) {
        listing.problem = problem;
        listing.entries.clear();
        return listing;
    };
    const std::uint64_t size = source.Size();
    // Everything a ZIP without ZIP64 can point at lies below 4 GiB.
    if (size > kZip64Marker32) {
        return fail(ZipProblem::TooLarge);
    }
    EndRecord end;
    ZipProblem problem = FindEndRecord(source, size, end);
    if (problem != ZipProblem::None) {
        return fail(problem);
    }
    if (end.entries > kMaxZipEntries) {
        return fail(ZipProblem::TooManyEntries);
    }
    // The central directory ends where the end record starts.
    if (std::uint64_t{end.directoryOffset} + end.directorySize != end.offset) {
        return fail(ZipProblem::BadCentralDirectory);
    }

    EntryNameSet names;
    std::vector<Extent> extents;
    std::string record;
    std::string variable;
    std::string buffer;
    std::uint64_t total = 0;
    std::uint64_t at = end.directoryOffset;
    for (std::size_t index = 0; index < end.entries; ++index) {
        if (end.offset - at < kCentralHeaderSize) {
            return fail(ZipProblem::BadCentralDirectory);
        }
        problem = ReadAt(source, size, at, kCentralHeaderSize, record);
        if (problem != ZipProblem::None) {
            return fail(problem);
        }
        const char* header = record.data();
        if (Get32(header) != kCentralHeaderSignature) {
            return fail(ZipProblem::BadCentralDirectory);
        }
        const std::uint16_t flags = Get16(header + 8);
        const std::uint16_t method = Get16(header + 10);
        ZipEntry entry;
        entry.method = method;
        entry.modified.time = Get16(header + 12);
        entry.modified.date = Get16(header + 14);
        entry.crc = Get32(header + 16);
        entry.compressedSize = Get32(header + 20);
        entry.size = Get32(header + 24);
        const std::size_t nameLength = Get16(header + 28);
        const std::size_t extraLength = Get16(header + 30);
        const std::size_t commentLength = Get16(header + 32);
        const std::uint16_t disk = Get16(header + 34);
        const std::uint32_t localOffset = Get32(header + 42);
        const std::size_t variableLength = nameLength + extraLength + commentLength;
        if (end.offset - at - kCentralHeaderSize < variableLength) {
            return fail(ZipProblem::BadCentralDirectory);
        }
        problem = ReadAt(source, size, at + kCentralHeaderSize, variableLength, variable);
        if (problem != ZipProblem::None) {
            return fail(problem);
        }
        at += kCentralHeaderSize + variableLength;

        if ((flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagCentralEncrypted)) != 0) {
            return fail(ZipProblem::Encrypted);
        }
        if (entry.compressedSize == kZip64Marker32 || entry.size == kZip64Marker32 ||
            localOffset == kZip64Marker32 || disk == kZip64Marker16) {
            return fail(ZipProblem::Zip64);
        }
        if (disk != 0) {
            return fail(ZipProblem::MultiDisk);
        }
        if (method != kMethodStored && method != kMethodDeflate) {
            return fail(ZipProblem::UnsupportedMethod);
        }
        const std::string_view rawName = std::string_view(variable).substr(0, nameLength);
        std::string_view unicodePath;
        std::string_view timestamp;
        problem = ReadExtra(std::string_view(variable).substr(nameLength, extraLength),
                            &unicodePath, &timestamp);
        if (problem != ZipProblem::None) {
            return fail(problem);
        }
        // A timestamp field too short for the time its flags announce is
        // passed over: the DOS time stands.
        if (timestamp.size() >= 5 && (timestamp[0] & 1) != 0) {
            entry.hasUnixModified = true;
            entry.unixModified = static_cast<std::int32_t>(Get32(timestamp.data() + 1));
        }
        if (method == kMethodStored && entry.compressedSize != entry.size) {
            return fail(ZipProblem::BadCentralDirectory);
        }
        total += entry.size;
        if (total > kMaxZipTotalSize) {
            return fail(ZipProblem::TooLarge);
        }

        problem = DecodeName(rawName, flags, unicodePath, oem, entry.name);
        if (problem != ZipProblem::None) {
            listing.problemName = ShowBytes(rawName);
            return fail(problem);
        }
        if (!entry.name.empty() && entry.name.back() == u'/') {
            entry.folder = true;
            entry.name.pop_back();
        }
        problem = CheckEntryName(entry.name);
        if (problem == ZipProblem::None && entry.folder && entry.size != 0) {
            problem = ZipProblem::FolderWithData;
        }
        if (problem == ZipProblem::None) {
            problem = names.Add(entry.name, entry.folder);
        }
        if (problem != ZipProblem::None) {
            listing.problemName = entry.name;
            return fail(problem);
        }

        Extent extent;
        problem =
            CheckLocal(source, size, localOffset, flags, method, entry.crc, entry.compressedSize,
                       entry.size, rawName, buffer, entry.dataOffset, extent);
        if (problem != ZipProblem::None) {
            return fail(problem);
        }
        extents.push_back(extent);
        listing.entries.push_back(std::move(entry));
    }
    if (at != end.offset) {
        return fail(ZipProblem::BadCentralDirectory);
    }
    // Invariant kept from here on: every entry's header, data and descriptor
    // lie inside the archive, before the central directory, apart from each
    // other.
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < extents.size(); ++i) {
        const std::uint64_t limit =
            i + 1 < extents.size() ? extents[i + 1].start : std::uint64_t{end.directoryOffset};
        if (extents[i].end > limit) {
            return fail(ZipProblem::Overlap);
        }
    }
    return listing;
}
