/*
 * Loads the control classes a dialog needs and reports a window that failed to open.
 */
#include "ui/ProgramWindow.h"

#include <commctrl.h>

#include "ui/DialogWindowOperations.h"

bool RegisterControlClasses() {
    INITCOMMONCONTROLSEX classes = {};
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
    return InitCommonControlsEx(&classes) != FALSE;
}

void ReportWindowFailure() {
    // No owner, since the program's window does not exist.
    ShowMessageBox(nullptr, u"Nie udało się otworzyć okna programu.", u"Błąd", MessageIcon::Error);
}
