#pragma once

#include <windows.h>

// Shows the whole text of a list cell that its column cuts, in a tooltip laid
// over the cell while the pointer rests on it, and for the focused row's last
// column when the focus reaches the list or moves between rows by keyboard. The list view's own
// label tips are not drawn by every system the program runs on, so the list is subclassed and the
// tooltip kept here; it goes with the list.
void AddCellTips(HWND list);

// The tooltip AddCellTips made for list, or null.
HWND CellTipsWindow(HWND list);
