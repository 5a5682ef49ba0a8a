#pragma once

#include <windows.h>

#include <string>

class ThemeFacts;

// The columns' widths at 96 DPI; the list scales them to the screen's DPI,
// as the dialog's font and controls are.
constexpr int kTypeColumnWidth = 200;
constexpr int kFileColumnWidth = 600;

// Prepares the event list and the source box of the dialog: single
// selection shown always, the two columns sized for the screen's DPI, the
// four groups, one row per catalogue event, the five source choices with
// the first selected. Returns the list.
HWND InitEventList(HWND dialog, ThemeFacts& themeFacts, int dpi);

// Pixels at 96 DPI scaled to dpi (unchanged for a DPI that is not positive).
int ScaleForDpi(int pixelsAt96, int dpi);
// The screen's horizontal DPI (96 when it cannot be read).
int ReadScreenDpi();
using ReadScreenDpiFunction = int (*)();

// The first selected row, or -1.
int SelectedRow(HWND list);
int RowCount(HWND list);
// The second column of a row, at most 4094 code units.
std::u16string RowFileValue(HWND list, int row);
void SetRowFileValue(HWND list, int row, const std::u16string& value);
