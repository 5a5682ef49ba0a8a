#pragma once

#include <windows.h>

// The list's context menu: "&Odtwórz", "&Zatrzymaj", a separator,
// "U&staw...", "&Usuń zaznaczenie", a separator, "&Nowy zestaw",
// "&Lista zestawów...", "&Wczytaj zestaw..." and "S&pakuj zestaw...", each with a letter of its
// own (under Wine a letter two items share runs the first of them at once).
// Shows it at a point on the screen and returns the command chosen
// (IDM_PLAY, IDM_STOP, IDC_ASSIGN, IDC_CLEAR, IDM_NEW, IDM_SETS, IDM_LOAD,
// IDM_PACK),
// or 0 when the menu was dismissed. Without a row, "U&staw..." and
// "&Usuń zaznaczenie" are disabled.
int ShowListMenu(HWND owner, POINT screen, bool hasRow, bool canPlay, bool canStop);
