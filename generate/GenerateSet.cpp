/*
 * Collects the window's fields and rows into one set, has SaveSet write it, then updates the
 * window and reports success. A refused name or a failed save returns false before any row is
 * changed. The name field is rewritten as soon as the name is accepted, even if saving then fails.
 */
#include "generate/GenerateSet.h"

#include <vector>

#include "store/RecoverSets.h"
#include "store/SaveSet.h"

namespace {

constexpr char16_t kGenerated[] = u"Poprawnie wygenerowano zestaw!";

}  // namespace

bool GenerateSet(WindowOperations& window, SystemOperations& system) {
    SetToSave set;
    set.name = CheckedSetName(window, system, window.FieldText(kSetNameField));
    if (set.name.empty()) {
        return false;
    }
    window.SetFieldText(kSetNameField, set.name);
    set.author = window.FieldText(kAuthorField);
    set.description = window.FieldText(kDescriptionField);
    const int rowCount = window.RowCount();
    for (int row = 0; row < rowCount; ++row) {
        set.rows.push_back(window.RowFileValue(row));
    }
    FileSoundSource sounds(system);
    const SavedSet saved = SaveSet(window, system, set, sounds);
    if (!saved.saved) {
        return false;
    }
    // The window now shows the set as saved: every sound row points at the
    // set's own copy, as after loading the set.
    for (int row = 0; row < rowCount; ++row) {
        // An empty entry means that the row has no copy in the set, so its value in the window
        // stays as it is.
        if (!saved.rowFiles[row].empty()) {
            window.SetRowFileValue(row, saved.paths.folder + u'\\' + saved.rowFiles[row]);
        }
    }
    std::u16string text = kGenerated;
    const std::u16string leftBehind = LeftBehindReport(saved);
    if (!leftBehind.empty()) {
        text += u"\n\n" + leftBehind;
    }
    window.ShowMessage(text, u"Tonvaro", MessageIcon::Information);
    return true;
}
