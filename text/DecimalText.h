#pragma once

#include <string>

// A whole number in decimal digits, as it goes into names and messages.
std::u16string DecimalText(long value);
