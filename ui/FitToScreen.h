#pragma once

#include <windows.h>

#include "win/DialogResizer.h"

// The client size in pixels that the dialog template templateId asks for;
// false when the template cannot be read.
bool TemplateClientSize(HWND dialog, int templateId, SIZE& size);

// A dialog larger than the screen is cut down when it is created, its
// controls still placed for the whole template (templateId): places them
// for the size it got, and grows least, measured before, by what that
// changed. Call right after the resizer's Init.
void PlaceForCutTemplate(HWND dialog, int templateId, DialogResizer& resizer, SIZE& least);

// The smallest window size that still shows every control whole and at
// least rows rows of the event list; the list gives up its height, the
// controls that narrow give up their width.
SIZE SmallestUsefulSize(HWND dialog, const DialogResizer& resizer, int rows);

// Makes a window that is larger than work as large as work, never smaller
// than floor, and moves it so that as much of it as possible lies inside
// work. The smallest size the user can drag it to becomes the smaller of its
// start size and work, never less than floor. Call right after the resizer's
// Init, before the window is shown.
void FitToWorkArea(HWND dialog, DialogResizer& resizer, const RECT& work, SIZE floor);

// FitToWorkArea with the work area of the window's monitor and the smallest
// size that shows four rows of the list. Squeezed controls keep room for
// their whole text, and controls that close in on each other a small gap.
void FitToScreen(HWND dialog, DialogResizer& resizer);
