/*
 * Keeps a dialog's controls in place as its client area changes size. Init must run first: it
 * records each mapped control's rectangle, and those records are what later calculations start
 * from. A size change then goes through OnSize to Layout, which turns the difference from the
 * recorded client size into new edges for each map entry. Squeezed rows get theirs from
 * SqueezedSpan, built on the same row, free-space and spare-width helpers that HorizontalRoom
 * uses, so the reported limit and the actual layout agree.
 */
#include "win/DialogResizer.h"

#include <algorithm>

namespace {

// GetWindowRect answers in screen coordinates. The rectangle is passed on as two points, its
// corners, to become relative to the dialog's client area.
RECT ClientRectOf(HWND control, HWND dialog) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The comparisons are strict, so controls that only touch do not share a row: 10 to 20 and 20 to
// 30 are separate, 10 to 21 and 20 to 30 are not.
bool SharesRow(const RECT& one, const RECT& other) {
    return one.top < other.bottom && one.bottom > other.top;
}

int WidthOf(const RECT& rect) {
    return rect.right - rect.left;
}

}  // namespace

// Looks at every entry with this id, because a control may have one entry for its vertical flags
// and another for its horizontal ones.
bool DialogResizer::MovesX(int id) const {
    return std::any_of(m_controls.begin(), m_controls.end(), [id](const Control& control) {
        return control.id == id &&
               (control.flags & (DLSZ_MOVE_X | DLSZ_SIZE_X | DLSZ_SQUEEZE_X)) != 0;
    });
}

std::vector<const DialogResizer::Control*> DialogResizer::SqueezedRow(
    const Control& control) const {
    // The pointers lead into m_controls and hold only until that vector changes. A control with
    // any height overlaps itself, so a squeezed one is in its own row.
    std::vector<const Control*> row;
    for (const Control& other : m_controls) {
        if ((other.flags & DLSZ_SQUEEZE_X) != 0 && SharesRow(other.initial, control.initial)) {
            row.push_back(&other);
        }
    }
    std::sort(row.begin(), row.end(), [](const Control* one, const Control* other) {
        return one->initial.left < other->initial.left;
    });
    return row;
}

// The row must not be empty and must be sorted left to right, since its last member stands for the
// right end.
int DialogResizer::FreeRight(const std::vector<const Control*>& row) const {
    const RECT& last = row.back()->initial;
    int free = 0;
    bool pushed = false;
    for (const Control& other : m_controls) {
        const int space = static_cast<int>(other.initial.left - last.right) - m_gap;
        if ((other.flags & DLSZ_MOVE_X) != 0 && (other.flags & DLSZ_SQUEEZE_X) == 0 &&
            other.id != kSizeGripId && SharesRow(other.initial, last) &&
            other.initial.left >= last.right && (!pushed || space < free)) {
            free = space;
            pushed = true;
        }
    }
    // A pushing control that starts out closer than the gap would give a negative space; it counts
    // as none.
    return std::max(free, 0);
}

int DialogResizer::Spare(const Control& control) {
    return std::max(0, WidthOf(control.initial) - control.leastWidth);
}

int DialogResizer::RowRoom(const std::vector<const Control*>& row) const {
    int room = FreeRight(row);
    for (const Control* member : row) {
        room += Spare(*member);
    }
    return room;
}

// The control must be an element of m_controls, not a copy, because it is found in its row by
// address.
Span DialogResizer::SqueezedSpan(const Control& control, int dx) const {
    const std::vector<const Control*> row = SqueezedRow(control);
    const int free = FreeRight(row);
    const int spare = RowRoom(row) - free;
    // Free space is used up first. With 10 free, spares of 30 and 60 and dx = -40, 30 pixels are
    // taken from the controls; when the client is wider than at the start, nothing is.
    const int taken = std::clamp(-dx - free, 0, spare);
    // Each control gives up its share of what is taken; the shares before
    // it move it left.
    int before = 0;
    for (const Control* member : row) {
        const int after = before + Spare(*member);
        if (member == &control) {
            // Rounding is applied to running totals, so one member's right shift equals the next
            // one's left shift and the gaps between them stay exact. With 30 taken from spares of
            // 30 and 60, the first control shifts by 0 and 10, the second by 10 and 30: they lose
            // 10 and 20.
            const int shiftLeft = spare > 0 ? taken * before / spare : 0;
            const int shiftRight = spare > 0 ? taken * after / spare : 0;
            return {static_cast<int>(control.initial.left) - shiftLeft,
                    static_cast<int>(control.initial.right) - shiftRight};
        }
        before = after;
    }
    return {static_cast<int>(control.initial.left), static_cast<int>(control.initial.right)};
}

// Works on the recorded controls, so it has to come after Init, which rebuilds the list. A width
// above the initial one is cut to it, which leaves the control nothing to give up.
void DialogResizer::SetLeastWidth(int id, int width) {
    for (Control& control : m_controls) {
        if (control.id == id) {
            control.leastWidth = std::min(width, WidthOf(control.initial));
        }
    }
}

std::vector<int> DialogResizer::SqueezedIds() const {
    std::vector<int> ids;
    for (const Control& control : m_controls) {
        if ((control.flags & DLSZ_SQUEEZE_X) != 0) {
            ids.push_back(control.id);
        }
    }
    return ids;
}

void DialogResizer::Init(HWND dialog, const ResizeEntry* map, DWORD forceStyle) {
    m_dialog = dialog;
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    if ((style & forceStyle) != forceStyle) {
        SetWindowLongPtrW(dialog, GWL_STYLE, style | forceStyle);
    }
    // A sizable dialog would show an empty icon in its caption; the modal
    // frame and an explicit "no small icon" remove it.
    SetWindowLongPtrW(dialog, GWL_EXSTYLE,
                      GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_DLGMODALFRAME);
    if (SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0) == 0) {
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, 0);
    }

    RECT client = {};
    GetClientRect(dialog, &client);
    m_initialClient = {client.right, client.bottom};

    m_controls.clear();
    // The grip is given the whole client area and aligns itself to the bottom right corner of it,
    // which is why its real place is read back afterwards.
    const HWND grip = CreateWindowExW(0, L"SCROLLBAR", nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_SIZEBOX |
                                          SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                                      client.left, client.top, client.right, client.bottom, dialog,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSizeGripId)),
                                      GetModuleHandleW(nullptr), nullptr);
    m_grip = grip != nullptr;
    if (m_grip) {
        const RECT place = ClientRectOf(grip, dialog);
        m_controls.push_back(
            {kSizeGripId, DLSZ_MOVE_X | DLSZ_MOVE_Y | DLSZ_REPAINT, place, WidthOf(place)});
    }

    RECT window = {};
    GetWindowRect(dialog, &window);
    m_startSize = {window.right - window.left, window.bottom - window.top};
    m_minTrackSize = {m_startSize.cx, m_startSize.cy};

    // Ids without a control in the dialog are left out, so the layout has no missing windows to
    // deal with.
    for (const ResizeEntry* entry = map; entry->id != -1; ++entry) {
        const HWND control = GetDlgItem(dialog, entry->id);
        if (control != nullptr) {
            const RECT place = ClientRectOf(control, dialog);
            m_controls.push_back({entry->id, entry->flags, place, WidthOf(place)});
        }
    }
}

// Does nothing until Init has set m_dialog, as size messages can arrive earlier.
void DialogResizer::OnSize(WPARAM type, int clientWidth, int clientHeight) {
    if (m_dialog == nullptr) {
        return;
    }
    if (m_grip) {
        const HWND grip = GetDlgItem(m_dialog, kSizeGripId);
        if (type == SIZE_MAXIMIZED) {
            ShowWindow(grip, SW_HIDE);
        } else if (type == SIZE_RESTORED) {
            ShowWindow(grip, SW_SHOW);
        }
    }
    // A minimized window reports an empty client area, which would push the controls to useless
    // places.
    if (type != SIZE_MINIMIZED) {
        Layout(clientWidth, clientHeight);
    }
}

void DialogResizer::Layout(int clientWidth, int clientHeight) {
    const int dx = clientWidth - m_initialClient.cx;
    const int dy = clientHeight - m_initialClient.cy;
    const bool visible = IsWindowVisible(m_dialog);
    // Only for a visible dialog: turning redrawing back on also marks a window visible, so a
    // hidden dialog would appear too early.
    if (visible) {
        SendMessageW(m_dialog, WM_SETREDRAW, FALSE, 0);
    }
    for (const Control& control : m_controls) {
        const HWND window = GetDlgItem(m_dialog, control.id);
        // Directions the flags do not name keep the control's current edges.
        RECT rect = ClientRectOf(window, m_dialog);
        // Sizing wins over moving, and moving over squeezing, if one entry names several.
        if (control.flags & DLSZ_SIZE_X) {
            rect.left = control.initial.left;
            rect.right = control.initial.right + dx;
        } else if (control.flags & DLSZ_MOVE_X) {
            rect.left = control.initial.left + dx;
            rect.right = control.initial.right + dx;
        } else if (control.flags & DLSZ_SQUEEZE_X) {
            const Span span = SqueezedSpan(control, dx);
            rect.left = span.left;
            rect.right = span.right;
        }
        if (control.flags & DLSZ_SIZE_Y) {
            rect.top = control.initial.top;
            rect.bottom = control.initial.bottom + dy;
        } else if (control.flags & DLSZ_MOVE_Y) {
            rect.top = control.initial.top + dy;
            rect.bottom = control.initial.bottom + dy;
        }
        // Applied at once, not batched: a second entry for the same control reads back the
        // rectangle this one has just set.
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (control.flags & DLSZ_REPAINT) {
            InvalidateRect(window, nullptr, TRUE);
        }
    }
    if (visible) {
        SendMessageW(m_dialog, WM_SETREDRAW, TRUE, 0);
    }
    RedrawWindow(m_dialog, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void DialogResizer::OnGetMinMaxInfo(MINMAXINFO* info) const {
    // Before Init the stored minimum is still zero, so the system's own value stays.
    if (m_dialog != nullptr) {
        info->ptMinTrackSize = m_minTrackSize;
    }
}

// Replaces a minimum set earlier through SetMinTrackSize, so that call belongs after this one.
void DialogResizer::SetDesignClientSize(SIZE client) {
    m_startSize.cx += client.cx - m_initialClient.cx;
    m_startSize.cy += client.cy - m_initialClient.cy;
    m_minTrackSize = {m_startSize.cx, m_startSize.cy};
    // The grip was made in the corner of the smaller client area.
    for (Control& control : m_controls) {
        if (control.id == kSizeGripId) {
            OffsetRect(&control.initial, client.cx - m_initialClient.cx,
                       client.cy - m_initialClient.cy);
        }
    }
    // Changed only now, because the differences above need the old size. Going from a recorded 300
    // to a design width of 340 moves the grip's record right by 40; if the client is still 300
    // wide, the layout gets dx = -40 and puts the grip back in its visible corner.
    m_initialClient = client;
    RECT now = {};
    GetClientRect(m_dialog, &now);
    Layout(now.right, now.bottom);
}

// Takes the smallest limit any entry sets, starting from the full client width.
int DialogResizer::HorizontalRoom() const {
    const int gap = m_gap;
    int room = m_initialClient.cx;
    for (const Control& moving : m_controls) {
        if (moving.flags & DLSZ_SQUEEZE_X) {
            // The row gives way until the control that pushes it has closed
            // its free space and every member is down to its least width.
            room = std::min(room, RowRoom(SqueezedRow(moving)));
        }
        if (moving.flags & DLSZ_SIZE_X) {
            room =
                std::min(room, static_cast<int>(moving.initial.right - moving.initial.left) - gap);
        }
        if ((moving.flags & DLSZ_MOVE_X) == 0 || moving.id == kSizeGripId) {
            continue;
        }
        // Every child that keeps its left edge and shares a row with the
        // moving control, listed in the map or not.
        for (HWND child = GetWindow(m_dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(child);
            if (id == kSizeGripId || !IsWindowVisible(child) || MovesX(id)) {
                continue;
            }
            const RECT still = ClientRectOf(child, m_dialog);
            if (still.top < moving.initial.bottom && still.bottom > moving.initial.top &&
                still.right <= moving.initial.left) {
                // A still control ending at 100 and a moving one starting at 150 leave 44 pixels
                // with a gap of 6.
                room = std::min(room, static_cast<int>(moving.initial.left - still.right - gap));
            }
        }
    }
    return std::max(room, 0);
}
