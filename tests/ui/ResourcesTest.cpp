/*
 * Checks what is linked into the programs as resources: the dialog, the manifest and the version
 * block. ResourceBytes and the version test read the running test program itself, so they judge
 * the resources linked into it. The test between them loads the executables named by
 * TONVARO_PROGRAM_EXE and TONVARO_RELEASE_EXE as data and reads their manifests. All comparisons
 * are on raw bytes, text or version numbers; no window is opened.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/WinePath.h"
#include "ui/resource.h"

namespace {

// Gives an empty string when nothing is found, so callers check empty() before they search the
// text. The null module means the executable of the running process.
std::string ResourceBytes(LPCWSTR type, LPCWSTR name, WORD language) {
    const HRSRC found = FindResourceExW(nullptr, type, name, language);
    if (found == nullptr) {
        return {};
    }
    // The handle needs no freeing, and the data has no terminating zero, hence the copy by
    // SizeofResource.
    const HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(nullptr, found));
}

// Each part is searched from the start of the manifest, so the order of the attributes does not
// matter. Only level and uiAccess share one string and must stand together in that order.
TEST(Resources, DialogIsPolishAndTheManifestAsksForCommonControls6) {
    EXPECT_FALSE(ResourceBytes(RT_DIALOG, MAKEINTRESOURCEW(IDD_MAIN),
                               MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT))
                     .empty());
    const std::string manifest = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEW(1),
                                               MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    // Stops here when there is no manifest, as each part below would otherwise add a failure of
    // its own.
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                             "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"",
                             "level=\"asInvoker\" uiAccess=\"false\"",
#ifdef _WIN64
                             "processorArchitecture=\"amd64\""
#else
                             "processorArchitecture=\"x86\""
#endif
         }) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

// The manifest as the built programs carry it: system DPI awareness, and
// every system from Vista to Windows 10 and 11 named as supported, each
// element inside the one it belongs to.
TEST(Resources, TheProgramsDeclareDpiAwarenessAndTheSupportedSystems) {
    for (const char* program : {TONVARO_PROGRAM_EXE, TONVARO_RELEASE_EXE}) {
        if (*program == '\0') {
            continue;  // no release program given to this build
        }
        SCOPED_TRACE(program);
        // As a data file the image is only mapped: none of its code runs and its imports are not
        // resolved.
        const HMODULE image = LoadLibraryExW(WindowsPathFromLinux(program).c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
        const HRSRC found = FindResourceExW(image, RT_MANIFEST, MAKEINTRESOURCEW(1),
                                            MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        ASSERT_NE(found, nullptr);
        // Copied before FreeLibrary, since the pointer from LockResource is valid only while the
        // image is loaded.
        const std::string manifest(
            static_cast<const char*>(LockResource(LoadResource(image, found))),
            SizeofResource(image, found));
        FreeLibrary(image);
        const std::vector<std::vector<std::string>> nestings = {
            {"<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">", "<windowsSettings>",
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true"
             "</dpiAware>",
             "</windowsSettings>", "</application>"},
            {"<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">",
             "<application>",
             "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",  // Vista
             "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // 7
             "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
             "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
             "</application>", "</compatibility>"},
        };
        // Each search starts where the last part ended: "<application>", 13 characters found at
        // 100, sends the next search to 113. A part standing earlier than its place in the list is
        // therefore not found.
        for (const auto& nesting : nestings) {
            size_t at = 0;
            for (const std::string& part : nesting) {
                at = manifest.find(part, at);
                // Must stop before the addition below: npos plus a size wraps round to a small
                // offset, and the search would go on from there.
                ASSERT_NE(at, std::string::npos) << part;
                at += part.size();
            }
        }
        // Once each, and the DPI awareness is the system's, not per monitor.
        EXPECT_EQ(manifest.find("<dpiAware"), manifest.rfind("<dpiAware"));
        EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos);
        // First and last occurrence being equal means exactly one, as the loop above has already
        // found one.
        EXPECT_EQ(manifest.find("<compatibility"), manifest.rfind("<compatibility"));
    }
}

// A version is four 16-bit numbers packed in two DWORDs, high word first, so 0 in MS and 2 in LS
// read as 0.0.0.2.
TEST(Resources, VersionIs0002WithPolishTexts) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    // Must outlive fixed and description: VerQueryValueW hands out pointers into this buffer, not
    // copies.
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, 2u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, 2u);

    wchar_t* description = nullptr;
    // The block is named by language and code page in hex: 0415 is Polish, 04B0 is 1200, Unicode.
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\041504B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_EQ(std::wstring(description), L"Tonvaro – kreator zestawów dźwięków");
}

}  // namespace
