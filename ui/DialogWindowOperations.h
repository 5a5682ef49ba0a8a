#pragma once

#include <windows.h>

#include "system/WindowOperations.h"

// Counts, for as long as it lives, one message box, question or file dialog
// of the window's that is open.
class ModalScope {
public:
    explicit ModalScope(int& open) : m_open(open) { ++m_open; }
    ~ModalScope() { --m_open; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int& m_open;
};

// Set generation's view of the main window: its fields, its list rows and
// message boxes owned by it, each counted in open while it shows.
class DialogWindowOperations : public WindowOperations {
public:
    DialogWindowOperations(HWND dialog, HWND list, int& open)
        : m_dialog(dialog), m_list(list), m_open(open) {}

    std::u16string FieldText(int controlId) override;
    void SetFieldText(int controlId, const std::u16string& text) override;
    int RowCount() override;
    std::u16string RowFileValue(int row) override;
    void SetRowFileValue(int row, const std::u16string& value) override;
    void ShowMessage(const std::u16string& text, const std::u16string& caption,
                     MessageIcon icon) override;
    bool AskYesNo(const std::u16string& text, const std::u16string& caption) override;

private:
    HWND m_dialog;
    HWND m_list;
    int& m_open;
};

// A modal message box owned by the window, with an OK button only. Here and in
// AskYesNo a line too wide for the owner's screen is fitted first
// (FitToMessageBox); every other text is shown as it is.
void ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                    MessageIcon icon);

// A modal question owned by the window with the warning icon and the buttons
// Tak/Nie, "Nie" the default (or, with yesByDefault, the question icon and
// "Tak" the default). True when the user answers "Tak".
bool AskYesNo(HWND owner, const std::u16string& text, const std::u16string& caption,
              bool yesByDefault = false);
