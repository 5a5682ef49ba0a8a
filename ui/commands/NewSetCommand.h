#pragma once

#include "ui/commands/CommandWindow.h"

// "Nowy zestaw": after the question a load asks when the window holds unsaved
// work, the window is as a fresh start shows it: the fields and every row
// empty, the first source chosen, no row selected, nothing playing and
// nothing unsaved.
void NewSetCommand(CommandWindow& window);
