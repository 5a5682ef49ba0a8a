#pragma once

#include <windows.h>

#include <string>

// The system calls a sound preview makes, one operation per call, so that a
// test can record exactly what was called with which arguments.
class SoundSystem {
public:
    virtual ~SoundSystem() = default;

    // MessageBeep(type).
    virtual void MessageBeep(UINT type) = 0;
    // PlaySoundW(wave, nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT). The
    // bytes must stay where they are until StopWave has returned.
    virtual bool PlayWaveFromMemory(const std::string& wave) = 0;
    // PlaySoundW(nullptr, nullptr, 0): stops a wave started above.
    virtual void StopWave() = 0;
    // mciSendStringW(command, answer buffer, notify): 0 or the MCI error.
    virtual DWORD SendMciString(const std::u16string& command, HWND notify) = 0;
    // mciGetErrorStringW; empty when the system has no text for the error.
    virtual std::u16string MciErrorText(DWORD error) = 0;
    // mciGetDeviceIDW: the device an alias names, 0 for none.
    virtual UINT MciDeviceId(const std::u16string& alias) = 0;
};

// The real calls. The multimedia library is loaded on the first sound that
// needs it and kept until the program ends: its playback threads run its
// code after a call has returned.
class Win32SoundSystem : public SoundSystem {
public:
    void MessageBeep(UINT type) override;
    bool PlayWaveFromMemory(const std::string& wave) override;
    void StopWave() override;
    DWORD SendMciString(const std::u16string& command, HWND notify) override;
    std::u16string MciErrorText(DWORD error) override;
    UINT MciDeviceId(const std::u16string& alias) override;
};
