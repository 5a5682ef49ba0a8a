#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The real sound files that scripts/sound-fixtures.sh makes with sox and
// lame, found through TONVARO_SOUND_FIXTURES (set by the test command, and by
// ctest, which makes them first). Under Wine an absolute Linux path is on
// drive Z:.
inline std::filesystem::path SoundContentFixtureFolder() {
    const char* folder = std::getenv("TONVARO_SOUND_FIXTURES");
    if (folder == nullptr || *folder == '\0') {
        return {};
    }
    std::string path = folder;
#ifdef _WIN32
    if (path.starts_with("/")) {
        path = "Z:" + path;
    }
#endif
    return std::filesystem::path(path) / "content";
}

// The packs that scripts/sound-fixtures.sh makes with Info-ZIP's zip, in the
// same folder as the sounds; empty when the variable is not set.
inline std::filesystem::path PackFixtureFolder() {
    const std::filesystem::path content = SoundContentFixtureFolder();
    return content.empty() ? content : content.parent_path() / "packs";
}

// Every file of the folder, sorted by name; none when it cannot be listed.
inline std::vector<std::filesystem::path> SoundContentFixtures() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(SoundContentFixtureFolder(), error)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".wav" || extension == ".mp3" || extension == ".mp2") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
