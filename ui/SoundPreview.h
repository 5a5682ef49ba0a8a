#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "system/SystemOperations.h"
#include "ui/SoundSystem.h"

// Lets the user hear a row's value: a placeholder as the system sound the
// plug-in plays for it, a WAV file from memory, an MP3 file through MCI.
// Files are checked by their content before any sound call; a WAV is read
// whole once, and the bytes checked are the bytes that play. One preview at
// a time; starting one stops the one before.
class SoundPreview {
public:
    // The window gets MM_MCINOTIFY when an MCI preview ends, and the timer
    // kWaveTimer when a wave preview has played to its end. Files are read
    // through files.
    SoundPreview(SoundSystem& sound, SystemOperations& files, HWND window)
        : m_sound(sound), m_files(files), m_window(window) {}
    ~SoundPreview() { Stop(); }
    SoundPreview(const SoundPreview&) = delete;
    SoundPreview& operator=(const SoundPreview&) = delete;

    static constexpr UINT_PTR kWaveTimer = 0x5E1;
    static constexpr char16_t kAlias[] = u"TonvaroPreview";
    // A larger WAV is not read into memory to be heard.
    static constexpr std::uint64_t kMaxWaveBytes = 32 * 1024 * 1024;

    // Starts the preview; on failure gives the text for the user, else empty.
    std::u16string Play(const std::u16string& value);
    void Stop();
    bool Playing() const { return m_wavePlaying || m_mciOpen; }

    // MM_MCINOTIFY: the MCI preview ended by itself or failed.
    void OnMciNotify(WPARAM flags, LPARAM device);
    // kWaveTimer: the wave has had the time it lasts.
    void OnWaveTimer();

private:
    std::u16string PlayWave(const std::u16string& path);
    std::u16string PlayWithMci(const std::u16string& path);
    void CloseMci();

    SoundSystem& m_sound;
    SystemOperations& m_files;
    HWND m_window;
    std::string m_wave;  // kept while PlaySoundW may read it, freed after
    bool m_wavePlaying = false;
    bool m_mciOpen = false;
    UINT m_mciDevice = 0;
};
