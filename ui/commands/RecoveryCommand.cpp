#include "ui/commands/RecoveryCommand.h"

#include "store/RecoverSets.h"
#include "system/SavingLock.h"
#include "text/Paths.h"

void RecoverInterruptedSaves(CommandWindow& window) {
    const ModalScope busy(window.Open());
    SystemOperations& system = window.System();
    const std::u16string folder = FolderOf(system.ProgramPath());
    // While another window saves there, what its run stages is not a
    // leftover: that window, or the next start, looks at it.
    const SavingLock lock(system, folder);
    if (!lock.Held()) {
        return;
    }
    const Recovery recovery = RecoverSets(system, folder);
    if (!recovery.Empty()) {
        // The dialog is shown only once its first messages are handled: what
        // is said at start stands in front of the window, not alone.
        ShowWindow(window.Dialog(), SW_SHOW);
        UpdateWindow(window.Dialog());
    }
    const std::u16string report = RecoveryReport(recovery);
    if (!report.empty()) {
        window.Tell(report, MessageIcon::Information);
    }
    if (!recovery.leftAlone.empty()) {
        window.Tell(LeftAloneReport(recovery.leftAlone), MessageIcon::Error);
    }
}
