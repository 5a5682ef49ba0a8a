#include "win/ClassicFileDialog.h"

#include <cwchar>

#include "win/SystemLibrary.h"

namespace {

// The explorer-style dialog is resizable only with a hook; this one leaves
// every message to the dialog.
UINT_PTR CALLBACK PassThroughHook(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

using FileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);

// The common-dialog library (and the shell libraries it pulls in) is loaded
// only when this dialog is first needed, and then kept until the program
// ends: the dialog starts shell threads that may still run its code after
// it has closed.
FileNameFunction LoadFileNameFunction(const char* name) {
    static HMODULE library = nullptr;
    if (library == nullptr) {
        library = LoadSystemLibrary(L"comdlg32.dll");
    }
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<FileNameFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

std::u16string ClassicFileDialog::Open(HWND owner) const {
    // "name\0pattern\0\0"
    std::wstring filter = filterName;
    filter += L'\0';
    filter += filterPattern;
    filter += L'\0';

    wchar_t file[MAX_PATH] = {};
    if (initialName.size() < MAX_PATH) {
        std::wmemcpy(file, reinterpret_cast<const wchar_t*>(initialName.c_str()),
                     initialName.size());
    }
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = structSize;
    dialog.hwndOwner = owner;
    dialog.hInstance = GetModuleHandleW(nullptr);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    dialog.lpfnHook = PassThroughHook;
    if (!title.empty()) {
        dialog.lpstrTitle = reinterpret_cast<const wchar_t*>(title.c_str());
    }
    if (!initialFolder.empty()) {
        dialog.lpstrInitialDir = reinterpret_cast<const wchar_t*>(initialFolder.c_str());
    }
    dialog.lpstrDefExt = defaultExtension;
    const FileNameFunction open =
        LoadFileNameFunction(save ? "GetSaveFileNameW" : "GetOpenFileNameW");
    if (open == nullptr || !open(&dialog)) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(file));
}
