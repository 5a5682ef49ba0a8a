#pragma once

#include <windows.h>

// Registers the common-control classes the main window uses (the list view
// and the standard controls). Vista and later load them through the
// manifest on demand; Windows XP does not, and without them the dialog
// cannot be created there.
bool RegisterControlClasses();

// Tells the user, in a message box of its own, that the program's window
// could not be opened.
void ReportWindowFailure();

// Runs the program's window modally, owned by the window active now
// (normally none). Gives the program's exit code: 0 when the window ran,
// 1 when it could not be created, which the user is told.
template <typename Dialog>
int RunProgramWindow(Dialog& dialog) {
    if (dialog.DoModal(GetActiveWindow()) == -1) {
        ReportWindowFailure();
        return 1;
    }
    return 0;
}
