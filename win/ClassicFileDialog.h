#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

// The classic open-file dialog (GetOpenFileNameW), or its save-file form
// (GetSaveFileNameW), with one filter entry, the explorer look and a
// resizable frame.
struct ClassicFileDialog {
    const wchar_t* filterName = L"";
    const wchar_t* filterPattern = L"";
    DWORD flags = 0;
    std::u16string title;                       // empty: the system's own
    std::u16string initialFolder;               // empty: the system's choice
    std::u16string initialName;                 // the file name proposed; empty: none
    const wchar_t* defaultExtension = nullptr;  // added to a typed name without one
    bool save = false;
    // OPENFILENAME_SIZE_VERSION_400W for systems before 4.90, else the full size.
    DWORD structSize = sizeof(OPENFILENAMEW);

    // The chosen path, or empty when the user cancelled or the dialog failed.
    std::u16string Open(HWND owner) const;
};
