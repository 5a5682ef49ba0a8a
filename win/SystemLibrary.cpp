#include "win/SystemLibrary.h"

#include <string>

namespace {

// Not in every system's kernel32: Windows XP before SP1 lacks the first, XP
// and a Windows 7 without its 2011 loader update lack the second.
using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

template <typename Function>
Function Kernel(const char* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<Function>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)));
}

// The system folder with a backslash at the end; empty when the system does
// not tell it.
std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        // Too small: length is the size needed, terminator included.
        folder.resize(length);
        length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length >= folder.size()) {
            return {};
        }
    }
    folder.resize(length);
    if (!folder.empty() && folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
    const std::wstring folder = SystemFolder();
    if (folder.empty()) {
        return nullptr;
    }
    return LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void RestrictLibrarySearch() {
    if (const auto setDirectory = Kernel<SetDllDirectoryFunction>("SetDllDirectoryW")) {
        setDirectory(L"");
    }
    if (const auto setDefault =
            Kernel<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories")) {
        setDefault(kSearchSystem32);
    }
}
