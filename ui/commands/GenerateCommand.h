#pragma once

#include "ui/commands/CommandWindow.h"

// "Generuj": saves the set the window holds beside the program, showing the
// work as it goes; once it is saved, the window holds nothing unsaved.
void GenerateCommand(CommandWindow& window);
