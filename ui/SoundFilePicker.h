#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <string>

#include "ui/WindowsVersion.h"

// Lets the user pick one sound file ("Dźwięki", *.mp3;*.wav) and returns its
// full path, or empty when cancelled or when no dialog could be shown. From
// Windows Vista on this is the shell's file-open dialog, without an owner, so
// the main window stays usable; before it, the classic dialog owned by the
// active window. The title says what the sound is for.
std::u16string PickSoundFile(const WindowsVersion& version, const std::u16string& title);

// The same for a set descriptor or a set's pack ("Zestawy dźwięków",
// *.xml;*.zip), titled
// "Wczytaj zestaw", starting in the given folder.
std::u16string PickSetFile(const WindowsVersion& version, const std::u16string& folder);

// Asks where to save a set's pack: a save dialog owned by owner (the
// shell's from Windows Vista on, else the classic one), titled "Spakuj
// zestaw", one file type "Paczka zestawu (*.zip)", proposing
// "<set name>.zip" in the user's Documents folder, asking before it replaces
// a file. The chosen path, or empty when cancelled.
std::u16string PickPackFile(const WindowsVersion& version, HWND owner,
                            const std::u16string& setName);

// The options given to the shell's dialog, from the ones it had.
FILEOPENDIALOGOPTIONS ShellPickerOptions(FILEOPENDIALOGOPTIONS current);

// The classic dialog's flags: a typed name must be an existing file.
constexpr DWORD kClassicPickerFlags =
    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
