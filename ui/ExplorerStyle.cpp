#include "ui/ExplorerStyle.h"

#include <shlwapi.h>

#include "ui/WindowsVersion.h"
#include "win/SystemLibrary.h"

namespace {

// A system library loaded for one question and released when the question is
// answered.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const wchar_t* name) : m_module(LoadSystemLibrary(name)) {}
    ~LoadedLibrary() {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    template <typename Function>
    Function Find(const char* name) const {
        if (m_module == nullptr) {
            return nullptr;
        }
        // Through void(*)() so that the compiler accepts the function type change.
        return reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, name)));
    }

private:
    HMODULE m_module;
};

using DllGetVersionFunction = HRESULT(WINAPI*)(DLLVERSIONINFO*);
using ThemeQueryFunction = BOOL(WINAPI*)();
using SetWindowThemeFunction = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

bool AskTheme(const char* function) {
    const LoadedLibrary theme(L"uxtheme.dll");
    const auto query = theme.Find<ThemeQueryFunction>(function);
    return query != nullptr && query();
}

}  // namespace

bool WantsExplorerStyle(ThemeFacts& facts) {
    return facts.WindowsAbove5() && facts.CommonControlsAbove5() && facts.ThemeActive() &&
           facts.AppThemed();
}

bool SystemThemeFacts::WindowsAbove5() {
    return ReadWindowsVersion().AboveMajor5();
}

bool SystemThemeFacts::CommonControlsAbove5() {
    // The common controls the program runs with: it imports them, and its
    // manifest picks version 6 from the side-by-side store where there is one.
    // The copy in the system folder is always version 5, so it is not loaded
    // by path.
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    const auto getVersion =
        controls == nullptr ? nullptr
                            : reinterpret_cast<DllGetVersionFunction>(reinterpret_cast<void (*)()>(
                                  GetProcAddress(controls, "DllGetVersion")));
    if (getVersion == nullptr) {
        return false;
    }
    DLLVERSIONINFO version = {};
    version.cbSize = sizeof(version);
    return SUCCEEDED(getVersion(&version)) && version.dwMajorVersion > 5;
}

bool SystemThemeFacts::ThemeActive() {
    return AskTheme("IsThemeActive");
}

bool SystemThemeFacts::AppThemed() {
    return AskTheme("IsAppThemed");
}

void ApplyExplorerStyle(HWND list) {
    const LoadedLibrary theme(L"uxtheme.dll");
    if (const auto setTheme = theme.Find<SetWindowThemeFunction>("SetWindowTheme")) {
        setTheme(list, L"explorer", nullptr);
    }
}
