#include <windows.h>
#include <objbase.h>

#include "platform/Win32SystemOperations.h"
#include "ui/ExplorerStyle.h"
#include "ui/MainDialog.h"
#include "ui/ProgramWindow.h"
#include "win/SystemLibrary.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a library: none may come from the program's folder.
    RestrictLibrarySearch();
    RegisterControlClasses();
    // The shell's file dialog is a component object and needs the library on
    // this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int exitCode = 0;
    {
        Win32SystemOperations system;
        SystemThemeFacts themeFacts;
        Win32SoundSystem sound;
        MainDialog dialog(system, ReadWindowsVersion, themeFacts, sound);
        exitCode = RunProgramWindow(dialog);
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return exitCode;
}
