#pragma once

#include <functional>
#include <string>

#include "system/SystemOperations.h"
#include "system/WindowOperations.h"
#include "ui/commands/CommandWindow.h"

// "Spakuj zestaw...": finds the set named in the window as it is beside the
// program (telling the user to save it first when the window holds unsaved
// work or there is no such set), asks where its pack goes through
// pickTarget (given the set's name; empty when cancelled), and packs it
// there with the system's OEM code page, telling the user how it went.
void PackCommand(WindowOperations& window, SystemOperations& system, bool unsavedWork,
                 const std::function<std::u16string(const std::u16string& setName)>& pickTarget);

// "Spakuj zestaw..." from the list's menu: when the window does not show,
// unchanged, a set as it lies beside the program, asks whether to save it
// now ("Tak" the default) and runs "Generuj"; then, once the set is saved,
// PackCommand on the window, with the pack's file picked in a file dialog of
// ours; the window shows the work as it goes.
void PackFromMenu(CommandWindow& window);

// "&Spakuj..." in the list of sets: the set of that name as it is beside the
// program (telling the user when there is no such set), packed as
// "Spakuj zestaw..." packs it, the pack's file picked in a file dialog owned
// by owner.
void PackListedSet(CommandWindow& window, HWND owner, const std::u16string& name);
