#pragma once

#include <string>

// What set generation needs from the main window. Control ids are those of the
// dialog template.
enum class MessageIcon { Error, Information };

// The captions of the boxes that tell of a failure and of work done.
inline constexpr char16_t kErrorCaption[] = u"Błąd";
inline constexpr char16_t kSuccessCaption[] = u"Tonvaro";

class WindowOperations {
public:
    virtual ~WindowOperations() = default;
    virtual std::u16string FieldText(int controlId) = 0;
    virtual void SetFieldText(int controlId, const std::u16string& text) = 0;
    virtual int RowCount() = 0;
    // The row's second column, at most 4094 code units.
    virtual std::u16string RowFileValue(int row) = 0;
    virtual void SetRowFileValue(int row, const std::u16string& value) = 0;
    // Modal, owned by the window; returns when the user presses OK.
    virtual void ShowMessage(const std::u16string& text, const std::u16string& caption,
                             MessageIcon icon) = 0;
    // A modal question owned by the window, with the warning icon and the
    // buttons Tak/Nie, "Nie" the default. True when the user answers "Tak".
    virtual bool AskYesNo(const std::u16string& text, const std::u16string& caption) = 0;
};
