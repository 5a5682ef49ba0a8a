#include "ui/SoundPreview.h"

#include "catalogue/Catalogue.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdint>

#include "sound/SoundCheck.h"

namespace {

constexpr char16_t kCannotPlay[] = u"Nie można odtworzyć pliku:\n";
constexpr char16_t kNotASound[] = u"Plik nie jest dźwiękiem MP3 ani WAV.";
constexpr char16_t kGone[] = u"Pliku nie ma na dysku.";
constexpr char16_t kTooLarge[] = u"Plik jest zbyt duży, aby go odsłuchać.";

// The system sounds the plug-in plays for the placeholders.
struct SystemSound {
    const char16_t* placeholder;
    UINT beep;
};
constexpr SystemSound kSystemSounds[] = {
    {u"%beep%", 0xFFFFFFFF},
    {u"%warning%", MB_ICONWARNING},
    {u"%error%", MB_ICONHAND},
    {u"%info%", MB_ICONASTERISK},
};

}  // namespace

std::u16string SoundPreview::Play(const std::u16string& value) {
    Stop();
    for (const SystemSound& sound : kSystemSounds) {
        if (value == sound.placeholder) {
            m_sound.MessageBeep(sound.beep);
            return {};
        }
    }
    if (value.empty() || IsPlaceholder(value)) {
        return kCannotPlay + value;
    }
    // An MP3 is never read whole: its first bytes are checked and MCI plays
    // it by its path. A WAV, small enough to be held in memory, plays from
    // memory.
    const SoundFileCheck check = CheckSoundFile(m_files, value);
    switch (check.state) {
        case SoundFileState::Missing:
            return kCannotPlay + value + u'\n' + kGone;
        case SoundFileState::NotSound:
            return kCannotPlay + value + u'\n' + kNotASound;
        case SoundFileState::Unreadable:
            return kCannotPlay + value;
        case SoundFileState::Sound:
            break;
    }
    if (check.kind == SoundKind::Mpeg) {
        return PlayWithMci(value);
    }
    return PlayWave(value);
}

std::u16string SoundPreview::PlayWave(const std::u16string& path) {
    std::string bytes;
    switch (m_files.ReadInputFile(path, kMaxWaveBytes, bytes)) {
        case FileRead::TooLarge:
            return kCannotPlay + path + u'\n' + kTooLarge;
        case FileRead::Failed:
            return kCannotPlay + path;
        case FileRead::Read:
            break;
    }
    // The bytes that play are the bytes checked: the file is read whole
    // once, those bytes are checked here and handed to the system as they
    // are. The file may have changed since its first bytes were checked
    // above; what is not a WAV now never plays.
    if (IdentifySound(bytes) != SoundKind::Wave) {
        return kCannotPlay + path + u'\n' + kNotASound;
    }
    m_wave = std::move(bytes);
    if (!m_sound.PlayWaveFromMemory(m_wave)) {
        std::string().swap(m_wave);
        return kCannotPlay + path;
    }
    m_wavePlaying = true;
    // PlaySoundW tells no one when it ends; the wave's own length does, with
    // a little time for the device to start.
    const std::uint64_t duration = WaveDurationMs(m_wave);
    if (duration > 0) {
        SetTimer(m_window, kWaveTimer,
                 static_cast<UINT>(std::min<std::uint64_t>(duration + 250, USER_TIMER_MAXIMUM)),
                 nullptr);
    }
    return {};
}

std::u16string SoundPreview::PlayWithMci(const std::u16string& path) {
    const std::u16string alias = kAlias;
    DWORD error =
        m_sound.SendMciString(u"open \"" + path + u"\" type mpegvideo alias " + alias, nullptr);
    if (error == 0) {
        m_mciOpen = true;
        m_mciDevice = m_sound.MciDeviceId(alias);
        error = m_sound.SendMciString(u"play " + alias + u" notify", m_window);
    }
    if (error == 0) {
        return {};
    }
    CloseMci();
    std::u16string message = kCannotPlay + path;
    const std::u16string reason = m_sound.MciErrorText(error);
    if (!reason.empty()) {
        message += u'\n' + reason;
    }
    return message;
}

void SoundPreview::Stop() {
    if (m_wavePlaying) {
        KillTimer(m_window, kWaveTimer);
        m_sound.StopWave();
        m_wavePlaying = false;
    }
    // Freed only now: the system may read the wave until StopWave returns.
    std::string().swap(m_wave);
    CloseMci();
}

void SoundPreview::CloseMci() {
    if (m_mciOpen) {
        m_mciOpen = false;
        m_mciDevice = 0;
        m_sound.SendMciString(std::u16string(u"close ") + kAlias, nullptr);
    }
}

void SoundPreview::OnMciNotify(WPARAM flags, LPARAM device) {
    // Notices about a device closed before (aborted, superseded) are late
    // news; only the end of the current one matters. Wine names no device
    // (0) in its notices.
    if (!m_mciOpen || (device != 0 && static_cast<UINT>(device) != m_mciDevice)) {
        return;
    }
    if (flags & (MCI_NOTIFY_SUCCESSFUL | MCI_NOTIFY_FAILURE)) {
        CloseMci();
    }
}

void SoundPreview::OnWaveTimer() {
    if (m_wavePlaying) {
        Stop();
    }
}
