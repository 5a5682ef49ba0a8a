#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "store/SetList.h"

// The list of sets in the dialog "Zestawy w folderze programu": its five
// columns, one row per set (the row's item data is the set's index in the
// sets given), and its order.
enum SetColumn { kNameColumn, kAuthorColumn, kSoundsColumn, kModifiedColumn, kStateColumn };

// Report view, full-row selection, the five columns sized for the DPI.
void InitSetListView(HWND list, int dpi);
// Shows the sets, one row each, sorted by column.
void FillSetListView(HWND list, const std::vector<ListedSet>& sets, int column, bool ascending);
// Sorts the rows again, by column, the sets being those the list was filled
// with.
void SortSetListView(HWND list, const std::vector<ListedSet>& sets, int column, bool ascending);
// The descriptor's last write as the user's short date and time.
std::u16string ModifiedText(const DosTime& modified);
// Orders texts as Windows sorts them for the user's language: negative,
// zero or positive.
int CompareForUser(const std::u16string& a, const std::u16string& b);

// The selected row's set index, or -1; the row of the set named so, or -1.
int SelectedSetIndex(HWND list);
int RowOfSet(HWND list, const std::vector<ListedSet>& sets, const std::u16string& name);
// Selects the row and gives it the focus mark, scrolled into view.
void SelectSetRow(HWND list, int row);
