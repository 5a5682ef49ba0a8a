/*
 * Builds the dialog's two-column event list and the source box, then reads and writes list rows
 * through list-view messages. InitEventList comes first, because it makes the columns and rows the
 * other functions work on. Rows are inserted in catalogue order, so a row number is also the
 * event's index, and what SelectedRow returns can go straight to RowFileValue or SetRowFileValue.
 */
#include "ui/EventList.h"

#include <commctrl.h>

#include "catalogue/Catalogue.h"
#include "ui/ExplorerStyle.h"
#include "ui/resource.h"

namespace {

constexpr int kFileColumn = 1;
// Counts the terminating null, so 4095 leaves room for 4094 code units of text.
constexpr int kFileValueBuffer = 4095;

// Works because wchar_t is 16 bits wide on Windows. The pointer is into text itself, so the string
// must outlive the message and keep its size meanwhile.
wchar_t* Wide(std::u16string& text) {
    return reinterpret_cast<wchar_t*>(text.data());
}

void InsertColumn(HWND list, int index, const wchar_t* title, int width) {
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(title);
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void AppendGroup(HWND list, int group) {
    std::u16string header = GroupHeader(group);
    LVGROUP entry = {};
    // The size every version of the control accepts; later fields stay unused.
    entry.cbSize = LVGROUP_V5_SIZE;
    entry.mask = LVGF_HEADER | LVGF_GROUPID;
    entry.pszHeader = Wide(header);
    entry.iGroupId = group;
    // The index -1 puts the group at the end, so groups show in the order they are added.
    SendMessageW(list, LVM_INSERTGROUP, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&entry));
}

void InsertRow(HWND list, unsigned index) {
    std::u16string label = EventLabel(index);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(index);
    item.pszText = Wide(label);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));

    // The mask names the group alone, so the label just inserted stays. The row is found by the
    // same index, which holds because rows are inserted upwards from 0.
    LVITEMW grouping = {};
    grouping.mask = LVIF_GROUPID;
    grouping.iItem = static_cast<int>(index);
    grouping.iGroupId = EventGroupOf(index);
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&grouping));
}

}  // namespace

HWND InitEventList(HWND dialog, ThemeFacts& themeFacts, int dpi) {
    const HWND list = GetDlgItem(dialog, IDC_EVENTS);
    // One row at a time, and the chosen row stays marked while the source box
    // or a button has the focus, so the user sees which event will change.
    const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    const LONG_PTR wanted = style | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    if (wanted != style) {
        SetWindowLongPtrW(list, GWL_STYLE, wanted);
    }
    // A mask of 0 replaces the whole set of extended styles with these two.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    InsertColumn(list, 0, L"Typ", ScaleForDpi(kTypeColumnWidth, dpi));
    InsertColumn(list, 1, L"Plik", ScaleForDpi(kFileColumnWidth, dpi));
    SendMessageW(list, LVM_ENABLEGROUPVIEW, TRUE, 0);
    if (WantsExplorerStyle(themeFacts)) {
        ApplyExplorerStyle(list);
    }
    // The groups come before the rows, since InsertRow puts each row into a group by its id.
    for (int group = 0; group < kGroupCount; ++group) {
        AppendGroup(list, group);
    }
    for (unsigned index = 0; index < kEventCount; ++index) {
        InsertRow(list, index);
    }

    const HWND source = GetDlgItem(dialog, IDC_SOURCE);
    for (int position = 0; position < kSourceChoiceCount; ++position) {
        const std::u16string text = SourceChoiceText(position);
        SendMessageW(source, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(source, CB_SETCURSEL, 0, 0);
    return list;
}

int ScaleForDpi(int pixelsAt96, int dpi) {
    // MulDiv rounds to the nearest pixel: 200 at 120 DPI gives 250.
    return dpi > 0 ? MulDiv(pixelsAt96, dpi, 96) : pixelsAt96;
}

int ReadScreenDpi() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 96;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int SelectedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::u16string RowFileValue(HWND list, int row) {
    // Filled with nulls, so a read that writes nothing ends as an empty string.
    std::u16string buffer(kFileValueBuffer, u'\0');
    LVITEMW item = {};
    item.iSubItem = kFileColumn;
    item.pszText = Wide(buffer);
    item.cchTextMax = kFileValueBuffer;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}

void SetRowFileValue(HWND list, int row, const std::u16string& value) {
    // The item structure takes a pointer to writable text, hence the copy; the control keeps its
    // own, so this one may go on return.
    std::u16string text = value;
    LVITEMW item = {};
    item.iSubItem = kFileColumn;
    item.pszText = Wide(text);
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}
