#pragma once

#include "ui/commands/CommandWindow.h"

// Whether the window may close: at once when it holds nothing unsaved, else
// when the user answers that the work may be lost.
bool MayClose(CommandWindow& window);
