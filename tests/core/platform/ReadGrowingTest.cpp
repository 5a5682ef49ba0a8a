/*
 * Feeds ReadGrowing a fake path reader that counts its calls, to check that long paths come back
 * whole and a failed read comes back empty; on Windows the real program path is compared too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ReadGrowing.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/Win32SystemOperations.h"
#endif

namespace {

// Behaves like GetModuleFileNameW on a path of the given length: truncates
// to the buffer and answers the buffer size when it does not fit.
auto PathOfLength(size_t length, int* calls) {
    return [length, calls](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
        ++*calls;
        // The prefix takes three characters, so length must be at least 3 or the unsigned
        // subtraction wraps.
        const std::u16string path = u"C:\\" + std::u16string(length - 3, u'd');
        const size_t stored = std::min<size_t>(path.size(), size - 1);
        std::copy_n(path.begin(), stored, buffer);
        buffer[stored] = 0;
        // The terminator needs a place too: with size 260, length 259 answers 259, but length 260
        // answers 260, meaning truncated.
        return path.size() < size ? static_cast<std::uint32_t>(path.size()) : size;
    };
}

TEST(ReadGrowing, ReadsPathsOfAnyLength) {
    for (const size_t length :
         {size_t{10}, size_t{259}, size_t{260}, size_t{1000}, size_t{32767}}) {
        int calls = 0;
        const std::u16string path = ReadGrowing(PathOfLength(length, &calls));
        EXPECT_EQ(path.size(), length);
        EXPECT_EQ(path.substr(0, 3), u"C:\\");
        EXPECT_EQ(path.back(), u'd');
        // Together 259 and 260 pin the first buffer at 260 characters.
        EXPECT_EQ(calls == 1, length < 260) << length;
    }
}

TEST(ReadGrowing, FailureGivesEmptyText) {
    // The buffer is left untouched, so the empty result must follow from the 0 alone.
    EXPECT_EQ(ReadGrowing([](char16_t*, std::uint32_t) -> std::uint32_t { return 0; }), u"");
}

#ifdef _WIN32
TEST(ReadGrowing, ProgramPathIsTheRunningExecutable) {
    wchar_t expected[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, expected, MAX_PATH), 0u);
    EXPECT_EQ(Win32SystemOperations().ProgramPath(),
              std::u16string(reinterpret_cast<const char16_t*>(expected)));
}
#endif

}  // namespace
