#include "ui/commands/DropCommand.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "packs/InstallSet.h"
#include "sound/SoundCheck.h"
#include "store/LoadSet.h"
#include "ui/EventList.h"
#include "ui/FileDrop.h"
#include "ui/commands/LoadCommand.h"

namespace {

constexpr char16_t kSkippedFiles[] =
    u"Pominięto pliki, które nie są dźwiękami MP3 ani WAV albo nie zmieściły się na liście:";
constexpr char16_t kSkippedFolders[] = u"Pominięto foldery:";
constexpr char16_t kDropOnARow[] =
    u"Upuść pliki dźwiękowe na wiersz zdarzenia, od którego mają zostać przypisane.";

}  // namespace

void DropCommand(CommandWindow& window, HDROP drop) {
    // Nothing changes behind a box or a file dialog of ours; the drop is
    // still finished, so that its memory is freed.
    if (window.Open() > 0) {
        FinishDrop(drop);
        return;
    }
    POINT point = {};
    std::vector<std::u16string> paths;
    if (!ReadDrop(drop, point, paths)) {
        return;
    }
    // A descriptor dropped alone, anywhere, opens the set; a pack installs
    // the set it holds.
    if (paths.size() == 1 && (IsDescriptorFileName(paths[0]) || IsPackFileName(paths[0])) &&
        !IsFolder(paths[0])) {
        LoadCommand(window).Open(paths[0]);
        return;
    }
    const HWND list = window.List();
    MapWindowPoints(window.Dialog(), list, &point, 1);
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int row = static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if ((hit.flags & LVHT_ONITEM) == 0) {
        row = -1;
    }
    const DropPlan plan = PlanDrop(row, RowCount(list), paths, [&](const std::u16string& path) {
        return CheckSoundFile(window.System(), path).state == SoundFileState::Sound;
    });
    if (!plan.onRow) {
        window.Tell(kDropOnARow, MessageIcon::Error);
        return;
    }
    for (const auto& [target, path] : plan.assignments) {
        window.Preview().SetRow(list, target, path);
    }
    if (!plan.assignments.empty()) {
        window.FocusRow(plan.assignments.front().first);
    }
    // Files first, then folders, each under its heading and apart by an
    // empty line, as the summary after loading a set has its sections.
    std::u16string text;
    const auto section = [&text](const char16_t* heading,
                                 const std::vector<std::u16string>& paths) {
        if (paths.empty()) {
            return;
        }
        text += text.empty() ? heading : u"\n\n" + std::u16string(heading);
        for (const std::u16string& path : paths) {
            text += u'\n' + path;
        }
    };
    section(kSkippedFiles, plan.skipped);
    section(kSkippedFolders, plan.skippedFolders);
    if (!text.empty()) {
        window.Tell(text, MessageIcon::Error);
    }
}
