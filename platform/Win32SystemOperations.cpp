#include "platform/Win32SystemOperations.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/ReadGrowing.h"
#include "platform/Win32SideThread.h"
#include "win/SystemLibrary.h"

namespace {

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

HANDLE AsHandle(SystemOperations::FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

// The attributes of an open file or folder: the basic information where the
// system has it (from Vista on; under Wine it is also a hundred times
// faster), else the older query that Windows XP has.
// Looked up once as the program starts, before any thread of ours.
using InformationEx = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
const auto informationEx = reinterpret_cast<InformationEx>(reinterpret_cast<void (*)()>(
    GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFileInformationByHandleEx")));

DWORD HandleAttributes(HANDLE file) {
    if (informationEx != nullptr) {
        FILE_BASIC_INFO basic = {};
        return informationEx(file, FileBasicInfo, &basic, sizeof(basic)) ? basic.FileAttributes
                                                                         : INVALID_FILE_ATTRIBUTES;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    return GetFileInformationByHandle(file, &information) ? information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

// Whether attributes read by handle and by name (where Wine shows a link
// made on the host) are those of a plain file.
bool IsPlainFile(DWORD byHandle, DWORD byName) {
    const DWORD notPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    return byHandle != INVALID_FILE_ATTRIBUTES && (byHandle & notPlain) == 0 &&
           (byName == INVALID_FILE_ATTRIBUTES || (byName & notPlain) == 0);
}

// What a copy in a set must not keep of its source.
constexpr DWORD kNotPlain = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Whether attributes of a path just asked by name (GetFileAttributesW, which
// the system answers without opening anything) say that nothing stands
// there. The name's query never follows a link, a dangling one included, so
// only an answer of "not found" says so; any other failure does not.
bool NothingListed(DWORD listed) {
    if (listed != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Whether anything, a link included, stands at a path.
bool Occupied(const std::u16string& path) {
    return !NothingListed(GetFileAttributesW(Wide(path)));
}

// A file of this program's, opened for flushing (and reading, when access
// says so) without sharing it for writing, or INVALID_HANDLE_VALUE. The file
// is examined on the very handle that is returned: a link, or what one
// points to, is never opened.
HANDLE OpenOwnPlainFile(const std::u16string& path, DWORD access) {
    const HANDLE file = CreateFileW(Wide(path), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE &&
        !IsPlainFile(HandleAttributes(file), GetFileAttributesW(Wide(path)))) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Up to count bytes of an open file from offset (fewer at its end), and the
// whole file's size.
bool ReadOpenFile(HANDLE file, std::uint64_t offset, std::size_t count, std::string& bytes,
                  std::uint64_t& size) {
    LARGE_INTEGER whole = {};
    LARGE_INTEGER at = {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!GetFileSizeEx(file, &whole) || !SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
        return false;
    }
    size = static_cast<std::uint64_t>(whole.QuadPart);
    const std::uint64_t left = offset < size ? size - offset : 0;
    bytes.assign(static_cast<size_t>(left < count ? left : count), '\0');
    DWORD got = 0;
    return bytes.empty() ||
           (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
            got == bytes.size());
}

}  // namespace

Win32SystemOperations::Win32SystemOperations() = default;

Win32SystemOperations::~Win32SystemOperations() {
    m_side.reset();
    UnlockSaving();
}

// Handing a task to the other thread costs about what flushing and checking
// a small copy does (0.1-0.2 ms under Wine, where waking a thread is a round
// trip to its server): smaller work runs at once.
constexpr std::uint64_t kBesideFrom = 1 << 20;

void Win32SystemOperations::RunBeside(SideTask& task, std::uint64_t bytes) {
    if (bytes < kBesideFrom) {
        task.Run();
        return;
    }
    if (!m_side) {
        m_side = std::make_unique<Win32SideThread>();
    }
    if (!m_side->Start(task)) {
        task.Run();
    }
}

void Win32SystemOperations::WaitBeside() {
    if (!m_side) {
        return;
    }
    if (!Watched()) {
        m_side->WaitIdle(INFINITE);
        return;
    }
    while (!m_side->WaitIdle(20)) {
        WorkDone(0);
    }
}

bool Win32SystemOperations::LockSaving(const std::u16string& programDirectory) {
    if (m_savingLock != nullptr) {
        return false;
    }
    // One mutex a program folder, named after the folder as the file system
    // compares names. Windows abandons it for a process that ends, so a
    // crash never keeps it.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t unit : UpperCase(programDirectory)) {
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    std::wstring name = L"Local\\Tonvaro-zapis-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += L"0123456789abcdef"[(hash >> shift) & 15];
    }
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return false;
    }
    const DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    m_savingLock = mutex;
    if (!LockSavingFile(programDirectory)) {
        UnlockSaving();
        return false;
    }
    return true;
}

// The mutex is seen only by this session of this machine; a file in the
// folder itself is seen by every session and by every machine that uses the
// folder (a network share, a stick moved around). It is kept open without
// sharing and removed when closed, also when the process ends.
// Invariant: only a plain empty file of ours is ever opened under its name,
// never through a link, so closing it deletes nothing else.
bool Win32SystemOperations::LockSavingFile(const std::u16string& programDirectory) {
    std::u16string path = programDirectory;
    if (!path.empty() && path.back() != u'\\') {
        path += u'\\';
    }
    path += kSavingLockFileName;
    switch (KindOf(path)) {
        case PathKind::None:
            break;
        case PathKind::File: {
            // Held by a window saving now (it cannot be read then), or left
            // by a machine that stopped while saving: ours only when empty.
            std::string bytes;
            if (ReadInputFile(path, 1, bytes) != FileRead::Read || !bytes.empty()) {
                return false;
            }
            break;
        }
        case PathKind::Folder:
        case PathKind::Link:
            return false;
    }
    const HANDLE file = CreateFileW(
        Wide(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Held by another window; any other failure means nothing can be
        // written in the folder, which the save itself then reports.
        return GetLastError() != ERROR_SHARING_VIOLATION;
    }
    m_savingLockFile = file;
    return true;
}

void Win32SystemOperations::UnlockSaving() {
    if (m_savingLockFile != nullptr) {
        CloseHandle(m_savingLockFile);
        m_savingLockFile = nullptr;
    }
    if (m_savingLock != nullptr) {
        ReleaseMutex(m_savingLock);
        CloseHandle(m_savingLock);
        m_savingLock = nullptr;
    }
}

std::u16string Win32SystemOperations::ProgramPath() {
    return ReadGrowing([](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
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
    if (text.empty()) {
        return text;
    }
    std::u16string upper(text.size(), u'\0');
    const int length = static_cast<int>(text.size());
    const int mapped = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, Wide(text), length,
                                    reinterpret_cast<wchar_t*>(upper.data()), length);
    return mapped == length ? upper : text;
}

PathKind Win32SystemOperations::KindOf(const std::u16string& path) {
    // The entry's attributes as its folder lists them, which is where Wine
    // shows a link made on the host; and the entry itself, a link included,
    // examined by a handle opened on it without following it. A reparse
    // point seen by either is a link. Where the listing says nothing is
    // there, nothing is opened: under Wine an open and a close are round
    // trips to its server.
    const DWORD listed = GetFileAttributesW(Wide(path));
    if (NothingListed(listed)) {
        return PathKind::None;
    }
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    const HANDLE entry = CreateFileW(
        Wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry != INVALID_HANDLE_VALUE) {
        attributes = HandleAttributes(entry);
        CloseHandle(entry);
    }
    if (attributes == INVALID_FILE_ATTRIBUTES && listed == INVALID_FILE_ATTRIBUTES) {
        return PathKind::None;
    }
    const DWORD seen = (attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes) |
                       (listed == INVALID_FILE_ATTRIBUTES ? 0 : listed);
    if (seen & FILE_ATTRIBUTE_REPARSE_POINT) {
        return PathKind::Link;
    }
    return (seen & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

bool Win32SystemOperations::MakeFolder(const std::u16string& path) {
    return CreateDirectoryW(Wide(path), nullptr) != FALSE;
}

bool Win32SystemOperations::RemoveFolder(const std::u16string& path) {
    // Removing a link would remove the link, not what it points to; a link is
    // still never ours to remove.
    return KindOf(path) == PathKind::Folder && RemoveDirectoryW(Wide(path)) != FALSE;
}

bool Win32SystemOperations::FolderEntries(const std::u16string& path,
                                          std::vector<FolderEntry>& entries) {
    // A link is never listed: listing it would list what it points to.
    if (KindOf(path) != PathKind::Folder) {
        return false;
    }
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW(Wide(path + u"\\*"), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name == u"." || name == u"..") {
            continue;
        }
        PathKind kind = PathKind::File;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            kind = PathKind::Link;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            kind = PathKind::Folder;
        }
        entries.push_back({name, kind});
    } while (FindNextFileW(search, &found));
    const bool listed = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return listed;
}

bool Win32SystemOperations::RenameNoReplace(const std::u16string& from, const std::u16string& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes it fail, and
    // without MOVEFILE_COPY_ALLOWED it never turns into a copy.
    return MoveFileExW(Wide(from), Wide(to), 0) != FALSE;
}

bool Win32SystemOperations::StartProgram(const std::u16string& program,
                                         const std::u16string& commandLine) {
    // CreateProcessW may write into the command line it is given.
    std::wstring writable(commandLine.begin(), commandLine.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(reinterpret_cast<LPCWSTR>(program.c_str()), writable.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool Win32SystemOperations::SendToRecycleBin(const std::vector<std::u16string>& paths) {
    using FileOperation = int(WINAPI*)(SHFILEOPSTRUCTW*);
    static const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    const auto operate = shell == nullptr
                             ? nullptr
                             : reinterpret_cast<FileOperation>(reinterpret_cast<void (*)()>(
                                   GetProcAddress(shell, "SHFileOperationW")));
    if (operate == nullptr || paths.empty()) {
        return paths.empty();
    }
    // A list of full paths, each ended by a zero, the list by one more.
    std::u16string list;
    for (const std::u16string& path : paths) {
        list += path;
        list += u'\0';
    }
    list += u'\0';
    SHFILEOPSTRUCTW operation = {};
    // A question the shell still asks belongs to the window that started the
    // work, which stays disabled while it shows.
    operation.hwnd = GetActiveWindow();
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
    for (const std::u16string& path : paths) {
        if (KindOf(path) != PathKind::None) {
            return false;
        }
    }
    return true;
}

namespace {

// A flush handed to the side thread while the window's thread answers.
class FlushTask : public SideTask {
public:
    explicit FlushTask(HANDLE file) : m_file(file) {}
    void Run() override { m_flushed = FlushFileBuffers(m_file) != FALSE; }
    bool Flushed() const { return m_flushed; }

private:
    HANDLE m_file;
    bool m_flushed = false;
};

struct CopyProgress {
    SystemOperations& system;
    LARGE_INTEGER reported;
};

DWORD CALLBACK ReportCopy(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER,
                          DWORD, DWORD, HANDLE, HANDLE, LPVOID data) {
    auto& copy = *static_cast<CopyProgress*>(data);
    copy.system.WorkDone(static_cast<std::uint64_t>(transferred.QuadPart - copy.reported.QuadPart));
    copy.reported = transferred;
    return copy.system.WorkStopped() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

}  // namespace

// Writing a large file through to a slow disk can take seconds: while long
// work is watched, the flush runs on the side thread (the one that checks
// copies; no thread is started for it) and this one goes on answering its
// messages (through the watcher) until it is done. The flush is never
// stopped halfway; a stop asked meanwhile is seen after it.
bool Win32SystemOperations::FlushAnswering(void* file) {
    // Only the window's thread answers its messages: a flush beside it just
    // waits.
    if ((m_side && m_side->IsCurrent()) || !Watched()) {
        return FlushFileBuffers(file) != FALSE;
    }
    if (!m_side) {
        m_side = std::make_unique<Win32SideThread>();
    }
    FlushTask flush(file);
    if (!m_side->Start(flush)) {
        return FlushFileBuffers(file) != FALSE;
    }
    // The side thread runs its tasks in order: once it is idle, the tasks
    // given before the flush and the flush itself have run.
    while (!m_side->WaitIdle(20)) {
        WorkDone(0);
    }
    return flush.Flushed();
}

CopyResult Win32SystemOperations::CopySoundFile(const std::u16string& from,
                                                const std::u16string& to) {
    // Never replace a file: the copy itself refuses an existing destination,
    // so that nothing between a check and the copy can make it replace one.
    // What stood there before is never removed below, even when the copy
    // fails for its source before it looks at the destination.
    const bool stoodThere = Occupied(to);
    // The copy reports its bytes as it goes, and stops when the user asks.
    CopyProgress progress{*this, {}};
    if (CopyFileExW(Wide(from), Wide(to), ReportCopy, &progress, nullptr,
                    COPY_FILE_FAIL_IF_EXISTS)) {
        // The copy takes the source's attributes: a sound from a CD would be
        // read-only in the set, and could not be cleaned up after a failure.
        const DWORD attributes = GetFileAttributesW(Wide(to));
        const DWORD kept = kNotPlain & (attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes);
        const bool plain = attributes != INVALID_FILE_ATTRIBUTES &&
                           (kept == 0 || SetFileAttributesW(Wide(to), attributes & ~kNotPlain));
        // What the routine did not report yet (Wine calls it not at all) is
        // reported now; a stop asked meanwhile undoes the copy.
        WIN32_FILE_ATTRIBUTE_DATA copied = {};
        if (plain && GetFileAttributesExW(Wide(to), GetFileExInfoStandard, &copied)) {
            const std::uint64_t size =
                (static_cast<std::uint64_t>(copied.nFileSizeHigh) << 32) | copied.nFileSizeLow;
            const auto reported = static_cast<std::uint64_t>(progress.reported.QuadPart);
            WorkDone(size > reported ? size - reported : 0);
        }
        if (plain && !WorkStopped()) {
            return CopyResult::Copied;
        }
        RemoveFile(to);
        return CopyResult::Failed;
    }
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
    return ok && written == bytes.size();
}

bool Win32SystemOperations::CloseOutputFile(FileHandle file) {
    return CloseHandle(AsHandle(file));
}

bool Win32SystemOperations::FlushFile(const std::u16string& path) {
    const HANDLE file = OpenOwnPlainFile(path, GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool flushed = FlushAnswering(file);
    CloseHandle(file);
    return flushed;
}

FileRead Win32SystemOperations::FlushAndReadStart(const std::u16string& path, std::size_t count,
                                                  std::string& bytes, std::uint64_t& size) {
    bytes.clear();
    // One open for both: under Wine every open and close is a round trip to
    // its server, which costs more than the read itself.
    const HANDLE file = OpenOwnPlainFile(path, GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return FileRead::Failed;
    }
    const bool read = FlushAnswering(file) && ReadOpenFile(file, 0, count, bytes, size);
    CloseHandle(file);
    return read ? FileRead::Read : FileRead::Failed;
}

bool Win32SystemOperations::RemoveFile(const std::u16string& path) {
    // Only a plain file is removed: never a link, never what one points to.
    if (KindOf(path) != PathKind::File) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(Wide(path), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    return DeleteFileW(Wide(path)) != FALSE;
}

FileRead Win32SystemOperations::ReadInputFile(const std::u16string& path, std::uint64_t limit,
                                              std::string& bytes) {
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
        result = FileRead::TooLarge;
    } else {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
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
    const HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FileRead::Failed;
    }
    const bool read = ReadOpenFile(file, offset, count, bytes, size);
    CloseHandle(file);
    return read ? FileRead::Read : FileRead::Failed;
}

bool Win32SystemOperations::WriteBytesAt(FileHandle file, std::uint64_t offset,
                                         std::string_view bytes) {
    // Writes of at most 1 MB at a time, each at its own offset.
    constexpr std::size_t kMaxWrite = 1 << 20;
    while (!bytes.empty()) {
        const std::size_t size = bytes.size() < kMaxWrite ? bytes.size() : kMaxWrite;
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        if (!::WriteFile(AsHandle(file), bytes.data(), static_cast<DWORD>(size), &written, &at) ||
            written != size) {
            return false;
        }
        offset += size;
        bytes.remove_prefix(size);
    }
    return true;
}

bool Win32SystemOperations::MoveOverFile(const std::u16string& from, const std::u16string& to) {
    // MoveFileExW replaces a link itself rather than what it points at; a
    // link or folder there is refused all the same, so that nothing the user
    // did not pick as a plain file is replaced.
    const PathKind target = KindOf(to);
    if (target != PathKind::None && target != PathKind::File) {
        return false;
    }
    return MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           FALSE;
}

std::optional<SystemOperations::FileHandle> Win32SystemOperations::OpenInputFile(
    const std::u16string& path) {
    // The file is examined on the very handle that reads it: a link is never
    // read through.
    const HANDLE file =
        CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    if (!IsPlainFile(HandleAttributes(file), GetFileAttributesW(Wide(path)))) {
        CloseHandle(file);
        return std::nullopt;
    }
    return reinterpret_cast<FileHandle>(file);
}

bool Win32SystemOperations::ReadInput(FileHandle file, char* buffer, std::size_t count,
                                      std::size_t& got) {
    constexpr std::size_t kMaxRead = 1 << 30;
    DWORD read = 0;
    const bool ok =
        ::ReadFile(AsHandle(file), buffer, static_cast<DWORD>(count < kMaxRead ? count : kMaxRead),
                   &read, nullptr) != FALSE;
    got = ok ? read : 0;
    return ok;
}

bool Win32SystemOperations::ReadInputAt(FileHandle file, std::uint64_t offset, char* buffer,
                                        std::size_t count) {
    constexpr std::size_t kMaxRead = 1 << 30;
    while (count > 0) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(count < kMaxRead ? count : kMaxRead);
        if (!::ReadFile(AsHandle(file), buffer, wanted, &read, &at) || read == 0) {
            return false;
        }
        buffer += read;
        count -= read;
        offset += read;
    }
    return true;
}

bool Win32SystemOperations::InputFileSize(FileHandle file, std::uint64_t& size) {
    LARGE_INTEGER whole = {};
    if (!GetFileSizeEx(AsHandle(file), &whole)) {
        return false;
    }
    size = static_cast<std::uint64_t>(whole.QuadPart);
    return true;
}

bool Win32SystemOperations::InputFileModified(FileHandle file, DosTime& modified) {
    FILETIME written = {};
    FILETIME local = {};
    WORD date = 0;
    WORD time = 0;
    if (!GetFileTime(AsHandle(file), nullptr, nullptr, &written) ||
        !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time)) {
        return false;
    }
    modified.date = date;
    modified.time = time;
    return true;
}

bool Win32SystemOperations::SetOutputFileModified(FileHandle file, const ModifiedTime& modified) {
    FILETIME written = {};
    if (modified.universal) {
        // FILETIME counts 100 ns from 1601-01-01, UTC; a signed 32-bit
        // time from 1970 lies well inside it.
        constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
        const auto ticks =
            static_cast<std::uint64_t>((modified.unixSeconds + kSecondsFrom1601To1970) * 10000000);
        written.dwLowDateTime = static_cast<DWORD>(ticks);
        written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    } else {
        // The way back of InputFileModified: a pack made here and installed
        // here gives the same time.
        FILETIME local = {};
        if (!DosDateTimeToFileTime(modified.local.date, modified.local.time, &local) ||
            !LocalFileTimeToFileTime(&local, &written)) {
            return false;
        }
    }
    return SetFileTime(AsHandle(file), nullptr, nullptr, &written);
}

void Win32SystemOperations::CloseInputFile(FileHandle file) {
    CloseHandle(AsHandle(file));
}
