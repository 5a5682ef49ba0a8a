#pragma once

#include <algorithm>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "system/SideTask.h"
#include "system/SystemOperations.h"
#include "system/WorkObserver.h"

#ifdef _WIN32
#include "platform/Win32SystemOperations.h"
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

// Ends this process at once, as a crash or a power loss would: no cleanup,
// no destructors, nothing flushed that was not flushed already.
// Under Windows the process ends with kCrashExitCode.
[[noreturn]] void EndProcessNow();
constexpr int kCrashExitCode = 3;

// A decorator that makes chosen operations fail, for failures the real file
// system cannot produce on demand (a copy failing halfway, a full disk, a
// rename refused), and records every path handed to the system.
class FailingSystem : public SystemOperations {
public:
    explicit FailingSystem(SystemOperations& real) : m_real(real) {}

    void ObserveWork(WorkObserver* observer) override {
        SystemOperations::ObserveWork(observer);
        m_real.ObserveWork(observer);
        m_observer = observer;
    }

    // Copies made slow: each one reports its bytes in copySteps parts, a
    // pause of copyStepMs before each, then copies for real; duringWork runs
    // at each part and before each rename (0 ms: copies as they are).
    int copyStepMs = 0;
    int copySteps = 10;
    std::function<void()> duringWork;

    std::vector<std::u16string> failingCopies;  // sources whose copy fails
    // Destinations the volume says exist already, as a volume does that folds
    // together names which differ to us.
    std::vector<std::u16string> takenDestinations;
    int failCopyAt = 0;  // the n-th copy (from 1) fails; 0 for none
    bool failMakeFolder = false;
    bool failCreate = false;  // the descriptor cannot be created
    bool failWrites = false;  // every write stores half its bytes
    bool failClose = false;
    int failRenameAt = 0;          // the n-th rename (from 1) fails; 0 for none
    std::vector<int> failRenames;  // more renames that fail, by number (from 1)
    // The n-th write at an offset (from 1) stores half its bytes and fails;
    // 0 for none.
    int failWriteAt = 0;
    bool failMoveOver = false;  // moving a file over another fails
    bool failFlush = false;
    bool failRecycle = false;
    // Programs are not started: each start is recorded and fails, so that a
    // test sees what would run without a window of another program showing.
    bool failStart = false;
    // Work given to run beside waits until the caller waits for it, as on a
    // side thread slower than every copy.
    bool deferBeside = false;
    // A crash just before the n-th flush, rename or Recycle Bin call (from
    // 1): from there on nothing reaches the disk, as when the process ends
    // at that moment; with crashForReal it does end there. 0 for none.
    int crashAtStep = 0;
    bool crashForReal = false;
    bool crashed = false;
    int steps = 0;                           // flushes, renames and recycles attempted
    int copies = 0;                          // copies attempted
    int renames = 0;                         // renames attempted
    int writesAt = 0;                        // writes at an offset attempted
    std::vector<std::u16string> opened;      // files opened for reading in chunks
    std::vector<std::u16string> movedOver;   // targets of MoveOverFile
    std::vector<std::u16string> removed;     // files removed through RemoveFile
    std::vector<std::u16string> touched;     // every path handed to the system
    std::vector<std::u16string> wholeReads;  // files read whole
    std::vector<std::u16string> flushed;     // files flushed to disk
    std::vector<std::u16string> recycled;    // paths handed to the Recycle Bin
    std::vector<std::u16string> started;     // command lines of programs started
    // Called after each read of a file, a part or the whole, with its path:
    // the test may change the file there, as another program can between
    // two reads.
    std::function<void(const std::u16string&)> afterRead;

    // Every operation as the real system does it again.
    void Reset() {
        failingCopies.clear();
        takenDestinations.clear();
        failCopyAt = 0;
        failMakeFolder = failCreate = failWrites = failClose = failRecycle = false;
        failRenameAt = failWriteAt = writesAt = 0;
        failRenames.clear();
        failMoveOver = failFlush = false;
        crashAtStep = steps = 0;
        crashForReal = crashed = false;
        copies = renames = 0;
        afterRead = nullptr;
        copyStepMs = 0;
        duringWork = nullptr;
    }

    bool LockSaving(const std::u16string& programDirectory) override {
        return m_real.LockSaving(programDirectory);
    }
    void UnlockSaving() override { m_real.UnlockSaving(); }
    std::u16string ProgramPath() override { return m_real.ProgramPath(); }
    bool IsLetterOrDigit(char16_t unit) override { return m_real.IsLetterOrDigit(unit); }
    std::u16string UpperCase(const std::u16string& text) override { return m_real.UpperCase(text); }
    PathKind KindOf(const std::u16string& path) override {
        touched.push_back(path);
        return m_real.KindOf(path);
    }
    bool MakeFolder(const std::u16string& path) override {
        touched.push_back(path);
        return !crashed && !failMakeFolder && m_real.MakeFolder(path);
    }
    bool RemoveFolder(const std::u16string& path) override {
        touched.push_back(path);
        return !crashed && m_real.RemoveFolder(path);
    }
    bool FolderEntries(const std::u16string& path, std::vector<FolderEntry>& entries) override {
        touched.push_back(path);
        return m_real.FolderEntries(path, entries);
    }
    bool RenameNoReplace(const std::u16string& from, const std::u16string& to) override {
        if (duringWork) {
            duringWork();
        }
        touched.push_back(from);
        touched.push_back(to);
        if (!Step() || ++renames == failRenameAt ||
            std::find(failRenames.begin(), failRenames.end(), renames) != failRenames.end()) {
            return false;
        }
        return m_real.RenameNoReplace(from, to);
    }
    bool SendToRecycleBin(const std::vector<std::u16string>& paths) override {
        touched.insert(touched.end(), paths.begin(), paths.end());
        recycled.insert(recycled.end(), paths.begin(), paths.end());
        return Step() && !failRecycle && m_real.SendToRecycleBin(paths);
    }
    bool StartProgram(const std::u16string& program, const std::u16string& commandLine) override {
        touched.push_back(program);
        started.push_back(commandLine);
        return !failStart && m_real.StartProgram(program, commandLine);
    }
    CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) override {
        if (copyStepMs > 0) {
            return SlowCopy(from, to);
        }
        touched.push_back(from);
        touched.push_back(to);
        if (crashed || ++copies == failCopyAt) {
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
        if (crashed || failCreate) {
            return std::nullopt;
        }
        return m_real.CreateOutputFile(path);
    }
    bool WriteBytes(FileHandle file, std::string_view bytes) override {
        if (crashed) {
            return false;
        }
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
        const FileRead read = m_real.ReadInputFile(path, limit, bytes);
        if (afterRead) {
            afterRead(path);
        }
        return read;
    }
    FileRead ReadFilePart(const std::u16string& path, std::uint64_t offset, std::size_t count,
                          std::string& bytes, std::uint64_t& size) override {
        touched.push_back(path);
        const FileRead read = m_real.ReadFilePart(path, offset, count, bytes, size);
        if (afterRead) {
            afterRead(path);
        }
        return read;
    }
    bool FlushFile(const std::u16string& path) override {
        touched.push_back(path);
        flushed.push_back(path);
        return Step() && !failFlush && m_real.FlushFile(path);
    }
    FileRead FlushAndReadStart(const std::u16string& path, std::size_t count, std::string& bytes,
                               std::uint64_t& size) override {
        touched.push_back(path);
        flushed.push_back(path);
        if (!Step()) {
            return FileRead::Failed;
        }
        const FileRead read = m_real.FlushAndReadStart(path, count, bytes, size);
        if (afterRead) {
            afterRead(path);
        }
        return read;
    }
    bool RemoveFile(const std::u16string& path) override {
        touched.push_back(path);
        removed.push_back(path);
        return !crashed && m_real.RemoveFile(path);
    }
    bool WriteBytesAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override {
        if (crashed) {
            return false;
        }
        if (++writesAt == failWriteAt || failWrites) {
            m_real.WriteBytesAt(file, offset, bytes.substr(0, bytes.size() / 2));
            return false;
        }
        return m_real.WriteBytesAt(file, offset, bytes);
    }
    bool MoveOverFile(const std::u16string& from, const std::u16string& to) override {
        touched.push_back(from);
        touched.push_back(to);
        movedOver.push_back(to);
        return Step() && !failMoveOver && m_real.MoveOverFile(from, to);
    }
    std::optional<FileHandle> OpenInputFile(const std::u16string& path) override {
        touched.push_back(path);
        opened.push_back(path);
        return m_real.OpenInputFile(path);
    }
    bool ReadInput(FileHandle file, char* buffer, std::size_t count, std::size_t& got) override {
        return m_real.ReadInput(file, buffer, count, got);
    }
    bool ReadInputAt(FileHandle file, std::uint64_t offset, char* buffer,
                     std::size_t count) override {
        return m_real.ReadInputAt(file, offset, buffer, count);
    }
    bool InputFileSize(FileHandle file, std::uint64_t& size) override {
        return m_real.InputFileSize(file, size);
    }
    void RunBeside(SideTask& task, std::uint64_t bytes) override {
        if (deferBeside) {
            m_deferred.push_back(&task);
        } else {
            SystemOperations::RunBeside(task, bytes);
        }
    }
    void WaitBeside() override {
        for (SideTask* task : m_deferred) {
            task->Run();
        }
        m_deferred.clear();
    }

    bool InputFileModified(FileHandle file, DosTime& modified) override {
        return m_real.InputFileModified(file, modified);
    }
    bool SetOutputFileModified(FileHandle file, const ModifiedTime& modified) override {
        return m_real.SetOutputFileModified(file, modified);
    }
    void CloseInputFile(FileHandle file) override { m_real.CloseInputFile(file); }

private:
    std::vector<SideTask*> m_deferred;  // given to run beside, not run yet

    // Counts a step that a crash may come before; false once crashed.
    bool Step() {
        if (crashed) {
            return false;
        }
        if (++steps == crashAtStep) {
            if (crashForReal) {
                EndProcessNow();
            }
            crashed = true;
            return false;
        }
        return true;
    }

    CopyResult SlowCopy(const std::u16string& from, const std::u16string& to) {
        std::string head;
        std::uint64_t size = 0;
        m_real.ReadFilePart(from, 0, 0, head, size);
        std::uint64_t reported = 0;
        for (int step = 1; step <= copySteps; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(copyStepMs));
            if (duringWork) {
                duringWork();
            }
            const std::uint64_t part =
                size * static_cast<std::uint64_t>(step) / static_cast<std::uint64_t>(copySteps);
            WorkDone(part - reported);
            reported = part;
            if (WorkStopped()) {
                return CopyResult::Failed;
            }
        }
        // The real copy, its own reports left out: its bytes were told.
        m_real.ObserveWork(nullptr);
        const CopyResult copied = m_real.CopySoundFile(from, to);
        m_real.ObserveWork(m_observer);
        return copied;
    }

    SystemOperations& m_real;
    WorkObserver* m_observer = nullptr;
};
