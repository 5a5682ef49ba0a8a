#include "ui/CellTips.h"

#include <commctrl.h>

namespace {

// The list leaves this much space around a cell's text, in pixels; a text
// that does not fit with it is cut.
constexpr int kCellMargin = 12;
constexpr int kTextBuffer = 4096;

struct CellTips {
    WNDPROC listProc = nullptr;
    HWND tip = nullptr;
    int row = -1;  // the cell shown, or -1
    int column = -1;
    bool clicked = false;            // a mouse button is being pressed on the list
    wchar_t text[kTextBuffer] = {};  // the tip's text while it shows
};

// The list's tips are kept in its user data, read on every message it gets:
// a window property costs a round trip to Wine's server each time.
CellTips* TipsOf(HWND list) {
    return reinterpret_cast<CellTips*>(GetWindowLongPtrW(list, GWLP_USERDATA));
}

bool CellAt(HWND list, POINT point, int& row, int& column) {
    LVHITTESTINFO hit = {};
    hit.pt = point;
    if (SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 ||
        (hit.flags & LVHT_ONITEM) == 0) {
        return false;
    }
    row = hit.iItem;
    column = hit.iSubItem;
    return true;
}

// Reads a cell's text into text; false when it is empty.
bool ReadCellText(HWND list, int row, int column, wchar_t (&text)[kTextBuffer]) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = kTextBuffer;
    return SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) > 0;
}

// The cell's text area in the list's client coordinates.
RECT CellRect(HWND list, int row, int column) {
    RECT rect = {};
    rect.top = column;
    rect.left = LVIR_LABEL;
    if (column == 0) {
        SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    } else {
        SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    }
    return rect;
}

void Hide(HWND list, CellTips& tips) {
    if (tips.row < 0) {
        return;
    }
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = list;
    SendMessageW(tips.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    tips.row = tips.column = -1;
}

void ShowCell(HWND list, CellTips& tips, int row, int column) {
    if (row == tips.row && column == tips.column) {
        return;
    }
    Hide(list, tips);
    if (!ReadCellText(list, row, column, tips.text)) {
        return;
    }
    RECT cell = CellRect(list, row, column);
    const int width = static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(tips.text)));
    if (width + kCellMargin <= cell.right - cell.left) {
        return;  // the whole text shows
    }
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = list;
    tool.lpszText = tips.text;
    SendMessageW(tips.tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // The tip's text over the cell's text, as if the cell had grown.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    cell.left += kCellMargin / 2;
    SendMessageW(tips.tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&cell));
    SendMessageW(tips.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(cell.left, cell.top));
    SendMessageW(tips.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    tips.row = row;
    tips.column = column;
}

void ShowAt(HWND list, CellTips& tips, POINT point) {
    int row = -1;
    int column = -1;
    if (!CellAt(list, point, row, column)) {
        Hide(list, tips);
        return;
    }
    ShowCell(list, tips, row, column);
}

// The focused row's value (the last column) when the focus came by keyboard,
// so that a cut path can be read whole without the mouse.
void ShowFocusedRow(HWND list, CellTips& tips) {
    const int row = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns =
        header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    if (row < 0 || columns <= 0) {
        return;
    }
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    ShowCell(list, tips, row, columns - 1);
}

// The keys that move the focus from row to row.
bool MovesBetweenRows(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_HOME ||
           key == VK_END;
}

void TrackHover(HWND list) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = list;
    track.dwHoverTime = HOVER_DEFAULT;
    TrackMouseEvent(&track);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    CellTips* tips = TipsOf(list);
    const WNDPROC next = tips->listProc;
    switch (message) {
        case WM_MOUSEMOVE: {
            // A tip stays only while the pointer is on its cell; the next
            // one waits until the pointer rests again.
            const POINT point = {static_cast<short>(LOWORD(lParam)),
                                 static_cast<short>(HIWORD(lParam))};
            int row = -1;
            int column = -1;
            if (!CellAt(list, point, row, column) || row != tips->row || column != tips->column) {
                Hide(list, *tips);
            }
            TrackHover(list);
            break;
        }
        case WM_MOUSEHOVER:
            ShowAt(list, *tips,
                   {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            // The list takes the focus while it handles the press; that is
            // no focus by keyboard.
            Hide(list, *tips);
            tips->clicked = true;
            const LRESULT result = CallWindowProcW(next, list, message, wParam, lParam);
            tips->clicked = false;
            return result;
        }
        case WM_KEYDOWN: {
            Hide(list, *tips);
            const LRESULT result = CallWindowProcW(next, list, message, wParam, lParam);
            if (MovesBetweenRows(wParam)) {
                ShowFocusedRow(list, *tips);
            }
            return result;
        }
        case WM_SETFOCUS: {
            const LRESULT result = CallWindowProcW(next, list, message, wParam, lParam);
            if (!tips->clicked) {
                ShowFocusedRow(list, *tips);
            }
            return result;
        }
        case WM_MOUSELEAVE:
        case WM_MOUSEWHEEL:
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_KILLFOCUS:
            Hide(list, *tips);
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
            SetWindowLongPtrW(list, GWLP_USERDATA, 0);
            DestroyWindow(tips->tip);
            delete tips;
            return CallWindowProcW(next, list, message, wParam, lParam);
        default:
            break;
    }
    return CallWindowProcW(next, list, message, wParam, lParam);
}

}  // namespace

void AddCellTips(HWND list) {
    if (TipsOf(list) != nullptr) {
        return;
    }
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    if (tip == nullptr) {
        return;
    }
    SendMessageW(tip, WM_SETFONT, SendMessageW(list, WM_GETFONT, 0, 0), FALSE);
    // A path longer than the screen is wide breaks into lines.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(list, MONITOR_DEFAULTTONEAREST), &monitor)) {
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, monitor.rcWork.right - monitor.rcWork.left);
    }
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    tool.hwnd = list;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

    auto* tips = new CellTips;
    tips->tip = tip;
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tips));
    tips->listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
}

HWND CellTipsWindow(HWND list) {
    const CellTips* tips = TipsOf(list);
    return tips != nullptr ? tips->tip : nullptr;
}
