#include "ui/commands/CommandWindow.h"

#include <commctrl.h>

namespace {

constexpr char16_t kErrorCaption[] = u"Błąd";
constexpr char16_t kQuestionCaption[] = u"Tonvaro";

}  // namespace

WindowContents CommandWindow::Contents() {
    DialogWindowOperations window = Operations();
    return ReadWindowContents(window);
}

bool CommandWindow::Unsaved() {
    return m_forcedUnsaved || Contents() != m_saved;
}

void CommandWindow::MarkSaved() {
    m_saved = Contents();
    m_forcedUnsaved = false;
}

void CommandWindow::Tell(const std::u16string& text, MessageIcon icon) {
    Operations().ShowMessage(text, icon == MessageIcon::Error ? kErrorCaption : kQuestionCaption,
                             icon);
}

bool CommandWindow::Ask(const std::u16string& text) {
    return Operations().AskYesNo(text, kQuestionCaption);
}

void CommandWindow::SelectRow(int row) const {
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(m_list, LVM_ENSUREVISIBLE, row, FALSE);
}

void CommandWindow::FocusRow(int row) const {
    SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_list), TRUE);
    SelectRow(row);
}
