#pragma once

#include <string>

#include "system/SystemOperations.h"

// Replaces every code unit that is not a letter or digit by '_'; the length
// stays. Below U+0100 a fixed table decides, above it the system's character
// classes.
std::u16string SanitizeSetName(const std::u16string& name, SystemOperations& system);
