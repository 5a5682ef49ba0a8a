#include "ui/WindowContents.h"

#include "generate/GenerateSet.h"

WindowContents ReadWindowContents(WindowOperations& window) {
    WindowContents contents;
    contents.setName = window.FieldText(kSetNameField);
    contents.author = window.FieldText(kAuthorField);
    contents.description = window.FieldText(kDescriptionField);
    const int rows = window.RowCount();
    for (int row = 0; row < rows; ++row) {
        contents.rows.push_back(window.RowFileValue(row));
    }
    return contents;
}
