#pragma once

#include <string>
#include <vector>

#include "generate/Operations.h"

#ifdef _WIN32
#include "generate/Win32SystemOperations.h"
using PlatformSystem = Win32SystemOperations;
#else
#include "tests/support/PosixSystemOperations.h"
using PlatformSystem = PosixSystemOperations;
#endif

// The real operating-system side of this platform, with the program placed
// where the test says. Under Wine this is the Win32 side itself.
class TestSystem : public PlatformSystem {
public:
    explicit TestSystem(std::u16string programPath) : m_programPath(std::move(programPath)) {}
    std::u16string ProgramPath() override { return m_programPath; }
    void SetProgramPath(std::u16string programPath) { m_programPath = std::move(programPath); }

private:
    std::u16string m_programPath;
};

// A decorator that makes chosen operations fail, for failures the real file
// system cannot produce on demand (a copy failing halfway, a full disk, a
// rename refused), and records every path handed to the system.
class FailingSystem : public SystemOperations {
public:
    explicit FailingSystem(SystemOperations& real) : m_real(real) {}

    std::vector<std::u16string> failingCopies;  // sources whose copy fails
    // Destinations the volume says exist already, as a volume does that folds
    // together names which differ to us.
    std::vector<std::u16string> takenDestinations;
    int failCopyAt = 0;  // the n-th copy (from 1) fails; 0 for none
    bool failMakeFolder = false;
    bool failCreate = false;  // the descriptor cannot be created
    bool failWrites = false;  // every write stores half its bytes
    bool failClose = false;
    int failRenameAt = 0;  // the n-th rename (from 1) fails; 0 for none
    bool failRecycle = false;
    int copies = 0;                          // copies attempted
    int renames = 0;                         // renames attempted
    std::vector<std::u16string> removed;     // files removed through RemoveFile
    std::vector<std::u16string> touched;     // every path handed to the system
    std::vector<std::u16string> wholeReads;  // files read whole

    // Every operation as the real system does it again.
    void Reset() {
        failingCopies.clear();
        takenDestinations.clear();
        failCopyAt = 0;
        failMakeFolder = failCreate = failWrites = failClose = failRecycle = false;
        failRenameAt = 0;
        copies = renames = 0;
    }

    std::u16string ProgramPath() override { return m_real.ProgramPath(); }
    bool IsLetterOrDigit(char16_t unit) override { return m_real.IsLetterOrDigit(unit); }
    std::u16string UpperCase(const std::u16string& text) override { return m_real.UpperCase(text); }
    PathKind KindOf(const std::u16string& path) override {
        touched.push_back(path);
        return m_real.KindOf(path);
    }
    bool MakeFolder(const std::u16string& path) override {
        touched.push_back(path);
        return !failMakeFolder && m_real.MakeFolder(path);
    }
    bool RemoveFolder(const std::u16string& path) override {
        touched.push_back(path);
        return m_real.RemoveFolder(path);
    }
    bool FolderFileNames(const std::u16string& path, std::vector<std::u16string>& names) override {
        touched.push_back(path);
        return m_real.FolderFileNames(path, names);
    }
    bool RenameNoReplace(const std::u16string& from, const std::u16string& to) override {
        touched.push_back(from);
        touched.push_back(to);
        if (++renames == failRenameAt) {
            return false;
        }
        return m_real.RenameNoReplace(from, to);
    }
    bool SendToRecycleBin(const std::vector<std::u16string>& paths) override {
        touched.insert(touched.end(), paths.begin(), paths.end());
        return !failRecycle && m_real.SendToRecycleBin(paths);
    }
    CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) override {
        touched.push_back(from);
        touched.push_back(to);
        if (++copies == failCopyAt) {
            return CopyResult::Failed;
        }
        for (const auto& taken : takenDestinations) {
            if (taken == to) {
                return CopyResult::DestinationExists;
            }
        }
        for (const auto& failing : failingCopies) {
            if (failing == from) {
                return CopyResult::Failed;
            }
        }
        return m_real.CopySoundFile(from, to);
    }
    std::optional<FileHandle> CreateOutputFile(const std::u16string& path) override {
        touched.push_back(path);
        if (failCreate) {
            return std::nullopt;
        }
        return m_real.CreateOutputFile(path);
    }
    bool WriteBytes(FileHandle file, std::string_view bytes) override {
        if (failWrites) {
            m_real.WriteBytes(file, bytes.substr(0, bytes.size() / 2));
            return false;
        }
        return m_real.WriteBytes(file, bytes);
    }
    bool CloseOutputFile(FileHandle file) override {
        const bool closed = m_real.CloseOutputFile(file);
        return closed && !failClose;
    }
    FileRead ReadInputFile(const std::u16string& path, std::uint64_t limit,
                           std::string& bytes) override {
        touched.push_back(path);
        wholeReads.push_back(path);
        return m_real.ReadInputFile(path, limit, bytes);
    }
    FileRead ReadFilePart(const std::u16string& path, std::uint64_t offset, std::size_t count,
                          std::string& bytes, std::uint64_t& size) override {
        touched.push_back(path);
        return m_real.ReadFilePart(path, offset, count, bytes, size);
    }
    bool RemoveFile(const std::u16string& path) override {
        touched.push_back(path);
        removed.push_back(path);
        return m_real.RemoveFile(path);
    }

private:
    SystemOperations& m_real;
};
