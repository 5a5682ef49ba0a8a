/*
 * Carries out the program's file operations with POSIX calls and std::filesystem, turning each
 * path with NativePath first. KindOf does not follow links, and several operations ask it first so
 * that they act on a plain file or a folder and refuse a link. File handles are plain descriptors:
 * CreateOutputFile and OpenInputFile hand them out, and the caller gives them back through
 * CloseOutputFile or CloseInputFile. The saving lock is a set of folder names shared by all
 * objects of the process, while each object remembers the one it holds.
 */
#include "tests/support/PosixSystemOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "tests/support/FakeCharacterClass.h"
#include "tests/support/TempFolder.h"

namespace {

// Guards g_locked, and is also held while an object's m_locked changes with it, so the two stay in
// step.
std::mutex g_locksGuard;
std::set<std::u16string> g_locked;

}  // namespace

// An object that goes away while holding the lock gives it up, or the folder would stay locked for
// the rest of the process.
PosixSystemOperations::~PosixSystemOperations() {
    UnlockSaving();
}

bool PosixSystemOperations::LockSaving(const std::u16string& programDirectory) {
    const std::lock_guard<std::mutex> guard(g_locksGuard);
    // Fails at once instead of waiting, both when another object holds this folder and when this
    // object already holds a lock, even on the same folder. The name is compared as text, so two
    // spellings of one folder are two locks.
    if (!m_locked.empty() || !g_locked.insert(programDirectory).second) {
        return false;
    }
    m_locked = programDirectory;
    return true;
}

void PosixSystemOperations::UnlockSaving() {
    const std::lock_guard<std::mutex> guard(g_locksGuard);
    // Without a lock held this does nothing, so the destructor may call it after an explicit
    // unlock.
    if (!m_locked.empty()) {
        g_locked.erase(m_locked);
        m_locked.clear();
    }
}

bool PosixSystemOperations::IsLetterOrDigit(char16_t unit) {
    return FakeIsLetterOrDigit(unit);
}

std::u16string PosixSystemOperations::UpperCase(const std::u16string& text) {
    std::u16string upper = text;
    for (char16_t& unit : upper) {
        unit = FakeUpper(unit);
    }
    return upper;
}

PathKind PosixSystemOperations::KindOf(const std::u16string& path) {
    struct stat info;
    // lstat looks at the link itself, so a link whose target is gone still counts as a link. Any
    // failure, not just an absent path, gives None.
    if (lstat(NativePath(path).c_str(), &info) != 0) {
        return PathKind::None;
    }
    if (S_ISLNK(info.st_mode)) {
        return PathKind::Link;
    }
    // Whatever is neither a link nor a folder counts as a file here, a pipe or a device too.
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::File;
}

bool PosixSystemOperations::MakeFolder(const std::u16string& path) {
    return mkdir(NativePath(path).c_str(), 0777) == 0;
}

bool PosixSystemOperations::RemoveFolder(const std::u16string& path) {
    // rmdir takes an empty folder only, so a folder with entries stays and the result is false.
    return KindOf(path) == PathKind::Folder && rmdir(NativePath(path).c_str()) == 0;
}

bool PosixSystemOperations::FolderEntries(const std::u16string& path,
                                          std::vector<FolderEntry>& entries) {
    if (KindOf(path) != PathKind::Folder) {
        return false;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(path), error)) {
        PathKind kind = PathKind::File;
        // Links are asked for first, because is_directory follows them and would report a link to
        // a folder as a folder.
        if (entry.is_symlink()) {
            kind = PathKind::Link;
        } else if (entry.is_directory()) {
            kind = PathKind::Folder;
        }
        // Entries are added to what the vector already holds, in whatever order the directory
        // gives them.
        entries.push_back({entry.path().filename().u16string(), kind});
    }
    return !error;
}

bool PosixSystemOperations::RenameNoReplace(const std::u16string& from, const std::u16string& to) {
    // Linux's rename replaces; only an absent target is taken, as Windows does.
    if (KindOf(to) != PathKind::None) {
        return false;
    }
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool PosixSystemOperations::SendToRecycleBin(const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) {
        const std::filesystem::path native(NativePath(path));
        // Worked out for each path from its own parent, so paths from different folders go to
        // different bins.
        const std::filesystem::path bin = native.parent_path() / "Kosz";
        std::error_code error;
        std::filesystem::create_directories(bin, error);
        // This call sets error anew, so the result rests on the move; a bin that could not be made
        // shows up here as a failed move. Paths moved before a failure stay moved.
        std::filesystem::rename(native, bin / native.filename(), error);
        if (error) {
            return false;
        }
    }
    return true;
}

CopyResult PosixSystemOperations::CopySoundFile(const std::u16string& from,
                                                const std::u16string& to) {
    std::error_code error;
    // Without options copy_file refuses an existing destination, and the file_exists error becomes
    // DestinationExists below.
    if (std::filesystem::copy_file(NativePath(from), NativePath(to), error)) {
        // A copy is a plain file, whatever the source's permissions.
        std::filesystem::permissions(NativePath(to), std::filesystem::perms(0644), error);
        // Reported whole, as the Windows copy reports its last part; a stop
        // asked for meanwhile fails the copy, which it then removes.
        WorkDone(std::filesystem::file_size(NativePath(to), error));
        // Asked after WorkDone, so that a stop arriving during that report still counts.
        if (!error && WorkStopped()) {
            std::filesystem::remove(NativePath(to), error);
            return CopyResult::Failed;
        }
        return error ? CopyResult::Failed : CopyResult::Copied;
    }
    return error == std::errc::file_exists ? CopyResult::DestinationExists : CopyResult::Failed;
}

std::optional<SystemOperations::FileHandle> PosixSystemOperations::CreateOutputFile(
    const std::u16string& path) {
    // O_EXCL makes the call fail if anything has this name already, a link included, so no
    // existing file is overwritten.
    const int file = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (file < 0) {
        return std::nullopt;
    }
    return file;
}

bool PosixSystemOperations::WriteBytes(FileHandle file, std::string_view bytes) {
    const ssize_t written = write(static_cast<int>(file), bytes.data(), bytes.size());
    // A write that took fewer bytes than given counts as a failure; the rest is not tried again.
    return written >= 0 && static_cast<size_t>(written) == bytes.size();
}

bool PosixSystemOperations::CloseOutputFile(FileHandle file) {
    return close(static_cast<int>(file)) == 0;
}

bool PosixSystemOperations::FlushFile(const std::u16string& path) {
    if (KindOf(path) != PathKind::File) {
        return false;
    }
    // The file is opened anew just for the flush: fsync writes out the file's data whichever
    // descriptor it was written through.
    const int file = open(NativePath(path).c_str(), O_WRONLY);
    if (file < 0) {
        return false;
    }
    const bool flushed = fsync(file) == 0;
    // close stands first in the condition so that the descriptor is released even when the flush
    // failed.
    return close(file) == 0 && flushed;
}

FileRead PosixSystemOperations::FlushAndReadStart(const std::u16string& path, std::size_t count,
                                                  std::string& bytes, std::uint64_t& size) {
    bytes.clear();
    // O_NOFOLLOW refuses a link at the path itself, in the same step as the opening, so no
    // separate KindOf check is needed.
    const int file = open(NativePath(path).c_str(), O_RDWR | O_NOFOLLOW);
    if (file < 0) {
        return FileRead::Failed;
    }
    struct stat info;
    FileRead result = FileRead::Failed;
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && fsync(file) == 0) {
        size = static_cast<std::uint64_t>(info.st_size);
        // At most the whole file is asked for: a count of 16 on a 10-byte file gives 10 bytes and
        // still Read. The contents mean something only when the result is Read.
        bytes.assign(static_cast<size_t>(size < count ? size : count), '\0');
        const ssize_t got = pread(file, bytes.data(), bytes.size(), 0);
        result = got >= 0 && static_cast<size_t>(got) == bytes.size() ? FileRead::Read
                                                                      : FileRead::Failed;
    }
    close(file);
    return result;
}

bool PosixSystemOperations::RemoveFile(const std::u16string& path) {
    // unlink would remove a link as readily as a file; the check leaves links alone.
    return KindOf(path) == PathKind::File && unlink(NativePath(path).c_str()) == 0;
}

FileRead PosixSystemOperations::ReadInputFile(const std::u16string& path, std::uint64_t limit,
                                              std::string& bytes) {
    // Opened without O_NOFOLLOW, so a link is read through to its target, unlike in OpenInputFile.
    const int file = open(NativePath(path).c_str(), O_RDONLY);
    if (file < 0) {
        return FileRead::Failed;
    }
    struct stat info;
    FileRead result = FileRead::Failed;
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        // Compared before the buffer is allocated, so a huge file costs no memory. A file of
        // exactly limit bytes is still read.
        if (static_cast<std::uint64_t>(info.st_size) > limit) {
            result = FileRead::TooLarge;
        } else {
            bytes.assign(static_cast<size_t>(info.st_size), '\0');
            result = read(file, bytes.data(), bytes.size()) == info.st_size ? FileRead::Read
                                                                            : FileRead::Failed;
        }
    }
    close(file);
    return result;
}

FileRead PosixSystemOperations::ReadFilePart(const std::u16string& path, std::uint64_t offset,
                                             std::size_t count, std::string& bytes,
                                             std::uint64_t& size) {
    bytes.clear();
    const int file = open(NativePath(path).c_str(), O_RDONLY);
    if (file < 0) {
        return FileRead::Failed;
    }
    struct stat info;
    FileRead result = FileRead::Failed;
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        size = static_cast<std::uint64_t>(info.st_size);
        // An offset at or past the end leaves 0 instead of wrapping round. For a 100-byte file,
        // offset 90 and count 20 give 10 bytes; offset 100 gives none, and the result is still
        // Read.
        const std::uint64_t left = offset < size ? size - offset : 0;
        bytes.assign(static_cast<size_t>(left < count ? left : count), '\0');
        const ssize_t got = pread(file, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        result = got >= 0 && static_cast<size_t>(got) == bytes.size() ? FileRead::Read
                                                                      : FileRead::Failed;
    }
    close(file);
    return result;
}

bool PosixSystemOperations::WriteBytesAt(FileHandle file, std::uint64_t offset,
                                         std::string_view bytes) {
    // pwrite does not move the file position, so a later WriteBytes goes on from where the last
    // one ended.
    const ssize_t written =
        pwrite(static_cast<int>(file), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    return written >= 0 && static_cast<size_t>(written) == bytes.size();
}

bool PosixSystemOperations::MoveOverFile(const std::u16string& from, const std::u16string& to) {
    const PathKind target = KindOf(to);
    // rename would replace a link as well; just a plain file or nothing may stand at the target.
    if (target != PathKind::None && target != PathKind::File) {
        return false;
    }
    if (std::rename(NativePath(from).c_str(), NativePath(to).c_str()) != 0) {
        return false;
    }
    // The rename reaches the disk with its folder.
    const int folder = open(NativePath(to).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    // The result tells of the rename alone, which has already happened by now.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

std::optional<SystemOperations::FileHandle> PosixSystemOperations::OpenInputFile(
    const std::u16string& path) {
    const int file = open(NativePath(path).c_str(), O_RDONLY | O_NOFOLLOW);
    if (file < 0) {
        return std::nullopt;
    }
    struct stat info;
    // Checked on the open descriptor, so the answer is about the very file that will be read. A
    // folder opens read-only without error and is turned away here.
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        return std::nullopt;
    }
    return file;
}

bool PosixSystemOperations::ReadInput(FileHandle file, char* buffer, std::size_t count,
                                      std::size_t& got) {
    const ssize_t read = ::read(static_cast<int>(file), buffer, count);
    // got may be less than count; true with got at 0 means the end of the file (or a count of 0).
    got = read > 0 ? static_cast<std::size_t>(read) : 0;
    return read >= 0;
}

bool PosixSystemOperations::ReadInputAt(FileHandle file, std::uint64_t offset, char* buffer,
                                        std::size_t count) {
    // pread may give fewer bytes than asked, so the loop goes on until all have come. An end of
    // file before that is a failure, with the buffer partly filled; a count of 0 succeeds without
    // reading.
    while (count > 0) {
        const ssize_t read =
            ::pread(static_cast<int>(file), buffer, count, static_cast<off_t>(offset));
        if (read <= 0) {
            return false;
        }
        buffer += read;
        count -= static_cast<std::size_t>(read);
        offset += static_cast<std::uint64_t>(read);
    }
    return true;
}

bool PosixSystemOperations::InputFileSize(FileHandle file, std::uint64_t& size) {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool PosixSystemOperations::InputFileModified(FileHandle file, DosTime& modified) {
    struct stat info;
    std::tm local = {};
    // The time is turned into local time, since DOS dates carry no time zone.
    if (fstat(static_cast<int>(file), &info) != 0 ||
        localtime_r(&info.st_mtime, &local) == nullptr) {
        return false;
    }
    // ZIP's dates run from 1980 to 2107.
    if (local.tm_year < 80) {
        modified = DosTime{};
        return true;
    }
    if (local.tm_year > 207) {
        // Clearing the rest first makes a later date end as midnight on 31 December 2107.
        local = std::tm{};
        local.tm_year = 207;
        local.tm_mon = 11;
        local.tm_mday = 31;
    }
    // Seven bits of years since 1980, four of month, five of day; tm_year counts from 1900 and
    // tm_mon from 0. 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639.
    modified.date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) |
                                               ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds are kept in steps of two, so 31 comes back as 30. 13:45:30 gives 13 << 11 | 45 << 5
    // | 15 = 28079.
    modified.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                               (local.tm_sec / 2));
    return true;
}

bool PosixSystemOperations::SetOutputFileModified(FileHandle file, const ModifiedTime& modified) {
    time_t seconds = static_cast<time_t>(modified.unixSeconds);
    // A universal time is used as it is; otherwise the packed local date and time are taken apart,
    // the reverse of InputFileModified.
    if (!modified.universal) {
        std::tm local = {};
        local.tm_year = 80 + (modified.local.date >> 9);
        local.tm_mon = ((modified.local.date >> 5) & 15) - 1;
        local.tm_mday = modified.local.date & 31;
        local.tm_hour = modified.local.time >> 11;
        local.tm_min = (modified.local.time >> 5) & 63;
        local.tm_sec = (modified.local.time & 31) * 2;
        // A negative value lets mktime work out whether summer time applied on that date.
        local.tm_isdst = -1;
        seconds = mktime(&local);
    }
    // The first entry is the access time, left as it is; the second is the modification time, in
    // whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    return futimens(static_cast<int>(file), times) == 0;
}

void PosixSystemOperations::CloseInputFile(FileHandle file) {
    close(static_cast<int>(file));
}
