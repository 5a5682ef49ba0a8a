/*
 * Does file, folder, locking and process work through Win32 calls and reports failure in the
 * return values. Removing, listing and moving over a path first ask KindOf, so a link there is
 * refused. One side thread serves both RunBeside and the flushes of watched work, which fall back
 * to the calling thread when it cannot take a task. LockSaving and UnlockSaving enclose a save.
 */
#pragma once

#include <memory>

#include "system/SideTask.h"
#include "system/SystemOperations.h"

class Win32SideThread;

// The operating-system side of set generation, on the Win32 API.
// The file beside the program that one saving window keeps open without
// sharing while it saves or recovers sets there.
inline constexpr char16_t kSavingLockFileName[] = u"tonvaro.blokada";

class Win32SystemOperations : public SystemOperations {
public:
    Win32SystemOperations();
    // Defined in the .cpp, where Win32SideThread is complete, as the unique_ptr needs to delete
    // it.
    ~Win32SystemOperations() override;
    // Work of 1048575 bytes runs before this returns, 1048576 goes to the side thread; the task
    // must then live until WaitBeside returns.
    void RunBeside(SideTask& task, std::uint64_t bytes) override;
    void WaitBeside() override;
    // The owning thread could take the mutex twice, so a set m_savingLock is what refuses a second
    // call.
    bool LockSaving(const std::u16string& programDirectory) override;
    void UnlockSaving() override;
    std::u16string ProgramPath() override;
    bool IsLetterOrDigit(char16_t unit) override;
    std::u16string UpperCase(const std::u16string& text) override;
    PathKind KindOf(const std::u16string& path) override;
    bool MakeFolder(const std::u16string& path) override;
    bool RemoveFolder(const std::u16string& path) override;
    // Appends to entries without clearing them; after a failure part of the list may be there.
    bool FolderEntries(const std::u16string& path, std::vector<FolderEntry>& entries) override;
    bool RenameNoReplace(const std::u16string& from, const std::u16string& to) override;
    bool SendToRecycleBin(const std::vector<std::u16string>& paths) override;
    bool StartProgram(const std::u16string& program, const std::u16string& commandLine) override;
    CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) override;
    std::optional<FileHandle> CreateOutputFile(const std::u16string& path) override;
    bool WriteBytes(FileHandle file, std::string_view bytes) override;
    bool CloseOutputFile(FileHandle file) override;
    bool FlushFile(const std::u16string& path) override;
    FileRead FlushAndReadStart(const std::u16string& path, std::size_t count, std::string& bytes,
                               std::uint64_t& size) override;
    bool RemoveFile(const std::u16string& path) override;
    FileRead ReadInputFile(const std::u16string& path, std::uint64_t limit,
                           std::string& bytes) override;
    // With 100 bytes in the file, offset 90 and count 20 give 10 bytes; an offset past the end
    // gives none and still counts as read.
    FileRead ReadFilePart(const std::u16string& path, std::uint64_t offset, std::size_t count,
                          std::string& bytes, std::uint64_t& size) override;
    bool WriteBytesAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override;
    bool MoveOverFile(const std::u16string& from, const std::u16string& to) override;
    std::optional<FileHandle> OpenInputFile(const std::u16string& path) override;
    // True with got at 0 means the end of the file; one call reads at most 1 GiB.
    bool ReadInput(FileHandle file, char* buffer, std::size_t count, std::size_t& got) override;
    // Loops until count bytes are in, so reaching the end sooner is a failure.
    bool ReadInputAt(FileHandle file, std::uint64_t offset, char* buffer,
                     std::size_t count) override;
    bool InputFileSize(FileHandle file, std::uint64_t& size) override;
    bool InputFileModified(FileHandle file, DosTime& modified) override;
    bool SetOutputFileModified(FileHandle file, const ModifiedTime& modified) override;
    void CloseInputFile(FileHandle file) override;

private:
    bool FlushAnswering(void* file);  // a HANDLE
    bool LockSavingFile(const std::u16string& programDirectory);
    // Windows lets only the thread that took a mutex release it, so UnlockSaving belongs on the
    // thread that called LockSaving.
    void* m_savingLock = nullptr;             // a mutex held while set, or null
    void* m_savingLockFile = nullptr;         // the lock file's HANDLE while held, or null
    std::unique_ptr<Win32SideThread> m_side;  // made when first needed
};
