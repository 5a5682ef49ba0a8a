#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Win32SideThread.h"
#include "store/SetList.h"
#include "system/SideTask.h"

// How the sets beside the program are read for the list of sets.
class SetListReader {
public:
    virtual ~SetListReader() = default;
    // The names of the sets' descriptors, from one listing of the folder;
    // false when it cannot be listed.
    virtual bool FindSets(std::vector<std::u16string>& names) = 0;
    // Reads the sets of those names. May run on a thread beside the
    // window's, using the system's file operations only; ends before the
    // next set once stop is set.
    virtual void ReadSets(const std::vector<std::u16string>& names, std::vector<ListedSet>& sets,
                          const std::atomic<bool>& stop) = 0;
};

// Reads the sets for the dialog "Zestawy w folderze programu" without
// holding its window: a few at once, on the window's thread, so that they
// are there when the dialog shows; more on a thread beside it, which posts
// a message to the window once they are all read.
class SetListReading : private SideTask {
public:
    // Sets read at once: their descriptors and sounds' headers take a few
    // tens of milliseconds at most.
    static constexpr std::size_t kReadAtOnce = 8;

    explicit SetListReading(SetListReader& reader) : m_reader(reader) {}
    ~SetListReading() override { Stop(); }
    SetListReading(const SetListReading&) = delete;
    SetListReading& operator=(const SetListReading&) = delete;

    // Reads the sets as they are now, a read under way stopped first. True
    // when they were read at once, into sets; false when they are read
    // beside the window, which is then posted message (the read's number
    // in wParam) once they are.
    bool Start(HWND window, UINT message, std::vector<ListedSet>& sets);
    // Whether a read beside the window is under way.
    bool Reading() const { return m_reading; }
    // On message: true when it ends the read under way (never a stopped
    // one's), its sets then in sets.
    bool Finished(WPARAM number, std::vector<ListedSet>& sets);
    // Asks a read under way to end before its next set, without waiting.
    void AskToStop() { m_stop = true; }
    // Stops a read under way and waits until it has ended.
    void Stop();

private:
    void Run() override;

    SetListReader& m_reader;
    // Invariant: while m_reading, the side thread alone uses m_names,
    // m_sets, m_window, m_message and m_number; the window's thread takes
    // them back only after m_thread is idle. The dialog stops the read
    // before its window goes, so that nothing is read into freed memory or
    // posted to a window that is gone.
    std::vector<std::u16string> m_names;
    std::vector<ListedSet> m_sets;
    HWND m_window = nullptr;
    UINT m_message = 0;
    WPARAM m_number = 0;
    bool m_reading = false;
    std::atomic<bool> m_stop{false};
    Win32SideThread m_thread;  // last, so that it ends first
};
