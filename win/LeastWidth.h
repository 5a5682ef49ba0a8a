#pragma once

#include <windows.h>

// The narrowest a push button or a drop-down list can be and still show its
// whole text (for the list, its widest item) in the control's own font, in
// pixels; the control's present width for any other control.
int LeastWidth(HWND control);
