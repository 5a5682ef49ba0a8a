#include "win/Elevation.h"

#include <windows.h>

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    // Windows XP does not know the question and fails it.
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool answered =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) != FALSE;
    CloseHandle(token);
    return answered && elevation.TokenIsElevated != 0;
}
