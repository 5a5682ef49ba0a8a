#pragma once

#include "system/SystemOperations.h"
#include "system/WindowOperations.h"

// Control ids the generation reads and writes.
constexpr int kSetNameField = 1010;
constexpr int kAuthorField = 1002;
constexpr int kDescriptionField = 1003;

// Turns the window's set name, author, description and row file values into a
// set beside the executable: a folder with copies of the sound files and an
// XML descriptor next to it. Reports the outcome in a message box. True when
// the whole set was written and its success reported.
bool GenerateSet(WindowOperations& window, SystemOperations& system);
