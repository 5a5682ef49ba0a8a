#pragma once

#include <windows.h>

// The list's context menu: "&Odtwórz", "&Zatrzymaj", a separator,
// "U&staw..." and "&Usuń zaznaczenie". Shows it at a point on the screen and
// returns the command chosen (IDM_PLAY, IDM_STOP, IDC_ASSIGN, IDC_CLEAR), or
// 0 when the menu was dismissed.
int ShowListMenu(HWND owner, POINT screen, bool canPlay, bool canStop);
