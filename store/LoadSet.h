#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sound/SoundCheck.h"
#include "system/SystemOperations.h"

// A set descriptor read back for the window: the three fields, one value per
// catalogue event, and what the user should hear about.
struct LoadedSet {
    std::u16string name;  // the descriptor's file name without ".xml"
    std::u16string author;
    std::u16string description;
    std::vector<std::u16string> rows;  // one per event; empty where none is named
    // One per event: a value that names a file, as the descriptor writes it
    // (with backslashes), whatever became of it; empty for the rest.
    std::vector<std::u16string> writtenFiles;
    std::vector<std::u16string> missingFiles;
    std::vector<std::u16string> unreadableFiles;
    std::vector<std::u16string> notSounds;  // files whose content is no MP3 or WAV
    // "<event label>: <value>" for every value that is neither a placeholder
    // nor an ordinary path of an MP3 or WAV file; never opened or checked.
    // The value as ShownText gives it.
    std::vector<std::u16string> skippedValues;
    int ignored = 0;  // unknown or repeated events and other elements
    // The first kListedIgnored of those, each as the summary names it.
    std::vector<std::u16string> ignoredEntries;
};

// The most lines the summary gives the ignored entries: that many are named,
// or one fewer and a last line counting the rest. A descriptor of 1 MB can
// hold tens of thousands of them.
constexpr int kListedIgnored = 20;

struct LoadResult {
    bool loaded = false;
    std::u16string failure;  // the whole message for the user when not loaded
    std::u16string reason;   // its last line: why the file is no set
    LoadedSet set;
};

// Descriptors larger than this are refused without being read whole.
constexpr std::uint64_t kMaxDescriptorBytes = 1024 * 1024;

// Reads the descriptor at path. Nothing is changed anywhere: the caller puts
// a loaded set into the window.
LoadResult LoadSet(const std::u16string& path, SystemOperations& system);
// The same for a descriptor's bytes already read from path.
LoadResult LoadSetFromBytes(const std::u16string& path, const std::string& bytes,
                            SystemOperations& system);

// What a sound file named by a descriptor is, given its resolved path.
using SoundChecker = std::function<SoundFileState(const std::u16string& path)>;
// The same for a descriptor whose sounds are not (only) files, each told
// apart by check.
LoadResult LoadSetFromBytes(const std::u16string& path, const std::string& bytes,
                            const SoundChecker& check);

// What the user is told after a load that needs attention (values skipped,
// sound files missing or unusable, ignored entries); empty after a clean load.
std::u16string LoadSummary(const LoadedSet& set);

// The same without its heading: the sections alone, or empty.
std::u16string LoadNotes(const LoadedSet& set);

// What the user is told about sound files that are no MP3 or WAV, missing
// or unreadable, as after a load: a heading and the files for each kind,
// kinds apart by an empty line; empty when there are none.
std::u16string SoundFileProblems(const std::vector<std::u16string>& notSounds,
                                 const std::vector<std::u16string>& missingFiles,
                                 const std::vector<std::u16string>& unreadableFiles);

// Whether a file name ends in ".xml", in any case.
bool IsDescriptorFileName(const std::u16string& path);
