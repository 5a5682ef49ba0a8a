#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Answers the dialogs that pop up on this thread while a command runs, from a
// thread timer that fires inside their modal loops: message boxes are read
// and confirmed; file dialogs get the next planned answer.
class PopupResponder {
public:
    struct MessageBoxSeen {
        std::u16string text;
        std::u16string caption;
        bool errorIcon = false;
        bool informationIcon = false;
        bool warningIcon = false;
        HWND owner = nullptr;
        std::vector<int> buttons;  // ids of the push buttons, in window order
        int defaultButton = 0;     // 0 when there is none
        RECT place = {};           // the box's window, on the screen
    };

    enum class FileDialogKind { Modern, Classic };

    struct MenuItemSeen {
        UINT id = 0;  // 0 for a separator
        std::u16string text;
        bool enabled = false;
    };
    struct MenuSeen {
        std::vector<MenuItemSeen> items;
        RECT place = {};  // on the screen
    };

    struct FileAnswer {
        FileAnswer(std::u16string typed = {}, std::function<void()> duringDialog = nullptr)
            : path(std::move(typed)), whileOpen(std::move(duringDialog)) {}

        std::u16string path;                // typed into the file-name box; empty: cancel
        std::function<void()> whileOpen;    // runs first, with the dialog still open
        std::function<void(HWND)> inspect;  // likewise, given the dialog
        // The dialog refuses the path (it shows its own message, which is
        // recorded and confirmed): cancel it once it is alone again.
        bool cancelIfStillOpen = false;
    };

    PopupResponder();
    ~PopupResponder();
    PopupResponder(const PopupResponder&) = delete;
    PopupResponder& operator=(const PopupResponder&) = delete;

    void PlanFileAnswer(FileAnswer answer) { m_answers.push_back(std::move(answer)); }
    // The button the next message box gets pressed (IDYES, IDNO, ...); without
    // a plan a box is confirmed with OK.
    void PlanMessageBoxAnswer(int button) { m_boxAnswers.push_back(button); }
    // The key the next menu gets: an item's mnemonic chooses it; without a
    // plan a menu is dismissed with Escape.
    void PlanMenuKey(wchar_t mnemonic) { m_menuKeys.push_back(mnemonic); }
    // The next menu gets the Up key, which from no item goes to the last
    // one, and Enter: chooses the menu's last item, whatever its mnemonic.
    void PlanMenuLastItem() { m_menuKeys.push_back(kLastItem); }
    // Windows that are not popups, such as the main dialog.
    void Ignore(HWND window) { m_ignored.insert(window); }

    // Runs for every message box while it is still open, before it is
    // answered: what arrives behind a box.
    std::function<void(const MessageBoxSeen&)> whileBoxOpen;

    std::vector<MessageBoxSeen> messageBoxes;
    std::vector<FileDialogKind> fileDialogs;
    std::vector<MenuSeen> menus;
    size_t PlannedLeft() const { return m_answers.size() + m_boxAnswers.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK Visit(HWND window, LPARAM self);
    void Handle(HWND popup);
    void HandleMenu(HWND menu);
    void CancelRefusingDialogs();

    UINT_PTR m_timer = 0;
    std::deque<FileAnswer> m_answers;
    std::deque<int> m_boxAnswers;
    static constexpr wchar_t kLastItem = 0xFFFF;  // no character: the Up key and Enter
    std::deque<wchar_t> m_menuKeys;
    std::set<HWND> m_cancelWhenAlone;
    std::set<HWND> m_refused;
    std::set<HWND> m_ignored;
    std::set<HWND> m_handled;
    bool m_busy = false;
    HWND m_confirmMenu = nullptr;  // a menu whose marked item Enter chooses next
};

std::u16string WindowText(HWND window);
void SetText(HWND window, const std::u16string& text);
// Selects a row of the main window's event list and gives it the list's
// focus mark, as a click would.
void SelectRow(HWND main, int row);
