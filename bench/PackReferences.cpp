/*
 * Does the least work that packing and unpacking need, as loops to be timed: one reads, checksums
 * and writes plain files, the other inflates archive entries. For the second, FileSource supplies
 * reads at given offsets, InflateEntry turns them into output and a running CRC-32, and the loop
 * compares that with the entry's value at the end. Data passes through fixed buffers, so memory
 * does not grow with file size. A failure ends either loop at once, with its handles closed and
 * the files written so far left in the folder.
 */
#include "bench/PackReferences.h"

#include <zlib.h>

#include <cstring>

#include "bench/BenchFiles.h"

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

bool WriteAll(HANDLE file, const char* bytes, DWORD count) {
    DWORD written = 0;
    // WriteFile may report success for fewer bytes than asked, so the count is compared too.
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// Inflates (or, stored, copies) one entry's data into file; its CRC-32 in crc.
bool InflateEntry(ZipSource& pack, const ZipEntry& entry, HANDLE file, uLong& crc) {
    std::vector<char> in(kBufferBytes);
    std::vector<char> out(kBufferBytes);
    z_stream stream = {};
    // Negative window bits select raw deflate, since ZIP entries carry no zlib header or trailer.
    inflateInit2(&stream, -MAX_WBITS);
    std::uint64_t offset = entry.dataOffset;
    std::uint64_t left = entry.compressedSize;
    int status = Z_OK;
    bool written = true;
    // left counts bytes still in the pack, avail_in those read but not yet used. With 100000
    // compressed bytes the reads are 65536 and then 34464. A stored entry never sets Z_STREAM_END
    // and ends when both reach zero.
    while (written && status != Z_STREAM_END && (left > 0 || stream.avail_in > 0)) {
        if (stream.avail_in == 0) {
            const std::size_t count = left < in.size() ? static_cast<std::size_t>(left) : in.size();
            if (!pack.Read(offset, in.data(), count)) {
                written = false;
                break;
            }
            offset += count;
            left -= count;
            stream.next_in = reinterpret_cast<Bytef*>(in.data());
            stream.avail_in = static_cast<uInt>(count);
        }
        // The output buffer starts empty on every turn. When inflate fills it before using up its
        // input, avail_in stays above zero and the next turn goes on without reading.
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        if (entry.method == 8) {
            status = inflate(&stream, Z_NO_FLUSH);
        } else {
            // The input always fits, as both buffers have the same size. Lowering avail_out lets
            // the produced count below work for both methods.
            std::memcpy(out.data(), stream.next_in, stream.avail_in);
            stream.avail_out -= stream.avail_in;
            stream.avail_in = 0;
        }
        const auto produced = static_cast<uInt>(out.size() - stream.avail_out);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), produced);
        // zlib's errors are negative, such as Z_DATA_ERROR, so a damaged entry stops here before
        // this turn's output is written.
        written = status >= 0 && WriteAll(file, out.data(), produced);
    }
    inflateEnd(&stream);
    // Deflated data must also reach its end mark, so an entry cut short fails even if every write
    // succeeded.
    return written && (entry.method != 8 || status == Z_STREAM_END);
}

}  // namespace

FileSource::FileSource(const std::u16string& path)
    : m_file(
          CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
    LARGE_INTEGER size = {};
    GetFileSizeEx(m_file, &size);
    m_size = static_cast<std::uint64_t>(size.QuadPart);
}

FileSource::~FileSource() {
    CloseHandle(m_file);
}

bool FileSource::Read(std::uint64_t offset, char* buffer, std::size_t count) {
    // The handle is opened without FILE_FLAG_OVERLAPPED, so this read still blocks; the structure
    // only sets where it starts. Offset 0x100000010 splits into high part 1 and low part 0x10. A
    // read reaching past the end comes back short and gives false.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(m_file, buffer, static_cast<DWORD>(count), &read, &at) && read == count;
}

bool CopyWithCrcLoop(const std::vector<std::u16string>& sources, const std::u16string& folder) {
    CreateDirectoryW(W(folder), nullptr);
    std::vector<char> buffer(kBufferBytes);
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::u16string to = folder + u"\\sound" + U(std::to_wstring(i)) + u".wav";
        const HANDLE from = CreateFileW(W(sources[i]), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (from == INVALID_HANDLE_VALUE) {
            return false;
        }
        const HANDLE file = CreateFileW(W(to), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        uLong crc = crc32(0, nullptr, 0);  // what a pack's directory would keep
        // When the target cannot be created the loop is skipped, but the source handle is still
        // closed below.
        bool copied = file != INVALID_HANDLE_VALUE;
        DWORD read = 0;
        while (copied &&
               ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) &&
               read > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), read);
            copied = WriteAll(file, buffer.data(), read);
        }
        CloseHandle(from);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        if (!copied) {
            return false;
        }
    }
    return true;
}

bool InflateCheckAndFlushLoop(ZipSource& pack, const std::vector<ZipEntry>& entries,
                              const std::u16string& folder) {
    CreateDirectoryW(W(folder), nullptr);
    int number = 0;
    for (const ZipEntry& entry : entries) {
        if (entry.folder) {
            continue;
        }
        // Only file entries use up a number: a folder followed by two files gives f0 and f1.
        const std::u16string path = folder + u"\\f" + U(std::to_wstring(number++));
        // CREATE_NEW fails on an existing file, so the folder must hold no files of an earlier
        // run.
        const HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        uLong crc = crc32(0, nullptr, 0);
        const bool inflated = InflateEntry(pack, entry, file, crc);
        const bool flushed = inflated && FlushFileBuffers(file);
        CloseHandle(file);
        // Checked after CloseHandle, so that a mismatch does not leak the handle.
        if (!flushed || crc != entry.crc) {
            return false;
        }
    }
    return true;
}
