#include "zip/ZipWriter.h"

#include "xml/Utf8.h"
#include "zip/ZipRecords.h"

namespace {

// Version 2.0 (folders need it).
constexpr std::uint16_t kVersion = 20;
// Made by version 2.0 on Windows NTFS: names without the UTF-8 flag are in
// the OEM code page, attributes are DOS attributes, as for MS-DOS; but
// Debian's unzip 6.0 converts the names of MS-DOS-made entries from the OEM
// code page even when they carry the UTF-8 flag, which mangles them.
constexpr std::uint16_t kMadeBy = 0x0B00 | kVersion;
constexpr std::uint32_t kDosFolderAttribute = 0x10;
// Every byte of a pack lies below this offset, so that every size and offset
// fits its 32-bit field without taking the ZIP64 marker value.
constexpr std::uint64_t kMaxPackSize = kZip64Marker32;
// The entry count's 16-bit field, less its ZIP64 marker value.
constexpr std::size_t kMaxPackEntries = kZip64Marker16 - 1;

std::string LocalHeader(std::uint16_t flags, DosTime modified, std::uint32_t crc,
                        std::uint32_t size, const std::string& name, const std::string& extra) {
    std::string header;
    Put32(header, kLocalHeaderSignature);
    Put16(header, kVersion);
    Put16(header, flags);
    Put16(header, kMethodStored);
    Put16(header, modified.time);
    Put16(header, modified.date);
    Put32(header, crc);
    Put32(header, size);  // compressed: stored, so the same
    Put32(header, size);
    Put16(header, static_cast<std::uint16_t>(name.size()));
    Put16(header, static_cast<std::uint16_t>(extra.size()));
    return header + name + extra;
}

}  // namespace

ZipWriter::ZipWriter(ZipSink& sink, const OemCodePage& oem) : m_sink(sink), m_oem(oem) {}

ZipProblem ZipWriter::Fail(ZipProblem problem) {
    m_failure = problem;
    return problem;
}

ZipProblem ZipWriter::Append(const std::string& bytes) {
    if (m_end + bytes.size() > kMaxPackSize) {
        return Fail(ZipProblem::PackTooLarge);
    }
    if (!m_sink.WriteAt(m_end, bytes.data(), bytes.size())) {
        return Fail(ZipProblem::PackWriteFailed);
    }
    m_end += bytes.size();
    return ZipProblem::None;
}

ZipProblem ZipWriter::StartEntry(const std::u16string& name, bool folder, DosTime modified) {
    if (m_failure != ZipProblem::None) {
        return m_failure;
    }
    if (m_fileOpen || m_finished) {
        return Fail(ZipProblem::PackWriterMisused);
    }
    if (m_entries.size() >= kMaxPackEntries) {
        return Fail(ZipProblem::PackTooManyEntries);
    }
    // A refused name leaves the pack as it was: the caller may go on.
    ZipProblem problem = CheckEntryName(name);
    if (problem == ZipProblem::None) {
        problem = m_names.Add(name, folder);
    }
    if (problem != ZipProblem::None) {
        return problem;
    }
    Entry entry;
    entry.folder = folder;
    entry.modified = modified;
    entry.offset = static_cast<std::uint32_t>(m_end);
    const std::u16string stored = folder ? name + u'/' : name;
    const std::string utf8 = ToUtf8(stored);
    // The OEM form only when it reads back as the very same name, whatever
    // the code page's conversions do.
    std::u16string readBack;
    if (m_oem.ToOem(stored, entry.name) && m_oem.FromOem(entry.name, readBack) &&
        readBack == stored) {
        // The Info-ZIP Unicode Path field: version 1, the CRC-32 of the name
        // as the header holds it, the name in UTF-8.
        Put16(entry.extra, kExtraUnicodePath);
        Put16(entry.extra, static_cast<std::uint16_t>(1 + 4 + utf8.size()));
        entry.extra += '\x01';
        Put32(entry.extra, Crc32(entry.name));
        entry.extra += utf8;
    } else {
        entry.name = utf8;
        entry.flags = kFlagUtf8;
    }
    // CheckEntryName keeps a name within 259 code units, so at most 777
    // UTF-8 bytes: the 16-bit length fields hold it and its extra field.
    problem = Append(LocalHeader(entry.flags, modified, 0, 0, entry.name, entry.extra));
    if (problem != ZipProblem::None) {
        return problem;
    }
    m_entries.push_back(entry);
    return ZipProblem::None;
}

ZipProblem ZipWriter::AddFolder(const std::u16string& name, DosTime modified) {
    return StartEntry(name, true, modified);
}

ZipProblem ZipWriter::BeginFile(const std::u16string& name, DosTime modified) {
    const ZipProblem problem = StartEntry(name, false, modified);
    if (problem == ZipProblem::None) {
        m_fileOpen = true;
        m_fileSize = 0;
        m_crc = 0;
    }
    return problem;
}

ZipProblem ZipWriter::WriteFileData(const char* data, std::size_t size) {
    if (m_failure != ZipProblem::None) {
        return m_failure;
    }
    if (!m_fileOpen) {
        return Fail(ZipProblem::PackWriterMisused);
    }
    if (m_end + size > kMaxPackSize) {
        return Fail(ZipProblem::PackTooLarge);
    }
    if (!m_sink.WriteAt(m_end, data, size)) {
        return Fail(ZipProblem::PackWriteFailed);
    }
    m_end += size;
    m_fileSize += size;
    m_crc = Crc32(m_crc, data, size);
    return ZipProblem::None;
}

ZipProblem ZipWriter::EndFile() {
    if (m_failure != ZipProblem::None) {
        return m_failure;
    }
    if (!m_fileOpen) {
        return Fail(ZipProblem::PackWriterMisused);
    }
    m_fileOpen = false;
    Entry& entry = m_entries.back();
    // Below kMaxPackSize, as every byte written.
    entry.size = static_cast<std::uint32_t>(m_fileSize);
    entry.crc = m_crc;
    const std::string header =
        LocalHeader(entry.flags, entry.modified, entry.crc, entry.size, entry.name, entry.extra);
    if (!m_sink.WriteAt(entry.offset, header.data(), header.size())) {
        return Fail(ZipProblem::PackWriteFailed);
    }
    return ZipProblem::None;
}

ZipProblem ZipWriter::Finish() {
    if (m_failure != ZipProblem::None) {
        return m_failure;
    }
    if (m_fileOpen || m_finished) {
        return Fail(ZipProblem::PackWriterMisused);
    }
    const std::uint64_t directoryOffset = m_end;
    for (const Entry& entry : m_entries) {
        std::string header;
        Put32(header, kCentralHeaderSignature);
        Put16(header, kMadeBy);
        Put16(header, kVersion);
        Put16(header, entry.flags);
        Put16(header, kMethodStored);
        Put16(header, entry.modified.time);
        Put16(header, entry.modified.date);
        Put32(header, entry.crc);
        Put32(header, entry.size);
        Put32(header, entry.size);
        Put16(header, static_cast<std::uint16_t>(entry.name.size()));
        Put16(header, static_cast<std::uint16_t>(entry.extra.size()));
        Put16(header, 0);  // comment
        Put16(header, 0);  // disk
        Put16(header, 0);  // internal attributes
        Put32(header, entry.folder ? kDosFolderAttribute : 0);
        Put32(header, entry.offset);
        const ZipProblem problem = Append(header + entry.name + entry.extra);
        if (problem != ZipProblem::None) {
            return problem;
        }
    }
    std::string end;
    Put32(end, kEndRecordSignature);
    Put16(end, 0);  // this disk
    Put16(end, 0);  // the central directory's disk
    Put16(end, static_cast<std::uint16_t>(m_entries.size()));
    Put16(end, static_cast<std::uint16_t>(m_entries.size()));
    Put32(end, static_cast<std::uint32_t>(m_end - directoryOffset));
    Put32(end, static_cast<std::uint32_t>(directoryOffset));
    Put16(end, 0);  // comment
    const ZipProblem problem = Append(end);
    if (problem == ZipProblem::None) {
        m_finished = true;
    }
    return problem;
}
