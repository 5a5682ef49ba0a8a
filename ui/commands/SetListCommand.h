#pragma once

#include "ui/commands/CommandWindow.h"

// "&Lista zestawów..." and Ctrl+O: the dialog "Zestawy w folderze programu",
// owned by the window. A set chosen there with "&Otwórz" is loaded as
// "Wczytaj zestaw..." loads it, once the list is closed. When the window
// shows a set (its name, nothing unsaved) that is renamed there, it shows
// the set under its new name, nothing unsaved; one deleted there leaves the
// window's work unsaved.
void SetListCommand(CommandWindow& window, HFONT font);
