#pragma once

#include "ui/commands/CommandWindow.h"

// "Odtwórz": plays the row's sound, telling the user why when it cannot.
void PreviewCommand(CommandWindow& window, int row);
