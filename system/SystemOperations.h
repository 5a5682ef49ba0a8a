#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/DosTime.h"
#include "system/SideTask.h"
#include "system/WorkObserver.h"

enum class CopyResult { Copied, DestinationExists, Failed };
// Link is a reparse point of any kind (a junction, a symbolic link, a mount
// point), file or folder: it is never looked through.
enum class PathKind { None, File, Folder, Link };
enum class FileRead { Read, TooLarge, Failed };

// One entry of a folder, examined without following it.
struct FolderEntry {
    std::u16string name;
    PathKind kind;
};

// What set generation needs from the operating system. Paths use the
// backslash as separator.
class SystemOperations {
public:
    using FileHandle = std::intptr_t;

    virtual ~SystemOperations() = default;

    // Long work reports to the observer set here (none: nothing is shown and
    // nothing stops); a decorator passes it on to what it decorates.
    virtual void ObserveWork(WorkObserver* observer) { m_work = observer; }
    void BeginWork(WorkKind kind, const std::u16string& setName, std::uint64_t total) {
        if (m_work) {
            m_work->Begin(kind, setName, total);
        }
    }
    void WorkOnFile(const std::u16string& path) {
        if (m_work) {
            m_work->File(path);
        }
    }
    void WorkDone(std::uint64_t bytes) {
        if (m_work) {
            m_work->Done(bytes);
        }
    }
    bool WorkStopped() { return m_work && m_work->Stopped(); }
    void EndWork() {
        if (m_work) {
            m_work->End();
        }
    }
    bool Watched() const { return m_work != nullptr; }

    // Runs the task on a thread beside the caller's where the system has
    // one and handing it over pays for a task on that many bytes, tasks in
    // the order given; else at once. A task given must live, untouched by
    // the caller, until WaitBeside has returned.
    virtual void RunBeside(SideTask& task, std::uint64_t /*bytes*/) { task.Run(); }
    // Returns once every task given to RunBeside has run (answering the
    // window's messages meanwhile, while work is watched).
    virtual void WaitBeside() {}

    // Takes the lock that lets one window at a time (of any process) save or
    // recover sets in a program folder; false, taking nothing, while another
    // holds it. Released by UnlockSaving.
    virtual bool LockSaving(const std::u16string& programDirectory) = 0;
    virtual void UnlockSaving() = 0;
    // Full path of the running executable, however long.
    virtual std::u16string ProgramPath() = 0;
    // Whether the system counts a code unit of U+0100..U+FFFE as an upper-case
    // or lower-case letter, as alphabetic or as a digit.
    virtual bool IsLetterOrDigit(char16_t unit) = 0;
    // The text with every character upper-cased as the file system does when
    // it compares names without regard to case.
    virtual std::u16string UpperCase(const std::u16string& text) = 0;
    // Whether a file, a folder or a link stands at that path, examined without
    // following a link.
    virtual PathKind KindOf(const std::u16string& path) = 0;
    // Fails when the folder exists already or cannot be made.
    virtual bool MakeFolder(const std::u16string& path) = 0;
    // Removes a folder that is empty; false when it is still there.
    virtual bool RemoveFolder(const std::u16string& path) = 0;
    // The entries of a folder that is itself no link; false when it cannot be
    // listed.
    virtual bool FolderEntries(const std::u16string& path, std::vector<FolderEntry>& entries) = 0;
    // Gives a file or folder a new name on the same volume; fails, changing
    // nothing, when the new name exists already.
    virtual bool RenameNoReplace(const std::u16string& from, const std::u16string& to) = 0;
    // Moves files and folders to the Recycle Bin, silently (a question the
    // system still asks is owned by the program's active window); false when
    // any of them is still where it was.
    virtual bool SendToRecycleBin(const std::vector<std::u16string>& paths) = 0;
    // Starts the program at its full path with the whole command line given
    // (the program's own quoted path first), without waiting for it; false
    // when it could not be started.
    virtual bool StartProgram(const std::u16string& program, const std::u16string& commandLine) = 0;
    // Copies to a destination that must not exist yet; an existing one is
    // never replaced. A partial copy this call created is removed again. The
    // copy is a plain file: never read-only, hidden or system.
    virtual CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) = 0;
    // A new file, opened for writing without sharing; nullopt when it cannot be
    // created or a file of that name exists already.
    virtual std::optional<FileHandle> CreateOutputFile(const std::u16string& path) = 0;
    // True only when every byte was written.
    virtual bool WriteBytes(FileHandle file, std::string_view bytes) = 0;
    virtual bool CloseOutputFile(FileHandle file) = 0;
    // Gives a file from CreateOutputFile, once all of it is written, the
    // time it was last written; false when the system refused it.
    virtual bool SetOutputFileModified(FileHandle file, const ModifiedTime& modified) = 0;
    // The whole content of a file no larger than limit bytes; a larger one is
    // not read at all.
    virtual FileRead ReadInputFile(const std::u16string& path, std::uint64_t limit,
                                   std::string& bytes) = 0;
    // Up to count bytes of a file from offset (fewer at its end), and the
    // whole file's size.
    virtual FileRead ReadFilePart(const std::u16string& path, std::uint64_t offset,
                                  std::size_t count, std::string& bytes, std::uint64_t& size) = 0;
    // Writes what the system holds of a closed file to the disk; false when
    // that failed or the path is no plain file.
    virtual bool FlushFile(const std::u16string& path) = 0;
    // FlushFile, and on the same open file up to count of its first bytes and
    // its size: what is read is what was flushed, and nobody writes to the
    // file in between. Failed when the flush or the read failed or the path
    // is no plain file.
    virtual FileRead FlushAndReadStart(const std::u16string& path, std::size_t count,
                                       std::string& bytes, std::uint64_t& size) = 0;
    // Deletes a file this program wrote, read-only or not, never through a
    // link; false when it is still there.
    virtual bool RemoveFile(const std::u16string& path) = 0;
    // Writes every byte at offset of a file from CreateOutputFile, wherever the
    // last write ended; false when not all of them were written.
    virtual bool WriteBytesAt(FileHandle file, std::uint64_t offset, std::string_view bytes) = 0;
    // Renames a closed file over to, replacing a plain file there, with the
    // move written through to the disk; false, changing nothing, when to is
    // a folder or a link or the move fails.
    virtual bool MoveOverFile(const std::u16string& from, const std::u16string& to) = 0;
    // Opens a plain file (never through a link) for reading, others may read
    // it but not write it meanwhile; nullopt when it cannot be opened.
    virtual std::optional<FileHandle> OpenInputFile(const std::u16string& path) = 0;
    // Up to count bytes from where the last read ended; got is 0 at the end.
    virtual bool ReadInput(FileHandle file, char* buffer, std::size_t count, std::size_t& got) = 0;
    // Exactly count bytes from offset of the open input file, whatever was
    // read before; false when fewer could be read.
    virtual bool ReadInputAt(FileHandle file, std::uint64_t offset, char* buffer,
                             std::size_t count) = 0;
    // The open input file's size in bytes.
    virtual bool InputFileSize(FileHandle file, std::uint64_t& size) = 0;
    // The open input file's last modification, as local MS-DOS date and time.
    virtual bool InputFileModified(FileHandle file, DosTime& modified) = 0;
    virtual void CloseInputFile(FileHandle file) = 0;

private:
    WorkObserver* m_work = nullptr;
};
