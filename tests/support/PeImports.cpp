/*
 * Reads a Windows program's imports and load configuration straight from its file bytes. Both
 * public functions build a PeImage, which checks the two signatures and then notes the width, the
 * place of the data directories and the section table. The tables hold addresses of the loaded
 * image, so each one goes through OffsetOf before Reader can fetch what lies there. Reads past the
 * end give 0, which the loops take as the end of a table, so a cut-off file ends them too.
 */
#include "tests/support/PeImports.h"

#include <cstdint>

namespace {

// Little-endian reads that stay inside the bytes; 0 past their end.
class Reader {
public:
    // Keeps a reference, not a copy: the bytes must outlive this reader and the PeImage holding
    // it.
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}

    std::uint64_t Read(std::size_t offset, std::size_t size) const {
        // Checked in two steps, since offset + size could overflow and pass a single comparison.
        if (offset > m_bytes.size() || size > m_bytes.size() - offset) {
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
            // higher bits. The bytes 50 45 read as 0x4550.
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

// One section's place in the loaded image (address, size) and where its data starts in the file.
struct Section {
    std::uint32_t address;
    std::uint32_t size;
    std::uint32_t fileOffset;
};

// The headers of a program: its width, data directories and sections.
class PeImage {
public:
    explicit PeImage(const std::string& bytes) : m_file(bytes), m_size(bytes.size()) {
        if (m_file.U16(0) != 0x5A4D) {  // "MZ"
            return;
        }
        // The field at 0x3C holds the file offset of the PE signature.
        const std::size_t header = m_file.U32(0x3C);
        if (m_file.U32(header) != 0x00004550) {  // "PE\0\0"
            return;
        }
        // The 20-byte COFF header follows the 4-byte signature; the optional header follows that.
        const std::size_t coff = header + 4;
        const std::uint32_t sectionCount = m_file.U16(coff + 2);
        const std::size_t optional = coff + 20;
        const std::uint32_t optionalSize = m_file.U16(coff + 16);
        // Set only once both signatures match; the callers check Valid() before using the
        // directories.
        m_valid = true;
        m_wide = m_file.U16(optional) == 0x20B;  // PE32+
        // The directories come after the fixed fields of the optional header, which take 112 bytes
        // in PE32+ and 96 in PE32.
        m_directories = optional + (m_wide ? 112 : 96);
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            // Section headers are 40 bytes each and start where the optional header ends by its
            // own stated size.
            const std::size_t entry = optional + optionalSize + 40 * i;
            m_sections.push_back(
                {m_file.U32(entry + 12), m_file.U32(entry + 8), m_file.U32(entry + 20)});
        }
    }

    bool Valid() const { return m_valid; }
    bool Wide() const { return m_wide; }
    const Reader& File() const { return m_file; }

    // The address and size of a data directory entry.
    std::uint32_t DirectoryAddress(int index) const {
        return m_file.U32(m_directories + 8 * index);
    }
    std::uint32_t DirectorySize(int index) const {
        return m_file.U32(m_directories + 8 * index + 4);
    }

    // Where an address of the loaded image lies in the file; past its end
    // (where reads give 0) when in no section.
    std::size_t OffsetOf(std::uint32_t address) const {
        for (const Section& section : m_sections) {
            if (address >= section.address && address < section.address + section.size) {
                // With a section at address 0x1000 whose data starts at 0x400, address 0x1010 lies
                // at 0x410 in the file.
                return section.fileOffset + (address - section.address);
            }
        }
        return m_size;
    }

private:
    Reader m_file;
    std::size_t m_size;
    bool m_valid = false;
    bool m_wide = false;
    std::size_t m_directories = 0;
    std::vector<Section> m_sections;
};

}  // namespace

std::vector<PeImport> ReadPeImports(const std::string& bytes) {
    const PeImage image(bytes);
    if (!image.Valid()) {
        return {};
    }
    const Reader& file = image.File();
    const std::uint32_t importTable = image.DirectoryAddress(1);

    std::vector<PeImport> imports;
    if (importTable == 0) {
        return imports;
    }
    const bool wide = image.Wide();
    const std::size_t thunkSize = wide ? 8 : 4;
    // The top bit of a thunk marks an import by ordinal, which has no name to read.
    const std::uint64_t byOrdinal = wide ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31);
    for (std::size_t descriptor = image.OffsetOf(importTable);; descriptor += 20) {
        const std::uint32_t names = file.U32(descriptor);
        const std::uint32_t library = file.U32(descriptor + 12);
        const std::uint32_t bound = file.U32(descriptor + 16);
        // A descriptor without a library name closes the table.
        if (library == 0) {
            break;
        }
        PeImport entry{file.Text(image.OffsetOf(library)), {}};
        // The table of names may be absent; the address table then holds the same entries in the
        // file.
        const std::size_t thunks = image.OffsetOf(names != 0 ? names : bound);
        for (std::size_t at = thunks;; at += thunkSize) {
            const std::uint64_t thunk = file.Read(at, thunkSize);
            if (thunk == 0) {
                break;
            }
            if ((thunk & byOrdinal) == 0) {
                // The name follows a two-byte hint, hence the + 2.
                entry.functions.push_back(
                    file.Text(image.OffsetOf(static_cast<std::uint32_t>(thunk)) + 2));
            }
        }
        imports.push_back(entry);
    }
    return imports;
}

std::optional<PeLoadConfiguration> ReadPeLoadConfiguration(const std::string& bytes) {
    const PeImage image(bytes);
    const std::uint32_t address = image.Valid() ? image.DirectoryAddress(10) : 0;
    if (address == 0) {
        return std::nullopt;
    }
    const std::size_t at = image.OffsetOf(address);
    PeLoadConfiguration configuration;
    configuration.wide = image.Wide();
    configuration.directorySize = image.DirectorySize(10);
    configuration.size = image.File().U32(at);
    // After ProcessHeapFlags and CSDVersion: 32-bit fields before it in
    // PE32, 64-bit ones in PE32+.
    const std::uint32_t flagsAt = configuration.wide ? 78 : 54;
    // The field counts only when both sizes cover its two bytes: at least 80 in PE32+, 56 in PE32.
    // Otherwise the flags stay 0.
    if (configuration.size >= flagsAt + 2 && configuration.directorySize >= flagsAt + 2) {
        configuration.dependentLoadFlags =
            static_cast<std::uint16_t>(image.File().U16(at + flagsAt));
    }
    return configuration;
}
