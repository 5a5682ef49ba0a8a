#pragma once

#include <windows.h>

// Gives a control without a label of its own the name that screen readers
// announce for it, without anything a sighted user would see: the control
// answers the accessibility layer's question for its client object with the
// system's own object for it, renamed. name must live as long as the control
// (a literal). The accessibility library is loaded from the system folder
// only when a screen reader or another client first asks.
void SetAccessibleName(HWND control, const wchar_t* name);
