#pragma once

#include <string>

#include "generate/Operations.h"
#include "sound/SoundContent.h"

// What a file named as a sound turned out to be.
enum class SoundFileState { Sound, NotSound, Missing, Unreadable };

struct SoundFileCheck {
    SoundFileState state = SoundFileState::Missing;
    SoundKind kind = SoundKind::NotSound;
    std::uint64_t size = 0;
};

// Reads the few bytes that tell whether the file at path is a real MP3 or
// WAV. A folder is no sound; a file that cannot be read is told apart from
// one that is not there.
SoundFileCheck CheckSoundFile(SystemOperations& system, const std::u16string& path);
