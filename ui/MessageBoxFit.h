#pragma once

#include <windows.h>

#include <string>

// The widest a message box owned by owner may draw a line of its text, in
// pixels: the width of the work area of the owner's monitor less the box's
// frame, icon and margins, with room to spare.
int MessageBoxTextLimit(HWND owner);

// The text made to fit that width (see FitMessageText), measured in the font
// message boxes use.
std::u16string FitToMessageBox(HWND owner, const std::u16string& text);
