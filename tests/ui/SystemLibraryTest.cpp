#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "win/SystemLibrary.h"

namespace {

// What the loader was asked, recorded.
struct LoadCall {
    std::wstring name;
    DWORD flags;
    bool operator==(const LoadCall&) const = default;
};
void PrintTo(const LoadCall& call, std::ostream* out) {
    *out << testing::PrintToString(call.name) << " with flags 0x" << std::hex << call.flags;
}
std::vector<LoadCall> g_calls;

HMODULE WINAPI RecordLoad(LPCWSTR name, HANDLE reserved, DWORD flags) {
    g_calls.push_back({name, flags});
    return LoadLibraryExW(name, reserved, flags);
}

// A loader from before the 2011 update: it refuses the search flags.
HMODULE WINAPI RecordLoadRefusingSearchFlags(LPCWSTR name, HANDLE reserved, DWORD flags) {
    g_calls.push_back({name, flags});
    if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(name, reserved, flags);
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\";
}

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

constexpr DWORD kSearchSystem32 = LOAD_LIBRARY_SEARCH_SYSTEM32;
constexpr DWORD kAlteredSearchPath = LOAD_WITH_ALTERED_SEARCH_PATH;

TEST(SystemLibrary, ThisSystemsLoaderKnowsTheSearchFlags) {
    // Wine, as Windows 8 and later, exports AddDllDirectory.
    const LibraryLoader loader = SystemLibraryLoader();
    EXPECT_TRUE(loader.knowsSearchFlags);
    EXPECT_EQ(loader.load, LoadLibraryExW);
}

// Each library the program loads while it runs comes from the system folder,
// whatever the loader knows; a bare name goes to the loader only with the
// flag that keeps the search there.
TEST(SystemLibrary, LibrariesComeFromTheSystemFolderWhateverTheLoaderKnows) {
    struct Case {
        const char* loader;
        LibraryLoader facts;
        bool bareNameFirst;  // the first call asks by bare name with the flag
        bool fullPath;       // a call asks by full path
    };
    const Case cases[] = {
        {"knows the flags", {true, RecordLoad}, true, false},
        {"before the update (XP, Vista, 7)", {false, RecordLoadRefusingSearchFlags}, false, true},
        {"exports AddDllDirectory yet refuses the flag",
         {true, RecordLoadRefusingSearchFlags},
         true,
         true},
    };
    for (const Case& c : cases) {
        for (const wchar_t* name : {L"winmm.dll", L"shell32.dll", L"comdlg32.dll"}) {
            SCOPED_TRACE(testing::Message() << c.loader << ", " << name);
            g_calls.clear();
            const HMODULE library = LoadSystemLibrary(name, c.facts);
            ASSERT_NE(library, nullptr);
            EXPECT_EQ(Lower(ModulePath(library)), Lower(SystemFolder() + name));
            FreeLibrary(library);

            std::vector<LoadCall> expected;
            if (c.bareNameFirst) {
                expected.push_back({name, kSearchSystem32});
            }
            if (c.fullPath) {
                expected.push_back({SystemFolder() + name, kAlteredSearchPath});
            }
            EXPECT_EQ(g_calls, expected);
        }
    }
}

}  // namespace
