#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/DosTime.h"
#include "zip/OemCodePage.h"
#include "zip/ZipNames.h"
#include "zip/ZipProblem.h"

// Where a pack is written. The writer appends at the end of what it has
// written so far (offset 0 first) and, once a file's content is through,
// writes that file's local header again at its own offset with the CRC-32 and
// sizes filled in. On Windows: WriteFile with an OVERLAPPED offset every time.
class ZipSink {
public:
    virtual ~ZipSink() = default;
    // False when not every byte was written.
    virtual bool WriteAt(std::uint64_t offset, const char* data, std::size_t size) = 0;
};

// Writes a pack: stored (uncompressed) entries, one pass over each file's
// content, no data descriptors, no ZIP64. Call AddFolder and
// BeginFile/WriteFileData.../EndFile for the entries, then Finish. A name
// whose every character has a place in the OEM code page (and which reads
// back from it unchanged) is written in it, with an Info-ZIP Unicode Path
// extra field (0x7075) that carries the UTF-8 name; any other name is
// written in UTF-8 with the language encoding flag (bit 11). Names follow
// CheckEntryName and EntryNameSet and use '/'. Entries are stored, made by
// version 2.0 on Windows NTFS (DOS attributes: 0x10 for folders).
//
// After any problem other than a refused name the pack is unusable: every
// later call returns that problem again, and the caller deletes the file.
class ZipWriter {
public:
    ZipWriter(ZipSink& sink, const OemCodePage& oem);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A folder entry ("name/", size 0). Parent folders need no entry of
    // their own.
    ZipProblem AddFolder(const std::u16string& name, DosTime modified);
    // Starts a file entry; its content follows through WriteFileData.
    ZipProblem BeginFile(const std::u16string& name, DosTime modified);
    ZipProblem WriteFileData(const char* data, std::size_t size);
    // Ends the file entry: patches its local header's CRC-32 and sizes.
    ZipProblem EndFile();
    // Writes the central directory and the end record.
    ZipProblem Finish();

    // How many bytes the pack has so far.
    std::uint64_t Written() const { return m_end; }

private:
    struct Entry {
        std::string name;   // as written: OEM or UTF-8 bytes
        std::string extra;  // the Unicode Path field, or nothing
        std::uint16_t flags = 0;
        DosTime modified;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        bool folder = false;
    };

    ZipProblem StartEntry(const std::u16string& name, bool folder, DosTime modified);
    ZipProblem Append(const std::string& bytes);
    ZipProblem Fail(ZipProblem problem);

    ZipSink& m_sink;
    const OemCodePage& m_oem;
    EntryNameSet m_names;
    std::vector<Entry> m_entries;
    std::uint64_t m_end = 0;
    std::uint64_t m_fileSize = 0;  // of the open file entry
    std::uint32_t m_crc = 0;       // of the open file entry, so far
    bool m_fileOpen = false;
    bool m_finished = false;
    ZipProblem m_failure = ZipProblem::None;
};
