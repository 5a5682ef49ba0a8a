#pragma once

#include "system/SystemOperations.h"

// The operating-system side on Linux, for the native test build: the real file
// system (backslashes become slashes), the stand-in character classes.
class PosixSystemOperations : public SystemOperations {
public:
    ~PosixSystemOperations() override;
    // Within this process only: the tests that run two windows at once run
    // them on two threads.
    bool LockSaving(const std::u16string& programDirectory) override;
    void UnlockSaving() override;
    std::u16string ProgramPath() override { return u""; }
    bool IsLetterOrDigit(char16_t unit) override;
    std::u16string UpperCase(const std::u16string& text) override;
    PathKind KindOf(const std::u16string& path) override;
    bool MakeFolder(const std::u16string& path) override;
    bool RemoveFolder(const std::u16string& path) override;
    bool FolderEntries(const std::u16string& path, std::vector<FolderEntry>& entries) override;
    bool RenameNoReplace(const std::u16string& from, const std::u16string& to) override;
    // Linux has no Recycle Bin: the paths move into a "Kosz" folder beside
    // the first of them, which tests can look into.
    bool SendToRecycleBin(const std::vector<std::u16string>& paths) override;
    // No Windows program runs here.
    bool StartProgram(const std::u16string&, const std::u16string&) override { return false; }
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
    FileRead ReadFilePart(const std::u16string& path, std::uint64_t offset, std::size_t count,
                          std::string& bytes, std::uint64_t& size) override;
    bool WriteBytesAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override;
    bool MoveOverFile(const std::u16string& from, const std::u16string& to) override;
    std::optional<FileHandle> OpenInputFile(const std::u16string& path) override;
    bool ReadInput(FileHandle file, char* buffer, std::size_t count, std::size_t& got) override;
    bool ReadInputAt(FileHandle file, std::uint64_t offset, char* buffer,
                     std::size_t count) override;
    bool InputFileSize(FileHandle file, std::uint64_t& size) override;
    bool InputFileModified(FileHandle file, DosTime& modified) override;
    bool SetOutputFileModified(FileHandle file, const ModifiedTime& modified) override;
    void CloseInputFile(FileHandle file) override;

private:
    std::u16string m_locked;  // the folder whose lock this holds
};
