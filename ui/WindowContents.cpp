/*
 * Copies the window's fields and row values into a WindowContents and back. Both directions go by
 * the window's own row count, not by the number of values held.
 */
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

void WriteWindowContents(WindowOperations& window, const WindowContents& contents) {
    window.SetFieldText(kSetNameField, contents.setName);
    window.SetFieldText(kAuthorField, contents.author);
    window.SetFieldText(kDescriptionField, contents.description);
    const int rows = window.RowCount();
    for (int row = 0; row < rows; ++row) {
        const size_t index = static_cast<size_t>(row);
        // With 3 values for 5 rows, rows 3 and 4 get empty text; values past the last row are
        // ignored.
        window.SetRowFileValue(row, index < contents.rows.size() ? contents.rows[index] : u"");
    }
}
