/*
 * Carries out a dialog's text, list and message operations. Field methods find their control by
 * its id, row methods pass m_list on to free functions, and the two message methods hold a
 * ModalScope on m_open until the box has closed.
 */
#include "ui/DialogWindowOperations.h"

#include "ui/EventList.h"
#include "ui/MessageBoxFit.h"

namespace {

// wchar_t has 16 bits on Windows, so the units need no conversion; the pointer lasts only as long
// as text does.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

std::u16string DialogWindowOperations::FieldText(int controlId) {
    const HWND field = GetDlgItem(m_dialog, controlId);
    const int length = GetWindowTextLengthW(field);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(field, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    // Cuts off the terminating null and any unused units; a failed or empty read gives an empty
    // string.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

void DialogWindowOperations::SetFieldText(int controlId, const std::u16string& text) {
    SetDlgItemTextW(m_dialog, controlId, Wide(text));
}

int DialogWindowOperations::RowCount() {
    // Without the :: the name would find this member instead of the free function.
    return ::RowCount(m_list);
}

std::u16string DialogWindowOperations::RowFileValue(int row) {
    return ::RowFileValue(m_list, row);
}

void DialogWindowOperations::SetRowFileValue(int row, const std::u16string& value) {
    ::SetRowFileValue(m_list, row, value);
}

void DialogWindowOperations::ShowMessage(const std::u16string& text, const std::u16string& caption,
                                         MessageIcon icon) {
    const ModalScope open(m_open);
    ShowMessageBox(m_dialog, text, caption, icon);
}

bool DialogWindowOperations::AskYesNo(const std::u16string& text, const std::u16string& caption) {
    const ModalScope open(m_open);
    return ::AskYesNo(m_dialog, text, caption);
}

void ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                    MessageIcon icon) {
    const UINT style = MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
    MessageBoxW(owner, Wide(FitToMessageBox(owner, text)), Wide(caption), style);
}

bool AskYesNo(HWND owner, const std::u16string& text, const std::u16string& caption,
              bool yesByDefault) {
    // Enter presses the default button, so without yesByDefault it answers No.
    const UINT style = MB_YESNO | (yesByDefault ? MB_ICONQUESTION | MB_DEFBUTTON1
                                                : MB_ICONWARNING | MB_DEFBUTTON2);
    // A box that fails to open returns 0, which counts as No.
    return MessageBoxW(owner, Wide(FitToMessageBox(owner, text)), Wide(caption), style) == IDYES;
}
