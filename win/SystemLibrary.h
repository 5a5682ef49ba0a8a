#pragma once

#include <windows.h>

// Loads one of Windows' own libraries from the system folder, never from the
// program's folder or the current one, where anybody who can put a file beside
// the program could put a library of the same name. Where the system's loader
// knows the search flags (Windows 8 and later; Vista and 7 with their 2011
// loader update), the library and the libraries it needs are looked for in
// the system folder only; elsewhere it is loaded by its full path there, its
// own dependencies looked for beside it. Null when it cannot be loaded;
// release it with FreeLibrary as any other.
HMODULE LoadSystemLibrary(const wchar_t* name);

// What LoadSystemLibrary asks of the system, apart so that a test can stand in
// for an older loader.
struct LibraryLoader {
    // Whether the loader knows LOAD_LIBRARY_SEARCH_SYSTEM32: its update added
    // AddDllDirectory to kernel32 at the same time.
    bool knowsSearchFlags = false;
    // LoadLibraryExW or a stand-in for it.
    HMODULE(WINAPI* load)(LPCWSTR name, HANDLE reserved, DWORD flags) = nullptr;
};
LibraryLoader SystemLibraryLoader();
HMODULE LoadSystemLibrary(const wchar_t* name, const LibraryLoader& loader);

// Takes the current folder out of the library search and, where the system
// can, the program's folder as well: later loads by bare name, those Windows'
// libraries make for themselves included, then look in the system folder
// only. (Wine 8 resolves its own libraries' delayed imports from the
// program's folder first all the same.) Called first thing at start.
void RestrictLibrarySearch();
