/*
 * Empties the window in place, through the same write and saved-state calls that loading a set
 * uses, once the user agrees to lose unsaved work.
 */
#include "ui/commands/NewSetCommand.h"

#include <commctrl.h>

#include "ui/commands/LoadCommand.h"
#include "ui/resource.h"

void NewSetCommand(CommandWindow& window) {
    if (window.Unsaved() && !window.Ask(kLoadReplacesWork)) {
        return;
    }
    window.Preview().Stop();  // it played a row of the work being dropped
    DialogWindowOperations operations = window.Operations();
    WriteWindowContents(operations, {});
    SendDlgItemMessageW(window.Dialog(), IDC_SOURCE, CB_SETCURSEL, 0, 0);
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    // Item index -1 applies the state to every row at once.
    SendMessageW(window.List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&none));
    window.MarkSaved(false);
}
