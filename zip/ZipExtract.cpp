#include <zlib.h>

#include <algorithm>
#include <memory>

#include "zip/ZipReader.h"
#include "zip/ZipRecords.h"

namespace {

// zlib's inflate state, ended however the extraction ends.
class Inflater {
public:
    Inflater() { m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (m_ready) {
            inflateEnd(&m_stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool Ready() const { return m_ready; }
    z_stream& Stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// Hands produced content to the output, keeping the count and the CRC-32.
// Invariant: nothing beyond the declared size ever reaches the output.
class Produced {
public:
    Produced(ZipOutput& output, std::uint32_t declared) : m_output(output), m_declared(declared) {}

    ZipProblem Take(const char* data, std::size_t size) {
        if (size > m_declared - m_count) {
            return ZipProblem::PastDeclaredSize;
        }
        if (size != 0 && !m_output.Write(data, size)) {
            return ZipProblem::ExtractWriteFailed;
        }
        m_count += size;
        m_crc = Crc32(m_crc, data, size);
        return ZipProblem::None;
    }

    ZipProblem Finish(std::uint32_t crc) const {
        if (m_count != m_declared) {
            return ZipProblem::SizeMismatch;
        }
        return m_crc == crc ? ZipProblem::None : ZipProblem::CrcMismatch;
    }

private:
    ZipOutput& m_output;
    std::uint64_t m_declared;
    std::uint64_t m_count = 0;
    std::uint32_t m_crc = 0;
};

ZipProblem Copy(ZipSource& source, const ZipEntry& entry, char* input, Produced& produced) {
    for (std::uint64_t done = 0; done < entry.compressedSize;) {
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>(kZipChunkSize, entry.compressedSize - done));
        if (!source.Read(entry.dataOffset + done, input, count)) {
            return ZipProblem::ReadFailed;
        }
        const ZipProblem problem = produced.Take(input, count);
        if (problem != ZipProblem::None) {
            return problem;
        }
        done += count;
    }
    return ZipProblem::None;
}

ZipProblem Inflate(ZipSource& source, const ZipEntry& entry, char* input, char* output,
                   Produced& produced) {
    Inflater inflater;
    if (!inflater.Ready()) {
        return ZipProblem::OutOfMemory;
    }
    z_stream& stream = inflater.Stream();
    stream.next_in = reinterpret_cast<Bytef*>(input);
    std::uint64_t read = 0;
    // Invariant: every turn reads input, or inflate takes input or gives
    // output, or the loop ends; input stops at the compressed size and output
    // at the declared size (Produced), so the loop ends.
    for (;;) {
        if (stream.avail_in == 0 && read < entry.compressedSize) {
            const std::size_t count = static_cast<std::size_t>(
                std::min<std::uint64_t>(kZipChunkSize, entry.compressedSize - read));
            if (!source.Read(entry.dataOffset + read, input, count)) {
                return ZipProblem::ReadFailed;
            }
            read += count;
            stream.next_in = reinterpret_cast<Bytef*>(input);
            stream.avail_in = static_cast<uInt>(count);
        }
        // Even with all input taken, zlib may hold output that did not fit
        // the last chunk (the rest of a match): it is asked again until it
        // gives nothing more.
        const uInt inputBefore = stream.avail_in;
        stream.next_out = reinterpret_cast<Bytef*>(output);
        stream.avail_out = static_cast<uInt>(kZipChunkSize);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR) {
            return ZipProblem::OutOfMemory;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return ZipProblem::CorruptData;  // Z_DATA_ERROR, Z_NEED_DICT
        }
        const std::size_t count = kZipChunkSize - stream.avail_out;
        const ZipProblem problem = produced.Take(output, count);
        if (problem != ZipProblem::None) {
            return problem;
        }
        if (result == Z_STREAM_END) {
            return stream.avail_in == 0 && read == entry.compressedSize ? ZipProblem::None
                                                                        : ZipProblem::TrailingData;
        }
        if (count == 0 && stream.avail_in == inputBefore) {
            // No progress: zlib waits for input, and with all of it given
            // the stream is cut short. With input left (which zlib does not
            // do) the stream is not one zlib can follow.
            return stream.avail_in == 0 && read == entry.compressedSize ? ZipProblem::DataEndsEarly
                                                                        : ZipProblem::CorruptData;
        }
    }
}

}  // namespace

ZipProblem ExtractEntry(ZipSource& source, const ZipEntry& entry, ZipOutput& output) {
    if (entry.folder) {
        return ZipProblem::None;
    }
    // The only buffers, whatever the entry declares.
    const auto input = std::make_unique<char[]>(kZipChunkSize);
    const auto inflated = std::make_unique<char[]>(kZipChunkSize);
    Produced produced(output, entry.size);
    const ZipProblem problem = entry.method == kMethodDeflate
                                   ? Inflate(source, entry, input.get(), inflated.get(), produced)
                                   : Copy(source, entry, input.get(), produced);
    return problem != ZipProblem::None ? problem : produced.Finish(entry.crc);
}
