#pragma once

#include <windows.h>

#include <vector>

// Moves and sizes a dialog's controls when the dialog is resized, by a static
// map of control ids and flags ended by an entry with id -1. A control may be
// listed more than once, once per direction. Every layout starts from the
// rectangles recorded at Init plus the change of the client size, so nothing
// accumulates.
enum ResizeFlags : unsigned {
    DLSZ_SIZE_X = 0x1,
    DLSZ_SIZE_Y = 0x2,
    DLSZ_MOVE_X = 0x4,
    DLSZ_MOVE_Y = 0x8,
    DLSZ_REPAINT = 0x10,
};

struct ResizeEntry {
    int id;
    unsigned flags;
};

constexpr int kSizeGripId = 59393;

class DialogResizer {
public:
    // Records the initial client size, the minimum window size and each mapped
    // control's rectangle, forces the given styles, and adds a size grip.
    void Init(HWND dialog, const ResizeEntry* map, DWORD forceStyle);
    // WM_SIZE: hides the grip while maximized, then lays the controls out.
    void OnSize(WPARAM type, int clientWidth, int clientHeight);
    // WM_GETMINMAXINFO: the window cannot become smaller than the minimum
    // size, which is the size at Init until SetMinTrackSize changes it.
    void OnGetMinMaxInfo(MINMAXINFO* info) const;
    void SetMinTrackSize(SIZE size) { m_minTrackSize = {size.cx, size.cy}; }
    // The client size the controls were placed for, where the system made
    // the window smaller than that when it created it (it keeps a new window
    // within the screen): later layouts start from this size, and the start
    // size grows to match. Lays the controls out for the present size.
    void SetDesignClientSize(SIZE client);
    // The window's size at Init.
    SIZE StartSize() const { return m_startSize; }
    // How many pixels narrower than at Init the client area can become before
    // a control that moves left comes closer than gap to a control beside it
    // that stays, or before a control that narrows becomes narrower than gap.
    // Read before the window is first resized: the controls that stay are
    // measured where they are.
    int HorizontalRoom(int gap) const;

private:
    struct Control {
        int id;
        unsigned flags;
        RECT initial;
    };

    void Layout(int clientWidth, int clientHeight);
    bool MovesX(int id) const;

    HWND m_dialog = nullptr;
    SIZE m_initialClient = {};
    SIZE m_startSize = {};
    POINT m_minTrackSize = {};
    std::vector<Control> m_controls;
    bool m_grip = false;
};
