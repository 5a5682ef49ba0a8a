// A library planted beside a program under the name of one of Windows' own.
// When any process loads it, it adds a line to "<its own file>.loaded" beside
// itself, naming the program that loaded it, and refuses to stay (DllMain answers
// FALSE): the load fails as if the library were missing, nothing of it stays
// in the process for other libraries to bind to, and the program goes on, so
// one run shows every load that went astray, not just the first.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) {
        return TRUE;
    }
    wchar_t marker[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(instance, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return FALSE;
    }
    lstrcatW(marker, L".loaded");
    const HANDLE file = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char program[MAX_PATH + 1] = {};
        const DWORD programLength = GetModuleFileNameA(nullptr, program, MAX_PATH);
        program[programLength] = '\n';
        DWORD written = 0;
        WriteFile(file, program, programLength + 1, &written, nullptr);
        CloseHandle(file);
    }
    return FALSE;
}
