#include "sound/SoundCheck.h"

#include <utility>

namespace {

// The file's bytes as the sound reader asks for them: its first bytes read
// once, with the file's size, and served from memory; only a read past
// them (an MP3 behind a large tag, a WAV chunk far on) opens the file again.
class SystemSoundBytes : public SoundBytes {
public:
    SystemSoundBytes(SystemOperations& system, const std::u16string& path, std::string head,
                     std::uint64_t size)
        : m_system(system), m_path(path), m_head(std::move(head)), m_size(size) {}

    std::uint64_t Size() override { return m_size; }
    bool Read(std::uint64_t offset, std::size_t count, std::string& bytes) override {
        const bool wholeFile = m_head.size() == m_size;
        if (offset <= m_head.size() && (wholeFile || offset + count <= m_head.size())) {
            bytes = m_head.substr(static_cast<size_t>(offset), count);
            return true;
        }
        std::uint64_t size = 0;
        return m_system.ReadFilePart(m_path, offset, count, bytes, size) == FileRead::Read;
    }

private:
    SystemOperations& m_system;
    const std::u16string& m_path;
    std::string m_head;
    std::uint64_t m_size;
};

// Tells the kind of a file whose first bytes and size are read already.
void Identify(SystemOperations& system, const std::u16string& path, std::string head,
              SoundFileCheck& check) {
    SystemSoundBytes bytes(system, path, std::move(head), check.size);
    check.kind = IdentifySound(bytes);
    check.state =
        check.kind == SoundKind::NotSound ? SoundFileState::NotSound : SoundFileState::Sound;
}

}  // namespace

SoundFileCheck CheckSoundFile(SystemOperations& system, const std::u16string& path) {
    SoundFileCheck check;
    std::string head;
    if (system.ReadFilePart(path, 0, kSoundReadLimit, head, check.size) != FileRead::Read) {
        // Only now is it worth asking why: gone, a folder, or not readable.
        switch (system.KindOf(path)) {
            case PathKind::None:
                check.state = SoundFileState::Missing;
                break;
            case PathKind::Folder:
            case PathKind::Link:
                check.state = SoundFileState::NotSound;
                break;
            case PathKind::File:
                check.state = SoundFileState::Unreadable;
                break;
        }
        return check;
    }
    Identify(system, path, std::move(head), check);
    return check;
}

SoundFileCheck FlushAndCheckSoundFile(SystemOperations& system, const std::u16string& path) {
    SoundFileCheck check;
    std::string head;
    if (system.FlushAndReadStart(path, kSoundReadLimit, head, check.size) != FileRead::Read) {
        check.state = SoundFileState::Unreadable;
        return check;
    }
    Identify(system, path, std::move(head), check);
    return check;
}
