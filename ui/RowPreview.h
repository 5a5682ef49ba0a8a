#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "system/SystemOperations.h"
#include "ui/EventList.h"
#include "ui/SoundPreview.h"
#include "ui/SoundSystem.h"

// The window's preview of a row's sound: the player, while the window exists,
// and the row whose value it plays.
class RowPreview {
public:
    // The window now exists, and nothing plays.
    void Start(SoundSystem& sound, SystemOperations& system, HWND window) {
        m_preview.emplace(sound, system, window);
        m_row = -1;
    }
    // The window goes away: what plays stops.
    void End() { m_preview.reset(); }

    // Stops what plays: no row is played any more.
    void Stop();
    bool Playing() const { return m_preview && m_preview->Playing(); }
    // Plays the list row's value; the failure to tell, empty when it plays
    // (or when there is no window to play for).
    std::u16string Play(HWND list, int row) {
        if (!m_preview) {
            return {};
        }
        m_row = row;
        std::u16string failure = m_preview->Play(RowFileValue(list, row));
        if (!failure.empty()) {
            m_row = -1;
        }
        return failure;
    }
    // Sets a row's value; a preview of that row stops when the value changes.
    void SetRow(HWND list, int row, const std::u16string& value);

    void OnMciNotify(WPARAM flags, LPARAM device) {
        if (m_preview) {
            m_preview->OnMciNotify(flags, device);
        }
    }
    void OnWaveTimer() {
        if (m_preview) {
            m_preview->OnWaveTimer();
        }
    }

private:
    std::optional<SoundPreview> m_preview;  // while the window exists
    int m_row = -1;                         // the row whose value it plays
};
