/*
 * Makes the real sound calls through winmm.dll, whose functions are looked up by name at each
 * call. Multimedia gives a typed function pointer or null; on null the caller gets false, an error
 * code, an empty text or 0, and StopWave does nothing. MessageBeep goes straight to the system.
 */
#include "ui/SoundSystem.h"

#include <mmsystem.h>

#include "win/SystemLibrary.h"

namespace {

// MMSYSERR_NODRIVER stands for "the library cannot be loaded" in what the
// MCI calls give back.
constexpr DWORD kNoLibrary = MMSYSERR_NODRIVER;

HMODULE MultimediaLibrary() {
    // A failed load is kept as well: the null stays and no later call tries again.
    static const HMODULE library = LoadSystemLibrary(L"winmm.dll");
    return library;
}

template <typename Function>
Function Multimedia(const char* name) {
    const HMODULE library = MultimediaLibrary();
    if (library == nullptr) {
        return nullptr;
    }
    // GetProcAddress gives null for a name it does not find, so one null test in the caller covers
    // a missing library and a missing function.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

void Win32SoundSystem::MessageBeep(UINT type) {
    ::MessageBeep(type);
}

bool Win32SoundSystem::PlayWaveFromMemory(const std::string& wave) {
    using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    const auto play = Multimedia<PlaySoundFunction>("PlaySoundW");
    // SND_MEMORY makes the first argument the address of the WAV bytes, not a name, and SND_ASYNC
    // returns while they still play.
    return play != nullptr && play(reinterpret_cast<LPCWSTR>(wave.data()), nullptr,
                                   SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void Win32SoundSystem::StopWave() {
    using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    if (const auto play = Multimedia<PlaySoundFunction>("PlaySoundW")) {
        play(nullptr, nullptr, 0);
    }
}

DWORD Win32SoundSystem::SendMciString(const std::u16string& command, HWND notify) {
    using SendFunction = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);
    const auto send = Multimedia<SendFunction>("mciSendStringW");
    if (send == nullptr) {
        return kNoLibrary;
    }
    wchar_t answer[128] = {};
    // 128 counts characters, not bytes. The answer text is dropped; only the error code goes back.
    return send(Wide(command), answer, 128, notify);
}

std::u16string Win32SoundSystem::MciErrorText(DWORD error) {
    using ErrorFunction = BOOL(WINAPI*)(MCIERROR, LPWSTR, UINT);
    const auto describe = Multimedia<ErrorFunction>("mciGetErrorStringW");
    wchar_t text[MAXERRORLENGTH] = {};
    if (describe == nullptr || !describe(error, text, MAXERRORLENGTH)) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

UINT Win32SoundSystem::MciDeviceId(const std::u16string& alias) {
    using DeviceFunction = MCIDEVICEID(WINAPI*)(LPCWSTR);
    const auto device = Multimedia<DeviceFunction>("mciGetDeviceIDW");
    return device != nullptr ? device(Wide(alias)) : 0;
}
