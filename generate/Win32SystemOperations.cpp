/*
 * Carries out file, folder, letter-case and Recycle Bin operations through Win32 calls and reports
 * failures by return value. Nothing is kept between calls except the shell library's handle. An
 * output file is the one resource that outlives a call: CreateOutputFile hands its handle to the
 * caller, who passes it to WriteBytes and must end with CloseOutputFile. The reading methods open
 * and close their own handle within one call. KindOf also tells the copy and the Recycle Bin
 * methods what is really on the disk.
 */
#include "generate/Win32SystemOperations.h"

#include <windows.h>
#include <shellapi.h>

#include "generate/ReadGrowing.h"
#include "win/SystemLibrary.h"

namespace {

// Works because wchar_t is a 16-bit unit on Windows. The pointer holds only while text lives
// unchanged.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

HANDLE AsHandle(SystemOperations::FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

std::u16string Win32SystemOperations::ProgramPath() {
    return ReadGrowing([](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
        // A null module means the running program. When the path does not fit, the call returns
        // size itself, which tells a cut path from a whole one.
        return GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), size);
    });
}

bool Win32SystemOperations::IsLetterOrDigit(char16_t unit) {
    const wchar_t text[1] = {static_cast<wchar_t>(unit)};
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, text, 1, &type)) {
        return false;
    }
    return (type & (C1_UPPER | C1_LOWER | C1_ALPHA | C1_DIGIT)) != 0;
}

std::u16string Win32SystemOperations::UpperCase(const std::u16string& text) {
    // LCMapStringW refuses a length of 0, so empty text is answered here.
    if (text.empty()) {
        return text;
    }
    std::u16string upper(text.size(), u'\0');
    const int length = static_cast<int>(text.size());
    // The invariant locale gives the same result whatever the user's language, which name
    // comparisons need. The mapping keeps the length, so a buffer of equal size is enough; if the
    // call fails, the text comes back as it was.
    const int mapped = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, Wide(text), length,
                                    reinterpret_cast<wchar_t*>(upper.data()), length);
    return mapped == length ? upper : text;
}

PathKind Win32SystemOperations::KindOf(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PathKind::None;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

bool Win32SystemOperations::MakeFolder(const std::u16string& path) {
    return CreateDirectoryW(Wide(path), nullptr) != FALSE;
}

bool Win32SystemOperations::RemoveFolder(const std::u16string& path) {
    // Windows removes only an empty folder, and the staging clean-up relies on that to keep files
    // it did not delete.
    return RemoveDirectoryW(Wide(path)) != FALSE;
}

bool Win32SystemOperations::FolderFileNames(const std::u16string& path,
                                            std::vector<std::u16string>& names) {
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW(Wide(path + u"\\*"), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool onlyFiles = true;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name == u"." || name == u"..") {
            // In a do loop this jumps to the condition, so the next entry is still fetched.
            continue;
        }
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The subfolder's name is still listed, but the result turns false, and ClearStaging
            // then deletes nothing.
            onlyFiles = false;
        }
        names.push_back(name);
    } while (FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end and on an error; only the last error tells them
    // apart, and it must be read before FindClose can change it.
    const bool listed = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return listed && onlyFiles;
}

bool Win32SystemOperations::RenameNoReplace(const std::u16string& from, const std::u16string& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes it fail, and
    // without MOVEFILE_COPY_ALLOWED it never turns into a copy.
    return MoveFileExW(Wide(from), Wide(to), 0) != FALSE;
}

bool Win32SystemOperations::SendToRecycleBin(const std::vector<std::u16string>& paths) {
    using FileOperation = int(WINAPI*)(SHFILEOPSTRUCTW*);
    // Loaded on the first call and kept for the life of the process.
    static const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    const auto operate = shell == nullptr
                             ? nullptr
                             : reinterpret_cast<FileOperation>(reinterpret_cast<void (*)()>(
                                   GetProcAddress(shell, "SHFileOperationW")));
    // Having nothing to delete is a success even without the shell; paths without the shell
    // function are a failure.
    if (operate == nullptr || paths.empty()) {
        return paths.empty();
    }
    // A list of full paths, each ended by a zero, the list by one more.
    std::u16string list;
    for (const std::u16string& path : paths) {
        list += path;
        list += u'\0';
    }
    // Two paths C:\a and C:\b give C:\a, zero, C:\b, zero, zero. Without the last zero of its own,
    // the list would have no marked end.
    list += u'\0';
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = Wide(list);
    // Where a volume has no Recycle Bin, the shell would delete for good
    // without a word; FOF_WANTNUKEWARNING makes it ask the user instead, and
    // what the user keeps stays under its aside name.
    operation.fFlags =
        FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
    const int result = operate(&operation);
    if (result != 0 || operation.fAnyOperationsAborted) {
        return false;
    }
    // True means that every path is gone: one still on the disk makes the whole call false, even
    // if the others were taken.
    for (const std::u16string& path : paths) {
        if (KindOf(path) != PathKind::None) {
            return false;
        }
    }
    return true;
}

CopyResult Win32SystemOperations::CopySoundFile(const std::u16string& from,
                                                const std::u16string& to) {
    // Never replace a file: the copy itself refuses an existing destination,
    // so that nothing between a check and the copy can make it replace one.
    // What stood there before is never removed below, even when the copy
    // fails for its source before it looks at the destination.
    const bool stoodThere = KindOf(to) != PathKind::None;
    if (CopyFileW(Wide(from), Wide(to), TRUE)) {
        return CopyResult::Copied;
    }
    // Read before KindOf below, whose own system call may overwrite it.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        return CopyResult::DestinationExists;
    }
    // Windows removes a partial copy itself, Wine does not: a copy cut short
    // by a full disk must neither look like a sound nor hold the space the
    // remaining files need. A file that was not there before the copy is ours.
    if (!stoodThere && KindOf(to) == PathKind::File) {
        DeleteFileW(Wide(to));
    }
    return CopyResult::Failed;
}

std::optional<SystemOperations::FileHandle> Win32SystemOperations::CreateOutputFile(
    const std::u16string& path) {
    // CREATE_NEW refuses an existing file, so a handle always belongs to a file made here. The
    // share mode of 0 keeps others from opening it until it is closed.
    const HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    return reinterpret_cast<FileHandle>(file);
}

bool Win32SystemOperations::WriteBytes(FileHandle file, std::string_view bytes) {
    DWORD written = 0;
    const BOOL ok = ::WriteFile(AsHandle(file), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr);
    // A short write counts as a failure. So does a chunk of 4 GiB or more, because the count
    // passed is cut to 32 bits and written can then not equal the full size.
    return ok && written == bytes.size();
}

bool Win32SystemOperations::CloseOutputFile(FileHandle file) {
    return CloseHandle(AsHandle(file));
}

bool Win32SystemOperations::RemoveFile(const std::u16string& path) {
    return DeleteFileW(Wide(path)) != FALSE;
}

FileRead Win32SystemOperations::ReadInputFile(const std::u16string& path, std::uint64_t limit,
                                              std::string& bytes) {
    // Sharing for reading only makes the open fail while someone is writing the file, and keeps
    // writers out until the handle is closed, so the size taken below stays true.
    const HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FileRead::Failed;
    }
    LARGE_INTEGER size = {};
    FileRead result = FileRead::Failed;
    if (!GetFileSizeEx(file, &size)) {
        result = FileRead::Failed;
    } else if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        // The limit itself is still allowed. The size is checked before any memory is taken, and
        // bytes is left untouched here.
        result = FileRead::TooLarge;
    } else {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        // An empty file is whole without a read, so it gives Read with empty bytes.
        const bool whole =
            bytes.empty() ||
            (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
             read == bytes.size());
        result = whole ? FileRead::Read : FileRead::Failed;
    }
    CloseHandle(file);
    return result;
}

FileRead Win32SystemOperations::ReadFilePart(const std::u16string& path, std::uint64_t offset,
                                             std::size_t count, std::string& bytes,
                                             std::uint64_t& size) {
    bytes.clear();
    // Unlike ReadInputFile, this also opens a file that another program holds open for writing.
    const HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FileRead::Failed;
    }
    LARGE_INTEGER whole = {};
    LARGE_INTEGER at = {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    bool read = GetFileSizeEx(file, &whole) && SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    if (read) {
        // Set only once the file is opened, measured and positioned; after an earlier failure the
        // caller's value is unchanged.
        size = static_cast<std::uint64_t>(whole.QuadPart);
        // The part is clipped to the file's end, so the caller may get fewer bytes than count:
        // offset 90 and count 20 in a file of 100 bytes give 10. An offset at or past the end
        // gives none, which still counts as Read.
        const std::uint64_t left = offset < size ? size - offset : 0;
        bytes.assign(static_cast<size_t>(left < count ? left : count), '\0');
        DWORD got = 0;
        read = bytes.empty() ||
               (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                got == bytes.size());
    }
    CloseHandle(file);
    return read ? FileRead::Read : FileRead::Failed;
}
