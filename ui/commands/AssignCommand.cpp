#include "ui/commands/AssignCommand.h"

#include "catalogue/Catalogue.h"
#include "sound/SoundCheck.h"
#include "ui/EventList.h"
#include "ui/SoundFilePicker.h"
#include "ui/resource.h"

namespace {

constexpr char16_t kNothingToAssign[] =
    u"Musisz zaznaczyć na liście element do którego chcesz przypisać plik!";
constexpr char16_t kNothingToClear[] =
    u"Musisz zaznaczyć na liście element w którym chcesz usunąć plik!";
constexpr char16_t kNotASoundPicked[] = u"Wybrany plik nie jest dźwiękiem MP3 ani WAV:\n";
constexpr char16_t kSoundPickerTitle[] = u"Wybierz dźwięk: ";

// The list's selected row; -1, after telling the user why the command needs
// one, when none is selected.
int SelectedRowOrTell(CommandWindow& window, const char16_t* nothingSelected) {
    const int row = SelectedRow(window.List());
    if (row < 0) {
        window.Tell(nothingSelected, MessageIcon::Error);
    }
    return row;
}

}  // namespace

void AssignToSelected(CommandWindow& window) {
    const int row = SelectedRowOrTell(window, kNothingToAssign);
    if (row >= 0) {
        AssignToRow(window, row);
    }
}

void AssignToRow(CommandWindow& window, int row) {
    const int position =
        static_cast<int>(SendMessageW(GetDlgItem(window.Dialog(), IDC_SOURCE), CB_GETCURSEL, 0, 0));
    std::u16string value = PlaceholderOf(position);
    if (value.empty()) {
        // The picker says which event the sound is for: the selection may
        // move while the modern dialog is open, the row it fills does not.
        const std::u16string title = kSoundPickerTitle + EventLabel(static_cast<unsigned>(row));
        value = window.PickFile([&] { return PickSoundFile(window.Version(), title); });
        if (value.empty()) {
            return;
        }
        if (CheckSoundFile(window.System(), value).state != SoundFileState::Sound) {
            window.Tell(kNotASoundPicked + value, MessageIcon::Error);
            return;
        }
    }
    window.Preview().SetRow(window.List(), row, value);
    window.FocusRow(row);
}

void ClearSelected(CommandWindow& window) {
    const int row = SelectedRowOrTell(window, kNothingToClear);
    if (row >= 0) {
        window.Preview().SetRow(window.List(), row, u"");
    }
}
