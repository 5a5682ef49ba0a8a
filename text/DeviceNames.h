#pragma once

#include <string>

// Whether Windows reserves the name for a device (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, in any case, superscript digits included): such a name cannot be a
// folder or a file.
bool IsReservedDeviceName(const std::u16string& name);
