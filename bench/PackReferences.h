#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zip/ZipReader.h"

// The limits packing and installing are measured against: what any program
// that packs or unpacks files as a ZIP must do at the least.

// A pack read through a plain file handle.
class FileSource : public ZipSource {
public:
    explicit FileSource(const std::u16string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() override { return m_size; }
    bool Read(std::uint64_t offset, char* buffer, std::size_t count) override;

private:
    HANDLE m_file;
    std::uint64_t m_size = 0;
};

// Copies each file to "soundN.wav" in a new folder in one pass through a
// buffer, computing its zlib CRC-32 on the way, as every ZIP entry needs it;
// false when a copy failed.
bool CopyWithCrcLoop(const std::vector<std::u16string>& sources, const std::u16string& folder);

// Inflates every file entry with zlib through fixed buffers into a new file,
// flat in folder, computes its CRC-32 and compares it with the entry's, and
// flushes the file before closing it; false when any of it failed.
bool InflateCheckAndFlushLoop(ZipSource& pack, const std::vector<ZipEntry>& entries,
                              const std::u16string& folder);
