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

LibraryLoader SystemLibraryLoader() {
    // The loader update that brought the search flags brought AddDllDirectory
    // with them.
    return {Kernel<FARPROC>("AddDllDirectory") != nullptr, LoadLibraryExW};
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadSystemLibrary(name, SystemLibraryLoader());
}

HMODULE LoadSystemLibrary(const wchar_t* name, const LibraryLoader& loader) {
    // A bare name goes to the loader only together with the flag that keeps
    // its search in the system folder; otherwise the name is a full path
    // there. A loader that does not know the flag is never asked to use it:
    // were the flag ignored, the bare name would be looked for beside the
    // program first.
    if (loader.knowsSearchFlags) {
        if (const HMODULE library = loader.load(name, nullptr, kSearchSystem32)) {
            return library;
        }
        // A loader that refuses the flag all the same gets the full path.
        if (GetLastError() != ERROR_INVALID_PARAMETER) {
            return nullptr;
        }
    }
    const std::wstring folder = SystemFolder();
    if (folder.empty()) {
        return nullptr;
    }
    return loader.load((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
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
