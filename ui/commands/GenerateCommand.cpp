#include "ui/commands/GenerateCommand.h"

#include "generate/GenerateSet.h"
#include "ui/WorkProgress.h"

void GenerateCommand(CommandWindow& window) {
    // The whole generation counts as a box of ours: the shell may show a
    // question of its own while it sends an old set to the Recycle Bin, and
    // nothing may change or close the window meanwhile.
    const ModalScope busy(window.Open());
    // A sound being played may be held open inside the set that is about to
    // be renamed.
    window.Preview().Stop();
    DialogWindowOperations operations = window.Operations();
    const ObservedWork work(window.System(), window.Dialog());
    if (GenerateSet(operations, window.System())) {
        window.MarkSaved(true);
    }
}
