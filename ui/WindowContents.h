#pragma once

#include <string>
#include <vector>

#include "system/WindowOperations.h"

// What the user has put into the main window: the three fields and every
// row's value. Two readings that differ mean work not yet saved in a set.
struct WindowContents {
    std::u16string setName;
    std::u16string author;
    std::u16string description;
    std::vector<std::u16string> rows;

    bool operator==(const WindowContents&) const = default;
};

WindowContents ReadWindowContents(WindowOperations& window);
// The inverse of reading: the three fields and every row set from contents;
// a row contents has no value for is emptied.
void WriteWindowContents(WindowOperations& window, const WindowContents& contents);
