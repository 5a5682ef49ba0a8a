/*
 * Runs the real file operations under a stopwatch and prints where the time went. Apart from
 * ProgramPath and RunBeside, each override passes through Timed, which forwards to the base class
 * and adds the elapsed seconds to one slot of spent. Create the object on the thread to be
 * measured, set programPath and the switches, run the work, then collect spent as one round for
 * PrintParts. Nothing here clears spent, so separate rounds need a new object or a zeroed array.
 */
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "bench/Stopwatch.h"
#include "platform/Win32SystemOperations.h"

// The real Win32 side, placed where the benchmark says the program is, with
// the time spent in each kind of operation added up. A call made inside
// another (the existence check inside a copy) counts for the outer one.
// With flushes off, FlushFile and FlushAndReadStart answer as the real ones
// would for a file that reached the disk, without asking the system to write
// it: only benchmarks use that, to show what the flushes cost. Only the
// calls of the thread that made it are timed: flushes and checks that run
// beside it cost the caller nothing but the wait at their end.
class TimedSystem : public Win32SystemOperations {
public:
    // These values index both spent and the table in Name, so a new part goes before kPartCount
    // and needs its name at the same position there.
    enum Part {
        Copy,
        Flush,
        Read,
        Examine,
        Write,
        Folders,
        Remove,
        Recycle,
        Lock,
        Wait,
        kPartCount
    };

private:
    // Runs call and returns its result, charging the time to part. The result is held in a
    // variable while the clock is read, so call must return a value; overrides of void operations
    // return a dummy true for this reason.
    template <typename Call>
    auto Timed(Part part, Call call) {
        // Nested calls and calls from other threads still do their work but leave the totals
        // alone. If a copy takes 5 ms and 1 ms of that is a nested KindOf, Copy gains 5 ms and
        // Examine nothing, so no time is counted twice.
        if (m_depth > 0 || GetCurrentThreadId() != m_thread) {
            return call();
        }
        // Raised before the call, so that virtual calls the base class makes back into this object
        // find a depth above zero; lowered again only once the time is added.
        ++m_depth;
        const double start = Now();
        auto result = call();
        spent[part] += Now() - start;
        --m_depth;
        return result;
    }

public:
    std::u16string programPath;
    // Changes only what is done, not where it is charged: time goes to Flush with either setting,
    // so runs with and without flushes compare in the same column.
    bool flush = true;
    // With TONVARO_BENCH_AT_ONCE set, the copies' flushes and checks run on
    // the caller's thread, one after each copy: that shows what running
    // them beside the copies buys.
    bool beside = std::getenv("TONVARO_BENCH_AT_ONCE") == nullptr;
    // Not timed itself. When the task runs at once on the measuring thread, the operations it
    // makes through this object are charged to their own parts, such as Flush, instead of showing
    // up as Wait.
    void RunBeside(SideTask& task, std::uint64_t bytes) override {
        if (beside) {
            Win32SystemOperations::RunBeside(task, bytes);
        } else {
            task.Run();
        }
    }
    void WaitBeside() override {
        Timed(Wait, [&] {
            Win32SystemOperations::WaitBeside();
            return true;
        });
    }
    // Taking and releasing the lock share one part, so Lock is the cost of the pair and not the
    // time the lock was held.
    bool LockSaving(const std::u16string& programDirectory) override {
        return Timed(Lock, [&] { return Win32SystemOperations::LockSaving(programDirectory); });
    }
    void UnlockSaving() override {
        Timed(Lock, [&] {
            Win32SystemOperations::UnlockSaving();
            return true;
        });
    }
    // Seconds per part, indexed by Part and added up over the life of the object.
    std::array<double, kPartCount> spent = {};

    // part must be from 0 to kPartCount - 1; it is not checked.
    static const char* Name(int part) {
        static const char* const names[kPartCount] = {"copy",  "flush",   "read",   "examine",
                                                      "write", "folders", "remove", "recycle",
                                                      "lock",  "wait"};
        return names[part];
    }

    std::u16string ProgramPath() override { return programPath; }
    PathKind KindOf(const std::u16string& path) override {
        // The qualified base call matters here and in the other overrides: an unqualified KindOf
        // would dispatch back to this override and never end.
        return Timed(Examine, [&] { return Win32SystemOperations::KindOf(path); });
    }
    bool MakeFolder(const std::u16string& path) override {
        return Timed(Folders, [&] { return Win32SystemOperations::MakeFolder(path); });
    }
    bool RemoveFolder(const std::u16string& path) override {
        return Timed(Folders, [&] { return Win32SystemOperations::RemoveFolder(path); });
    }
    bool FolderEntries(const std::u16string& path, std::vector<FolderEntry>& entries) override {
        return Timed(Folders, [&] { return Win32SystemOperations::FolderEntries(path, entries); });
    }
    // Renames count as Folders, like MoveOverFile below, even when the thing renamed is a file.
    bool RenameNoReplace(const std::u16string& from, const std::u16string& to) override {
        return Timed(Folders, [&] { return Win32SystemOperations::RenameNoReplace(from, to); });
    }
    bool SendToRecycleBin(const std::vector<std::u16string>& paths) override {
        return Timed(Recycle, [&] { return Win32SystemOperations::SendToRecycleBin(paths); });
    }
    CopyResult CopySoundFile(const std::u16string& from, const std::u16string& to) override {
        return Timed(Copy, [&] { return Win32SystemOperations::CopySoundFile(from, to); });
    }
    std::optional<FileHandle> CreateOutputFile(const std::u16string& path) override {
        return Timed(Write, [&] { return Win32SystemOperations::CreateOutputFile(path); });
    }
    bool WriteBytes(FileHandle file, std::string_view bytes) override {
        return Timed(Write, [&] { return Win32SystemOperations::WriteBytes(file, bytes); });
    }
    bool CloseOutputFile(FileHandle file) override {
        return Timed(Write, [&] { return Win32SystemOperations::CloseOutputFile(file); });
    }
    FileRead ReadInputFile(const std::u16string& path, std::uint64_t limit,
                           std::string& bytes) override {
        return Timed(Read,
                     [&] { return Win32SystemOperations::ReadInputFile(path, limit, bytes); });
    }
    FileRead ReadFilePart(const std::u16string& path, std::uint64_t offset, std::size_t count,
                          std::string& bytes, std::uint64_t& size) override {
        return Timed(Read, [&] {
            return Win32SystemOperations::ReadFilePart(path, offset, count, bytes, size);
        });
    }
    // Without flushing, the answer is true only if the path is an existing file, so a missing file
    // still fails.
    bool FlushFile(const std::u16string& path) override {
        return Timed(Flush, [&] {
            return flush ? Win32SystemOperations::FlushFile(path)
                         : Win32SystemOperations::KindOf(path) == PathKind::File;
        });
    }
    // Without flushing, the start of the file is still read and bytes and size are filled by
    // ReadFilePart from offset 0; that reading is charged to Flush, not Read.
    FileRead FlushAndReadStart(const std::u16string& path, std::size_t count, std::string& bytes,
                               std::uint64_t& size) override {
        return Timed(Flush, [&] {
            return flush ? Win32SystemOperations::FlushAndReadStart(path, count, bytes, size)
                         : Win32SystemOperations::ReadFilePart(path, 0, count, bytes, size);
        });
    }
    bool RemoveFile(const std::u16string& path) override {
        return Timed(Remove, [&] { return Win32SystemOperations::RemoveFile(path); });
    }
    bool WriteBytesAt(FileHandle file, std::uint64_t offset, std::string_view bytes) override {
        return Timed(Write,
                     [&] { return Win32SystemOperations::WriteBytesAt(file, offset, bytes); });
    }
    bool MoveOverFile(const std::u16string& from, const std::u16string& to) override {
        return Timed(Folders, [&] { return Win32SystemOperations::MoveOverFile(from, to); });
    }
    // Opening and closing an input file count as Read along with the reading itself, while asking
    // for its size or date counts as Examine.
    std::optional<FileHandle> OpenInputFile(const std::u16string& path) override {
        return Timed(Read, [&] { return Win32SystemOperations::OpenInputFile(path); });
    }
    bool ReadInput(FileHandle file, char* buffer, std::size_t count, std::size_t& got) override {
        return Timed(Read,
                     [&] { return Win32SystemOperations::ReadInput(file, buffer, count, got); });
    }
    bool InputFileSize(FileHandle file, std::uint64_t& size) override {
        return Timed(Examine, [&] { return Win32SystemOperations::InputFileSize(file, size); });
    }
    bool InputFileModified(FileHandle file, DosTime& modified) override {
        return Timed(Examine,
                     [&] { return Win32SystemOperations::InputFileModified(file, modified); });
    }
    void CloseInputFile(FileHandle file) override {
        Timed(Read, [&] {
            Win32SystemOperations::CloseInputFile(file);
            return true;
        });
    }

private:
    // How many timed calls are open on the measuring thread: 0 outside, 1 inside one, since nested
    // calls do not raise it further.
    int m_depth = 0;
    const DWORD m_thread = GetCurrentThreadId();
};

// Medians of the parts over rounds, in milliseconds, on one line.
inline void PrintParts(const char* label,
                       const std::vector<std::array<double, TimedSystem::kPartCount>>& rounds) {
    // rounds must hold at least one entry, because Median needs a value for each part.
    std::printf("%-22s", label);
    for (int part = 0; part < TimedSystem::kPartCount; ++part) {
        // Each part gets its own median, so the printed figures need not add up to a typical
        // round. With copy and flush at (1, 9), (2, 1) and (9, 2), both medians are 2, yet the
        // rounds total 10, 3 and 11.
        std::vector<double> values;
        for (const auto& round : rounds) {
            values.push_back(round[static_cast<size_t>(part)]);
        }
        std::printf(" %s %.1f", TimedSystem::Name(part), Median(values) * 1000);
    }
    std::printf(" (ms)\n");
}
