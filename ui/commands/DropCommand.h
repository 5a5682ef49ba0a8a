#pragma once

#include <windows.h>
#include <shellapi.h>

#include "ui/commands/CommandWindow.h"

// Files dropped on the window: a descriptor or a pack dropped alone, anywhere,
// opens its set (see LoadCommand); sound files dropped on a row fill it and
// the rows below it, and what was left out is named. Nothing changes behind a
// box or a file dialog of ours.
void DropCommand(CommandWindow& window, HDROP drop);
