/*
 * Packs a set that lies in the program's folder into a file the user picks, by two routes that
 * both end in PackSet. From the menu, PackFromMenu first makes sure that the window shows the
 * saved set, and PackCommand then finds that set through the window; from the list of sets,
 * PackListedSet goes by the name it is given. Both routes count as an open box of the window until
 * the packing is over.
 */
#include "ui/commands/PackCommand.h"

#include "packs/PackSet.h"
#include "store/ManageSets.h"
#include "store/SaveSet.h"
#include "text/Paths.h"
#include "platform/Win32OemCodePage.h"
#include "ui/SoundFilePicker.h"
#include "ui/WorkProgress.h"
#include "ui/commands/GenerateCommand.h"

namespace {

constexpr char16_t kSaveAndPack[] =
    u"Zestaw nie jest zapisany w folderze programu. Zapisać go teraz i spakować?";

}  // namespace

void PackCommand(WindowOperations& window, SystemOperations& system, bool unsavedWork,
                 const std::function<std::u16string(const std::u16string& setName)>& pickTarget) {
    const auto paths = FindSetToPack(window, system, unsavedWork);
    if (!paths) {
        return;
    }
    // The set is looked for before this question, so no file is picked for a set that cannot be
    // packed.
    const std::u16string target = pickTarget(paths->name);
    if (target.empty()) {
        return;
    }
    const Win32OemCodePage oem;
    PackSet(window, system, oem, *paths, target);
}

void PackFromMenu(CommandWindow& window) {
    // What is packed is the set as it lies beside the program, so it must be
    // what the window shows: when it is not, "Tak" saves it there first
    // through "Generuj", with all its questions, and packing goes on only
    // once that saved it.
    if (!window.SavedBesideProgram()) {
        if (!window.AskYesFirst(kSaveAndPack)) {
            return;
        }
        GenerateCommand(window);
        // GenerateCommand returns nothing, so the saved state is asked again: a save that did not
        // succeed leaves it false.
        if (!window.SavedBesideProgram()) {
            return;
        }
    }
    const ModalScope busy(window.Open());
    const ObservedWork work(window.System(), window.Dialog());
    DialogWindowOperations operations = window.Operations();
    PackCommand(operations, window.System(), window.Unsaved(), [&](const std::u16string& setName) {
        return window.PickFile(
            [&] { return PickPackFile(window.Version(), window.Dialog(), setName); });
    });
}

void PackListedSet(CommandWindow& window, HWND owner, const std::u16string& name) {
    const ModalScope busy(window.Open());
    DialogWindowOperations operations(owner, nullptr, window.Open());
    SystemOperations& system = window.System();
    const SetPaths paths = SetPathsFor(FolderOf(system.ProgramPath()), name);
    const SetFound found = ExamineSet(system, paths);
    if (found.state != SetOnDisk::Set) {
        operations.ShowMessage(ListedSetProblem(found, paths), u"Błąd", MessageIcon::Error);
        return;
    }
    const std::u16string target =
        window.PickFile([&] { return PickPackFile(window.Version(), owner, name); });
    if (target.empty()) {
        return;
    }
    // Begins after the pick, so the work observed here is the packing alone.
    const ObservedWork work(system, owner);
    const Win32OemCodePage oem;
    PackSet(operations, system, oem, paths, target);
}
