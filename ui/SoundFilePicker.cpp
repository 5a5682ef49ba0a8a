/*
 * Shows a file dialog for opening a sound or a set, or for saving a pack, and returns the chosen
 * path. The Windows version decides between the shell's COM dialogs and the classic one, and both
 * routes end in a path or an empty string, so callers can't tell a cancelled dialog from one that
 * failed. Newer shell functions are looked up at run time. The shell route creates COM objects, so
 * COM must already be initialised on the calling thread.
 */
#include "ui/SoundFilePicker.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "win/ClassicFileDialog.h"
#include "win/ComRef.h"
#include "win/SystemLibrary.h"

namespace {

constexpr wchar_t kSoundTypeName[] = L"Dźwięki";
// Semicolons separate patterns within a single filter entry, so both kinds of file are listed
// together.
constexpr wchar_t kSoundTypePattern[] = L"*.mp3;*.wav";
constexpr wchar_t kSetTypeName[] = L"Zestawy dźwięków (*.xml;*.zip)";
constexpr wchar_t kSetTypePattern[] = L"*.xml;*.zip";
constexpr char16_t kSetPickerTitle[] = u"Wczytaj zestaw";
constexpr wchar_t kPackTypeName[] = L"Paczka zestawu (*.zip)";
constexpr wchar_t kPackTypePattern[] = L"*.zip";
constexpr char16_t kPackPickerTitle[] = u"Spakuj zestaw";

struct FileType {
    const wchar_t* name;
    const wchar_t* pattern;
};

// The shell item of a folder, through the shell library the dialog has
// loaded already (it is not imported, so as not to load it at start).
void SetStartFolder(IFileDialog& dialog, const std::u16string& folder) {
    using CreateItem = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);
    // GetModuleHandleW only finds a library that is already loaded and adds no reference. If the
    // library, the function or the folder can't be had, the dialog simply opens where it would by
    // itself.
    const HMODULE shell = GetModuleHandleW(L"shell32.dll");
    const auto create = shell == nullptr
                            ? nullptr
                            : reinterpret_cast<CreateItem>(reinterpret_cast<void (*)()>(
                                  GetProcAddress(shell, "SHCreateItemFromParsingName")));
    ComRef<IShellItem> item;
    if (create != nullptr && SUCCEEDED(create(reinterpret_cast<PCWSTR>(folder.c_str()), nullptr,
                                              IID_IShellItem, item.ReceiveVoid()))) {
        dialog.SetFolder(item.operator->());
    }
}

// Shows the shell's dialog and gives the file-system path chosen, or empty
// when it was cancelled or could not be shown.
std::u16string ShowForPath(IFileDialog& dialog, HWND owner) {
    // Show also returns a failure code when the user cancels, so cancelling takes the same path as
    // an error.
    if (FAILED(dialog.Show(owner))) {
        return {};
    }
    ComRef<IShellItem> item;
    if (FAILED(dialog.GetResult(item.Receive()))) {
        return {};
    }
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return {};
    }
    // The shell allocates the path, so it is copied before CoTaskMemFree releases it.
    std::u16string picked(reinterpret_cast<const char16_t*>(path));
    CoTaskMemFree(path);
    return picked;
}

std::u16string PickWithShellDialog(const FileType& type, const std::u16string& title,
                                   const std::u16string& folder) {
    ComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileDialog, dialog.ReceiveVoid()))) {
        return {};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // If the options can't be read, the dialog is still shown with its defaults.
    if (SUCCEEDED(dialog->GetOptions(&options))) {
        dialog->SetOptions(ShellPickerOptions(options));
    }
    const COMDLG_FILTERSPEC types[] = {{type.name, type.pattern}};
    dialog->SetFileTypes(1, types);
    dialog->SetTitle(reinterpret_cast<LPCWSTR>(title.c_str()));
    if (!folder.empty()) {
        SetStartFolder(*dialog.operator->(), folder);
    }
    // The null owner leaves the program's windows enabled while the dialog is open.
    return ShowForPath(*dialog.operator->(), nullptr);
}

// Systems before 4.90 know only the shorter structure.
DWORD ClassicStructSize(const WindowsVersion& version) {
    // For example, 4.0 and 4.10 get the short size, while 4.90 and 5.0 get the full one. An
    // unknown version counts as old, since an old system rejects a size it doesn't know.
    const bool before490 =
        !version.known || version.major < 4 || (version.major == 4 && version.minor < 90);
    return before490 ? OPENFILENAME_SIZE_VERSION_400W : sizeof(OPENFILENAMEW);
}

std::u16string PickWithClassicDialog(const WindowsVersion& version, const FileType& type,
                                     const std::u16string& title, const std::u16string& folder) {
    ClassicFileDialog dialog;
    dialog.title = title;
    dialog.filterName = type.name;
    dialog.filterPattern = type.pattern;
    dialog.initialFolder = folder;
    dialog.flags = kClassicPickerFlags;
    dialog.structSize = ClassicStructSize(version);
    // GetActiveWindow sees only the calling thread's windows and may return null, in which case
    // the dialog gets no owner.
    return dialog.Open(GetActiveWindow());
}

std::u16string Pick(const WindowsVersion& version, const FileType& type,
                    const std::u16string& title, const std::u16string& folder) {
    return version.AboveMajor5() ? PickWithShellDialog(type, title, folder)
                                 : PickWithClassicDialog(version, type, title, folder);
}

std::u16string SaveWithShellDialog(HWND owner, const FileType& type, const std::u16string& title,
                                   const std::u16string& folder, const std::u16string& name) {
    ComRef<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileSaveDialog, dialog.ReceiveVoid()))) {
        return {};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(dialog->GetOptions(&options))) {
        // Adding to the options already there keeps the dialog's own defaults. The overwrite
        // question is asked inside the dialog, so a returned path may name an existing file the
        // user agreed to replace.
        dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_STRICTFILETYPES |
                           FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    }
    const COMDLG_FILTERSPEC types[] = {{type.name, type.pattern}};
    dialog->SetFileTypes(1, types);
    // Added when the user types a name without an extension, so "drums" is saved as "drums.zip".
    dialog->SetDefaultExtension(L"zip");
    dialog->SetTitle(reinterpret_cast<LPCWSTR>(title.c_str()));
    dialog->SetFileName(reinterpret_cast<LPCWSTR>(name.c_str()));
    if (!folder.empty()) {
        SetStartFolder(*dialog.operator->(), folder);
    }
    // Unlike the open dialog, this one has an owner, which stays disabled until the dialog closes.
    return ShowForPath(*dialog.operator->(), owner);
}

// The user's Documents folder, through the shell library (not imported, so
// as not to load it at start); empty when it cannot be told.
std::u16string DocumentsFolder() {
    using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    // Being static, the library is looked up on the first call only and the handle, or a failure,
    // is kept for later calls.
    static const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    const auto path = shell == nullptr ? nullptr
                                       : reinterpret_cast<FolderPath>(reinterpret_cast<void (*)()>(
                                             GetProcAddress(shell, "SHGetFolderPathW")));
    // SHGetFolderPathW is given no buffer size and expects room for MAX_PATH characters.
    wchar_t folder[MAX_PATH] = {};
    if (path == nullptr ||
        FAILED(path(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return {};
    }
    return reinterpret_cast<const char16_t*>(folder);
}

}  // namespace

std::u16string PickPackFile(const WindowsVersion& version, HWND owner,
                            const std::u16string& setName) {
    const FileType type = {kPackTypeName, kPackTypePattern};
    // The extension is part of the proposed name: a set called "drums" is offered as "drums.zip".
    const std::u16string name = setName + u".zip";
    const std::u16string folder = DocumentsFolder();
    if (version.AboveMajor5()) {
        return SaveWithShellDialog(owner, type, kPackPickerTitle, folder, name);
    }
    ClassicFileDialog dialog;
    dialog.save = true;
    dialog.filterName = type.name;
    dialog.filterPattern = type.pattern;
    dialog.title = kPackPickerTitle;
    dialog.initialFolder = folder;
    dialog.initialName = name;
    dialog.defaultExtension = L"zip";
    // These differ from kClassicPickerFlags in leaving out OFN_FILEMUSTEXIST, as a new pack's file
    // doesn't exist yet; its folder still must.
    dialog.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    dialog.structSize = ClassicStructSize(version);
    return dialog.Open(owner);
}

FILEOPENDIALOGOPTIONS ShellPickerOptions(FILEOPENDIALOGOPTIONS current) {
    // Only file-system files: a library or phone item has no path to copy.
    return current | FOS_OVERWRITEPROMPT | FOS_STRICTFILETYPES | FOS_FORCEFILESYSTEM;
}

std::u16string PickSoundFile(const WindowsVersion& version, const std::u16string& title) {
    // The empty last argument means no start folder is requested.
    return Pick(version, {kSoundTypeName, kSoundTypePattern}, title, {});
}

std::u16string PickSetFile(const WindowsVersion& version, const std::u16string& folder) {
    return Pick(version, {kSetTypeName, kSetTypePattern}, kSetPickerTitle, folder);
}
