#pragma once

#include "ui/commands/CommandWindow.h"

// At start: finishes or undoes what an interrupted save left beside the
// program, and says what it did.
void RecoverInterruptedSaves(CommandWindow& window);
