/*
 * Tells unsaved work by comparing the window with the copy MarkSaved took, shows the commands'
 * boxes and selects list rows. The window is read afresh for each comparison, so no edit has to be
 * reported.
 */
#include "ui/commands/CommandWindow.h"

#include <commctrl.h>

namespace {

constexpr char16_t kQuestionCaption[] = u"Tonvaro";

}  // namespace

WindowContents CommandWindow::Contents() {
    DialogWindowOperations window = Operations();
    return ReadWindowContents(window);
}

bool CommandWindow::Unsaved() {
    return m_forcedUnsaved || Contents() != m_saved;
}

void CommandWindow::MarkSaved(bool besideProgram) {
    m_saved = Contents();
    m_forcedUnsaved = false;
    m_savedBesideProgram = besideProgram;
}

bool CommandWindow::SavedBesideProgram() {
    // Being saved beside the program counts only until the first difference; undoing the edit
    // makes it true again.
    return m_savedBesideProgram && !Unsaved();
}

void CommandWindow::Tell(const std::u16string& text, MessageIcon icon) {
    Operations().ShowMessage(text, icon == MessageIcon::Error ? kErrorCaption : kQuestionCaption,
                             icon);
}

bool CommandWindow::Ask(const std::u16string& text) {
    return Operations().AskYesNo(text, kQuestionCaption);
}

bool CommandWindow::AskYesFirst(const std::u16string& text) {
    // This box does not go through Operations, so it has to be counted in m_open here.
    const ModalScope open(m_open);
    return AskYesNo(m_dialog, text, kQuestionCaption, true);
}

void CommandWindow::SelectRow(int row) const {
    LVITEMW state = {};
    // Only the bits named in stateMask are changed.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(m_list, LVM_ENSUREVISIBLE, row, FALSE);
}

void CommandWindow::FocusRow(int row) const {
    // TRUE says that the parameter before it is a window handle, not a direction.
    SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_list), TRUE);
    SelectRow(row);
}
