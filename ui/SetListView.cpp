/*
 * Fills, sorts and searches a report-view list whose rows refer to a vector of sets held by the
 * caller. Each row carries its set's index as item data, and sorting moves the rows but leaves the
 * vector alone, so a row number and a set index differ as soon as the order changes. Lookups
 * therefore go through the item data in both directions. The vector must stay as it was at the
 * last fill for as long as rows are sorted or looked up.
 */
#include "ui/SetListView.h"

#include <commctrl.h>

#include <cstdint>

#include "ui/EventList.h"

namespace {

struct ListColumn {
    const wchar_t* header;
    int width;  // at 96 DPI
};

// The order must match SetColumn, since cells and sorting address the columns by those values.
constexpr ListColumn kColumns[] = {
    {L"Nazwa", 150}, {L"Autor", 110}, {L"Dźwięki", 60}, {L"Zmieniony", 110}, {L"Stan", 150},
};

struct SortOrder {
    const std::vector<ListedSet>* sets;
    int column;
    bool ascending;
};

// Gives 0 for the name column too, as it falls to the default case; CompareRows then decides by
// name.
int Compare(const ListedSet& a, const ListedSet& b, int column) {
    switch (column) {
        case kAuthorColumn:
            return CompareForUser(a.author, b.author);
        case kSoundsColumn:
            return a.sounds - b.sounds;
        case kModifiedColumn: {
            // With the date in the high 16 bits, a later day outranks any time of day, and
            // unsigned values keep dates with the top bit set in order.
            const std::uint32_t first = (std::uint32_t{a.modified.date} << 16) | a.modified.time;
            const std::uint32_t second = (std::uint32_t{b.modified.date} << 16) | b.modified.time;
            return first < second ? -1 : first > second ? 1 : 0;
        }
        case kStateColumn:
            return CompareForUser(StateText(a), StateText(b));
        default:
            return 0;
    }
}

// LVM_SORTITEMS passes the two rows' item data, not their positions, so both values index the
// vector directly. Equal cells are ordered by name, and a descending sort reverses that order as
// well.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM order) {
    const auto& sort = *reinterpret_cast<const SortOrder*>(order);
    const ListedSet& a = (*sort.sets)[static_cast<size_t>(first)];
    const ListedSet& b = (*sort.sets)[static_cast<size_t>(second)];
    int result = Compare(a, b, sort.column);
    if (result == 0) {
        result = CompareForUser(a.name, b.name);
    }
    return sort.ascending ? result : -result;
}

// LVM_SETITEMTEXTW takes the row from wParam and needs no mask. The text only has to last for the
// call, so temporaries may be passed.
void SetCell(HWND list, int row, int column, const std::u16string& text) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(text.c_str()));
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void InitSetListView(HWND list, int dpi) {
    // A mask of 0 makes the message set the whole extended style, not just the two bits given.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    int index = 0;
    for (const ListColumn& shown : kColumns) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_LEFT;
        column.cx = ScaleForDpi(shown.width, dpi);
        column.pszText = const_cast<LPWSTR>(shown.header);
        SendMessageW(list, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
    }
}

void FillSetListView(HWND list, const std::vector<ListedSet>& sets, int column, bool ascending) {
    // Drawing is off while the rows are replaced and sorted, so the user doesn't see the list
    // build up; it must be turned on again at the end.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t index = 0; index < sets.size(); ++index) {
        const ListedSet& set = sets[index];
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(index);
        item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(set.name.c_str()));
        item.lParam = static_cast<LPARAM>(index);
        // The cells go to the row the control reports, which need not equal the index asked for if
        // the list keeps an order of its own.
        const int row = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetCell(list, row, kAuthorColumn, set.author);
        SetCell(list, row, kSoundsColumn, SoundsText(set));
        SetCell(list, row, kModifiedColumn, ModifiedText(set.modified));
        SetCell(list, row, kStateColumn, StateText(set));
    }
    SortSetListView(list, sets, column, ascending);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void SortSetListView(HWND list, const std::vector<ListedSet>& sets, int column, bool ascending) {
    // The order can live on the stack because SendMessageW returns only when the sort is finished.
    SortOrder order{&sets, column, ascending};
    SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&order),
                 reinterpret_cast<LPARAM>(CompareRows));
}

// The DOS time is formatted as it stands, with no time zone conversion. A value that can't be
// converted or formatted gives an empty text.
std::u16string ModifiedText(const DosTime& modified) {
    FILETIME local = {};
    SYSTEMTIME time = {};
    if (!DosDateTimeToFileTime(modified.date, modified.time, &local) ||
        !FileTimeToSystemTime(&local, &time)) {
        return {};
    }
    wchar_t date[80] = {};
    wchar_t clock[80] = {};
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 80) == 0 ||
        GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, 80) == 0) {
        return {};
    }
    return reinterpret_cast<const char16_t*>(date) + std::u16string(u" ") +
           reinterpret_cast<const char16_t*>(clock);
}

int CompareForUser(const std::u16string& a, const std::u16string& b) {
    const int result =
        CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<LPCWSTR>(a.c_str()),
                       static_cast<int>(a.size()), reinterpret_cast<LPCWSTR>(b.c_str()),
                       static_cast<int>(b.size()));
    // CompareStringW returns 1, 2 or 3, and taking away CSTR_EQUAL (2) makes that -1, 0 or 1. Its
    // 0 means failure, and then the plain code unit order is used so that sorting still has an
    // answer.
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
}

int SelectedSetIndex(HWND list) {
    const int row = SelectedRow(list);
    if (row < 0) {
        return -1;
    }
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
        return -1;
    }
    return static_cast<int>(item.lParam);
}

// Finds the index by exact, case-sensitive name, then the row holding that index. If names repeat,
// the first in the vector wins.
int RowOfSet(HWND list, const std::vector<ListedSet>& sets, const std::u16string& name) {
    for (size_t index = 0; index < sets.size(); ++index) {
        if (sets[index].name == name) {
            LVFINDINFOW find = {};
            find.flags = LVFI_PARAM;
            find.lParam = static_cast<LPARAM>(index);
            // Starting at -1 searches from the first row.
            return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(&find)));
        }
    }
    return -1;
}

// Needs a real row: LVM_SETITEMSTATE takes -1 to mean all items, so a -1 from RowOfSet has to be
// handled before calling this.
void SelectSetRow(HWND list, int row) {
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}
