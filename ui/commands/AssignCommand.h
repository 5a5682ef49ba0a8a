#pragma once

#include "ui/commands/CommandWindow.h"

// "Ustaw...": gives the selected row the source box's choice; without a
// selected row the user is told to select one.
void AssignToSelected(CommandWindow& window);
// Gives a row the source box's choice: a placeholder, or a sound file the
// user picks for it.
void AssignToRow(CommandWindow& window, int row);
// "Usuń zaznaczenie": empties the selected row's value; without a selected
// row the user is told to select one.
void ClearSelected(CommandWindow& window);
