/*
 * Makes symbolic links for tests, by one of two ways picked at build time. The Windows build asks
 * Wine for the Linux form of both paths, starts ln on them and polls until TestSystem reports a
 * link; the other build calls symlink directly. Either way MakeLink gives true only after KindOf
 * has seen the link.
 */
#include "tests/support/Links.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"

#ifdef _WIN32
#include <windows.h>

#include <thread>

namespace {

// The Linux path of a Windows path, as Wine maps it.
std::string UnixPath(const std::u16string& path) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    // Wine's kernel32 exports this function and Windows' own does not, so outside Wine the lookup
    // gives null, the path stays empty and MakeLink returns false.
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) {
        return {};
    }
    char* unix = toUnix(reinterpret_cast<const wchar_t*>(path.c_str()));
    if (unix == nullptr) {
        return {};
    }
    std::string text = unix;
    // Wine allocates the returned path on the process heap, so it is freed there, after text has
    // taken its copy.
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}

std::wstring Wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    // The length -1 makes size count the closing null: "ab" gives 3, and the resize below cuts it
    // to 2. A failed conversion (0) ends as an empty string.
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

}  // namespace

bool MakeLink(const std::u16string& link, const std::u16string& target) {
    const std::string unixLink = UnixPath(link);
    const std::string unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty()) {
        return false;
    }
    // Wine starts a Linux program as well; its process cannot be waited for
    // from here, so the link is waited for instead.
    std::wstring command =
        L"Z:\\bin\\ln -s \"" + Wide(unixTarget) + L"\" \"" + Wide(unixLink) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    TestSystem system(u"");
    // 200 rounds of 50 ms: about ten seconds before giving up.
    for (int wait = 0; wait < 200; ++wait) {
        if (system.KindOf(link) == PathKind::Link) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool LinksToFilesAreSeen() {
    return false;
}

#else
#include <unistd.h>

bool MakeLink(const std::u16string& link, const std::u16string& target) {
    TestSystem system(u"");
    return symlink(NativePath(target).c_str(), NativePath(link).c_str()) == 0 &&
           system.KindOf(link) == PathKind::Link;
}
bool LinksToFilesAreSeen() {
    return true;
}
#endif
