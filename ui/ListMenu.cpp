/*
 * Builds the list's context menu anew for each showing, waits for the user's choice and hands the
 * command id back for the caller to run.
 */
#include "ui/ListMenu.h"

#include "ui/resource.h"

int ShowListMenu(HWND owner, POINT screen, bool hasRow, bool canPlay, bool canStop) {
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return 0;
    }
    // Playing and stopping are enabled apart from hasRow, so a sound can be stopped with no row
    // selected. The last four items stay enabled.
    const auto enabled = [](bool on) -> UINT { return on ? MF_ENABLED : MF_GRAYED; };
    AppendMenuW(menu, MF_STRING | enabled(canPlay), IDM_PLAY, L"&Odtwórz");
    AppendMenuW(menu, MF_STRING | enabled(canStop), IDM_STOP, L"&Zatrzymaj");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | enabled(hasRow), IDC_ASSIGN, L"U&staw...");
    AppendMenuW(menu, MF_STRING | enabled(hasRow), IDC_CLEAR, L"&Usuń zaznaczenie");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_NEW, L"&Nowy zestaw");
    AppendMenuW(menu, MF_STRING, IDM_SETS, L"&Lista zestawów...");
    AppendMenuW(menu, MF_STRING, IDM_LOAD, L"&Wczytaj zestaw...");
    AppendMenuW(menu, MF_STRING, IDM_PACK, L"S&pakuj zestaw...");
    // With TPM_RETURNCMD the choice is the return value and owner gets no WM_COMMAND for it.
    const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                       screen.x, screen.y, 0, owner, nullptr);
    DestroyMenu(menu);
    return command;
}
