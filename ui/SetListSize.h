#pragma once

#include <windows.h>

#include "win/DialogResizer.h"

// The least window size of the dialog "Zestawy w folderze programu", from
// its controls as the template placed them: the column of buttons keeps its
// width, "Zamknij" stays a gap below "Pokaż w &folderze", and the list gives
// up height to that and width down to its first column and a scroll bar.
// Measure before the resizer first lays the controls out.
SIZE SetListLeastSize(HWND dialog, const DialogResizer& resizer);
