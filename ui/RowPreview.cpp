/*
 * Stops a row's preview and forgets which row it was.
 */
#include "ui/RowPreview.h"

#include "ui/EventList.h"

void RowPreview::Stop() {
    if (m_preview) {
        m_preview->Stop();
    }
    m_row = -1;
}

void RowPreview::SetRow(HWND list, int row, const std::u16string& value) {
    // Compared before the new value overwrites the old; an equal one keeps playing.
    if (row == m_row && m_preview && RowFileValue(list, row) != value) {
        m_preview->Stop();
        m_row = -1;
    }
    SetRowFileValue(list, row, value);
}
