/*
 * Reads small groups of sets on the calling thread and larger ones on a side thread that reports
 * by a posted message. Start first ends an earlier read, then Run fills m_sets, and Finished waits
 * for the thread before moving them out. A failed listing counts as done, with no sets.
 */
#include "ui/SetListReading.h"

#include <utility>

bool SetListReading::Start(HWND window, UINT message, std::vector<ListedSet>& sets) {
    Stop();
    sets.clear();
    m_stop = false;
    std::vector<std::u16string> names;
    if (!m_reader.FindSets(names)) {
        return true;
    }
    if (names.size() <= kReadAtOnce) {
        m_reader.ReadSets(names, sets, m_stop);
        return true;
    }
    m_names = std::move(names);
    m_sets.clear();
    m_window = window;
    m_message = message;
    // A stopped read may have posted its message already: if read 3's arrives during read 4,
    // Finished rejects it because 3 is not 4.
    ++m_number;
    m_reading = true;
    if (!m_thread.Start(*this)) {
        // No thread to read beside: the window waits for them instead.
        m_reading = false;
        m_reader.ReadSets(m_names, sets, m_stop);
        return true;
    }
    return false;
}

bool SetListReading::Finished(WPARAM number, std::vector<ListedSet>& sets) {
    if (!m_reading || number != m_number) {
        return false;
    }
    // The message is the read's last step: the thread is idle at once.
    m_thread.WaitIdle(INFINITE);
    m_reading = false;
    sets = std::move(m_sets);
    m_sets.clear();
    return true;
}

void SetListReading::Stop() {
    if (!m_reading) {
        return;
    }
    m_stop = true;
    m_thread.WaitIdle(INFINITE);
    m_reading = false;
    m_sets.clear();
}

void SetListReading::Run() {
    m_reader.ReadSets(m_names, m_sets, m_stop);
    PostMessageW(m_window, m_message, m_number, 0);
}
