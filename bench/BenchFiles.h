#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// Files for the generation benchmarks: sound files made to measure, and the
// folders the rounds write, removed again.

inline const wchar_t* W(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string U(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

// A sound file's size as the figures name it: "16 MB", "50 KB".
inline std::string SoundSizeText(size_t bytes) {
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MB"
                                   : std::to_string(bytes >> 10) + " KB";
}

// Removes a folder and everything in it.
void RemoveTree(const std::u16string& folder);

// 32 PCM WAV files of the given size with distinct contents, sound0.wav to
// sound31.wav in a new folder.
std::vector<std::u16string> MakeSources(const std::u16string& folder, size_t size);

// Copies the sources to "soundN.wav" in a new folder with a bare CopyFileW
// loop; false when a copy failed.
bool CopyLoop(const std::vector<std::u16string>& sources, const std::u16string& folder);

// The same loop with each copy flushed to the disk (FlushFileBuffers) before
// the next one starts: what a save that must survive a power cut cannot do
// without.
bool CopyAndFlushLoop(const std::vector<std::u16string>& sources, const std::u16string& folder);
