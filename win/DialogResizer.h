#pragma once

#include <windows.h>

#include <vector>

// Moves and sizes a dialog's controls when the dialog is resized, by a static
// map of control ids and flags ended by an entry with id -1. A control may be
// listed more than once, once per direction. Every layout starts from the
// rectangles recorded at Init plus the change of the client size, so nothing
// accumulates.
//
// DLSZ_SQUEEZE_X makes a row of controls give way when the client becomes
// narrower than at Init: first the control of the row that moves with the
// right edge (or, without one, the right margin) closes in on them until
// only the gap is left; then each squeezed control gives up width, in
// proportion to what it has above its least width, and moves left by what
// the squeezed controls before it gave up.
enum ResizeFlags : unsigned {
    DLSZ_SIZE_X = 0x1,
    DLSZ_SIZE_Y = 0x2,
    DLSZ_MOVE_X = 0x4,
    DLSZ_MOVE_Y = 0x8,
    DLSZ_REPAINT = 0x10,
    DLSZ_SQUEEZE_X = 0x20,
};

struct ResizeEntry {
    int id;
    unsigned flags;
};

// Where a control of a squeezed row goes across, in client coordinates.
struct Span {
    int left;
    int right;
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
    // The space kept between controls that close in on each other, in
    // pixels; no space until it is set.
    void SetGap(int gap) { m_gap = gap; }
    // The width a squeezed control never gives up; its width at Init until
    // this is set.
    void SetLeastWidth(int id, int width);
    // The controls the map squeezes.
    std::vector<int> SqueezedIds() const;
    // How many pixels narrower than at Init the client area can become before
    // a control that moves left comes closer than the gap to a control beside
    // it that stays, before a control that narrows becomes narrower than the
    // gap, or before a squeezed row has given up all it can. Read before the
    // window is first resized: the controls that stay are measured where they
    // are.
    int HorizontalRoom() const;

private:
    struct Control {
        int id;
        unsigned flags;
        RECT initial;
        int leastWidth;
    };

    void Layout(int clientWidth, int clientHeight);
    bool MovesX(int id) const;
    // The squeezed controls that share a row with control, left to right.
    std::vector<const Control*> SqueezedRow(const Control& control) const;
    // How far the row's right end is, at Init, from coming closer than the
    // gap to the nearest control right of it that moves with the right edge;
    // 0 without one, so that the row keeps its right margin.
    int FreeRight(const std::vector<const Control*>& row) const;
    // The width a squeezed control can give up.
    static int Spare(const Control& control);
    // How much narrower the client area can become before the row has given
    // up all it can.
    int RowRoom(const std::vector<const Control*>& row) const;
    // Where control goes across when the client is dx wider than at Init.
    Span SqueezedSpan(const Control& control, int dx) const;

    HWND m_dialog = nullptr;
    SIZE m_initialClient = {};
    SIZE m_startSize = {};
    POINT m_minTrackSize = {};
    std::vector<Control> m_controls;
    bool m_grip = false;
    int m_gap = 0;
};
