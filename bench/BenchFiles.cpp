/*
 * Makes the benchmarks' sound files, copies them with two plain loops and deletes folders again.
 * The order of the paths MakeSources returns matters, since both loops name a copy by its index in
 * that vector and not by its source's name. They stop at the first failure and leave the copies
 * already made, so clearing the folder is up to the caller, through RemoveTree.
 */
#include "bench/BenchFiles.h"

#include <cstdint>

namespace {

// The 44 bytes that begin a PCM WAV file of the given size: 44.1 kHz,
// 16 bits, stereo.
std::string WaveHeader(size_t size) {
    std::string header;
    // Appends the lowest byte first, the order RIFF uses: 44100 is 0xAC44, so put(44100, 4) adds
    // 44 AC 00 00.
    const auto put = [&header](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            header += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    header += "RIFF";
    // The RIFF size leaves out the tag and itself, 8 bytes: 16777208 for a 16 MB file.
    put(static_cast<std::uint32_t>(size - 8), 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    header += "data";
    put(static_cast<std::uint32_t>(size - 44), 4);
    return header;
}

}  // namespace

void RemoveTree(const std::u16string& folder) {
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW(W(folder + u"\\*"), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = U(found.cFileName);
            // Following these entries would recurse into the same folder or climb to its parent,
            // outside the tree.
            if (name == u"." || name == u"..") {
                continue;
            }
            const std::u16string path = folder + u"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(W(path));
            }
        } while (FindNextFileW(search, &found));
        // The search must be closed before RemoveDirectoryW, as its open handle would keep the
        // folder from going away.
        FindClose(search);
    }
    RemoveDirectoryW(W(folder));
}

std::vector<std::u16string> MakeSources(const std::u16string& folder, size_t size) {
    CreateDirectoryW(W(folder), nullptr);
    std::vector<std::u16string> sources;
    std::string bytes(size, '\0');
    const std::string header = WaveHeader(size);
    for (int i = 0; i < 32; ++i) {
        for (size_t b = 0; b < size; ++b) {
            // Files differ at every position past the header, because 7 times an index difference
            // below 32 is no multiple of 256. At b = 100, file 0 holds 28 and file 1 holds 35.
            bytes[b] = static_cast<char>((b * 31 + static_cast<size_t>(i) * 7) & 0xFF);
        }
        bytes.replace(0, header.size(), header);
        const std::u16string path = folder + u"\\sound" + U(std::to_wstring(i)) + u".wav";
        const HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(file);
        sources.push_back(path);
    }
    return sources;
}

bool CopyLoop(const std::vector<std::u16string>& sources, const std::u16string& folder) {
    CreateDirectoryW(W(folder), nullptr);
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::u16string to = folder + u"\\sound" + U(std::to_wstring(i)) + u".wav";
        if (!CopyFileW(W(sources[i]), W(to), FALSE)) {
            return false;
        }
    }
    return true;
}

bool CopyAndFlushLoop(const std::vector<std::u16string>& sources, const std::u16string& folder) {
    CreateDirectoryW(W(folder), nullptr);
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::u16string to = folder + u"\\sound" + U(std::to_wstring(i)) + u".wav";
        if (!CopyFileW(W(sources[i]), W(to), FALSE)) {
            return false;
        }
        // Flushing needs a handle with write access, and OPEN_EXISTING keeps the contents just
        // copied.
        const HANDLE file = CreateFileW(W(to), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool flushed = FlushFileBuffers(file);
        CloseHandle(file);
        if (!flushed) {
            return false;
        }
    }
    return true;
}
