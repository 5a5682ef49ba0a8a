#pragma once

#include <string>

#include "sound/SoundContent.h"
#include "system/SystemOperations.h"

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
// The check of a file this program wrote: flushes it to the disk and tells
// what it is as CheckSoundFile does, from the bytes read on the same open of
// it, so that what is checked is what was flushed. Unreadable when the flush
// or the read failed or the path is no plain file.
SoundFileCheck FlushAndCheckSoundFile(SystemOperations& system, const std::u16string& path);
