#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ui/SoundSystem.h"
#include "xml/Utf8.h"

// Records every sound call as one line naming the function and its
// arguments, and answers as the test says.
class RecordingSound : public SoundSystem {
public:
    std::vector<std::string> calls;
    bool waveStarts = true;
    std::map<std::string, DWORD> mciErrors;  // first word of a command -> its error
    UINT device = 7;
    std::string lastWave;  // the bytes the last wave started with
    // Whether the memory the last wave was started from still held those
    // bytes when the wave was stopped; the system may read it until then.
    bool waveIntactAtStop = false;

    void MessageBeep(UINT type) override { calls.push_back("MessageBeep(" + Hex(type) + ")"); }
    bool PlayWaveFromMemory(const std::string& wave) override {
        lastWave = wave;
        m_playing = &wave;
        calls.push_back("PlaySoundW(memory of " + std::to_string(wave.size()) +
                        " bytes, SND_MEMORY|SND_ASYNC|SND_NODEFAULT)");
        return waveStarts;
    }
    void StopWave() override {
        waveIntactAtStop = m_playing != nullptr && *m_playing == lastWave;
        m_playing = nullptr;
        calls.push_back("PlaySoundW(nullptr)");
    }
    DWORD SendMciString(const std::u16string& command, HWND notify) override {
        const std::string narrow = Narrow(command);
        calls.push_back("mciSendStringW(" + narrow + (notify ? ", window)" : ")"));
        const auto error = mciErrors.find(narrow.substr(0, narrow.find(' ')));
        return error == mciErrors.end() ? 0 : error->second;
    }
    std::u16string MciErrorText(DWORD error) override {
        return u"reason " + std::u16string(1, static_cast<char16_t>(u'0' + error % 10));
    }
    UINT MciDeviceId(const std::u16string&) override { return device; }

    static std::string Narrow(const std::u16string& text) { return ToUtf8(text); }

private:
    const std::string* m_playing = nullptr;

    static std::string Hex(UINT value) {
        char text[16] = {};
        std::snprintf(text, sizeof(text), "0x%X", value);
        return text;
    }
};
