#pragma once

#include <windows.h>

// Puts the main window's controls in the order in which Tab visits them and
// screen readers read them: Autor, Nazwa, Opis, "Generuj", the list,
// "Ustaw...", the source box, "Usuń zaznaczenie", "Zamknij", each field's
// label right before the field. The order is the z-order of the children;
// the dialog template keeps its own.
void SetReadingOrder(HWND dialog);
