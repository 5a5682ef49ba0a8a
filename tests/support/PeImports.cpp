#include "tests/support/PeImports.h"

#include <cstdint>

namespace {

// Little-endian reads that stay inside the bytes; 0 past their end.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}

    std::uint64_t Read(std::size_t offset, std::size_t size) const {
        if (offset > m_bytes.size() || size > m_bytes.size() - offset) {
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value |= std::uint64_t{static_cast<unsigned char>(m_bytes[offset + i])} << (8 * i);
        }
        return value;
    }
    std::uint32_t U16(std::size_t offset) const {
        return static_cast<std::uint32_t>(Read(offset, 2));
    }
    std::uint32_t U32(std::size_t offset) const {
        return static_cast<std::uint32_t>(Read(offset, 4));
    }

    std::string Text(std::size_t offset) const {
        std::string text;
        while (offset < m_bytes.size() && m_bytes[offset] != '\0') {
            text += m_bytes[offset++];
        }
        return text;
    }

private:
    const std::string& m_bytes;
};

struct Section {
    std::uint32_t address;
    std::uint32_t size;
    std::uint32_t fileOffset;
};

}  // namespace

std::vector<PeImport> ReadPeImports(const std::string& bytes) {
    const Reader file(bytes);
    if (file.U16(0) != 0x5A4D) {  // "MZ"
        return {};
    }
    const std::size_t header = file.U32(0x3C);
    if (file.U32(header) != 0x00004550) {  // "PE\0\0"
        return {};
    }
    const std::size_t coff = header + 4;
    const std::uint32_t sectionCount = file.U16(coff + 2);
    const std::size_t optional = coff + 20;
    const std::uint32_t optionalSize = file.U16(coff + 16);
    const bool wide = file.U16(optional) == 0x20B;  // PE32+
    const std::size_t directories = optional + (wide ? 112 : 96);
    const std::uint32_t importTable = file.U32(directories + 8);  // entry 1

    std::vector<Section> sections;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t entry = optional + optionalSize + 40 * i;
        sections.push_back({file.U32(entry + 12), file.U32(entry + 8), file.U32(entry + 20)});
    }
    const auto offsetOf = [&](std::uint32_t address) -> std::size_t {
        for (const Section& section : sections) {
            if (address >= section.address && address < section.address + section.size) {
                return section.fileOffset + (address - section.address);
            }
        }
        return bytes.size();  // reads past the end give 0
    };

    std::vector<PeImport> imports;
    if (importTable == 0) {
        return imports;
    }
    const std::size_t thunkSize = wide ? 8 : 4;
    const std::uint64_t byOrdinal = wide ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31);
    for (std::size_t descriptor = offsetOf(importTable);; descriptor += 20) {
        const std::uint32_t names = file.U32(descriptor);
        const std::uint32_t library = file.U32(descriptor + 12);
        const std::uint32_t bound = file.U32(descriptor + 16);
        if (library == 0) {
            break;
        }
        PeImport entry{file.Text(offsetOf(library)), {}};
        const std::size_t thunks = offsetOf(names != 0 ? names : bound);
        for (std::size_t at = thunks;; at += thunkSize) {
            const std::uint64_t thunk = file.Read(at, thunkSize);
            if (thunk == 0) {
                break;
            }
            if ((thunk & byOrdinal) == 0) {
                entry.functions.push_back(
                    file.Text(offsetOf(static_cast<std::uint32_t>(thunk)) + 2));
            }
        }
        imports.push_back(entry);
    }
    return imports;
}
