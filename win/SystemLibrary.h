#pragma once

#include <windows.h>

// Loads one of Windows' own libraries by its full path in the system folder,
// never from the program's folder or the current one, where anybody who can
// put a file beside the program could put a library of the same name. The
// library's own dependencies are looked for beside it. Null when it cannot be
// loaded; release it with FreeLibrary as any other.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Takes the current folder out of the library search and, where the system
// can, the program's folder as well: later loads by bare name, those Windows'
// libraries make for themselves included, then look in the system folder
// only. (Wine 8 resolves its own libraries' delayed imports from the
// program's folder first all the same.) Called first thing at start.
void RestrictLibrarySearch();
