#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/PublishSet.h"
#include "system/SystemOperations.h"
#include "system/WindowOperations.h"
#include "system/WorkObserver.h"

// Where the sounds of a set being saved come from: the files the rows name
// ("Generuj"), or the entries of a pack being installed.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Values among those given whose sound is known to be no MP3 or WAV by
    // its content before anything is written; each staged copy is checked
    // again either way.
    virtual std::vector<std::u16string> NotSounds(const std::vector<std::u16string>& values) = 0;
    // Values among those the last NotSounds was given whose sound is known
    // to be missing or unreadable before anything is written.
    virtual std::vector<std::u16string> Unavailable() { return {}; }
    // Writes the sound a value names as a new file at destination, never
    // replacing one; a partial file this call created is removed again.
    virtual CopyResult Copy(const std::u16string& value, const std::u16string& destination) = 0;
    // The bytes the sound a value names holds, as far as known (0 when not).
    virtual std::uint64_t Size(const std::u16string& value) = 0;
    // The whole message when the staging showed the source itself damaged
    // (an entry of a pack whose content is not what the pack declares, or
    // that is no sound; notSounds are the values whose copies are none);
    // empty when the failures are the copies' own. Told in place of the
    // save's own failure message.
    virtual std::u16string Damage(const std::vector<std::u16string>& /*notSounds*/) { return {}; }
};

// Copies files the rows name with the system's copy.
class FileSoundSource : public SoundSource {
public:
    explicit FileSoundSource(SystemOperations& system) : m_system(system) {}
    std::vector<std::u16string> NotSounds(const std::vector<std::u16string>& values) override;
    std::vector<std::u16string> Unavailable() override { return m_unavailable; }
    CopyResult Copy(const std::u16string& value, const std::u16string& destination) override;
    std::uint64_t Size(const std::u16string& value) override;

private:
    SystemOperations& m_system;
    std::map<std::u16string, std::uint64_t> m_sizes;  // as NotSounds found them
    std::vector<std::u16string> m_unavailable;        // as NotSounds found them
};

// A set to save: its name as sanitized, and the window's fields and rows.
struct SetToSave {
    std::u16string name;
    std::u16string author;
    std::u16string description;
    std::vector<std::u16string> rows;
    WorkKind work = WorkKind::Save;  // what the progress says is going on
    // Every sound is staged and checked before a replace is asked about, so
    // that the question comes only for a set that can be saved (an install:
    // its sounds are known good only once inflated). "Generuj" checks its
    // files before the question and stages after it.
    bool stageBeforeAsking = false;
    // The set this one renames: the name of a set beside the program whose
    // sounds the rows name. The new set then takes the new name and the old
    // one goes to the Recycle Bin in one publication (RenameStagedSet); a
    // new name that is taken is refused, never replaced.
    std::u16string renameFrom = {};
};

struct SavedSet {
    bool saved = false;
    SetPaths paths;
    // Per row: the name of its copy in the set folder; empty for none.
    std::vector<std::u16string> rowFiles;
    // The old set's aside folder when the Recycle Bin did not take it.
    std::u16string keptAside;
    // The journal when it could not be removed after the set was saved.
    std::u16string journalKept;
};

// Said when another window holds the saving lock of the program's folder.
inline constexpr char16_t kAnotherWindowSaves[] =
    u"Inne okno programu Tonvaro zapisuje teraz zestaw w tym folderze. Spróbuj ponownie, gdy "
    u"skończy.";

// What the user hears when what stands under a set's names may not be
// written, moved or recycled (a link, a descriptor another program holds,
// something that is no set); empty for nothing there or a set.
std::u16string SetProblem(const SetFound& found, const SetPaths& paths);

// Why a set cannot be acted on, found as ExamineSet's answer: "Zestawu
// „<name>” nie ma już w folderze programu." when nothing stands under its
// names any more, else SetProblem's sentence.
std::u16string ListedSetProblem(const SetFound& found, const SetPaths& paths);

// "Zestaw „<name>” już istnieje w folderze programu. Podaj inną nazwę."
std::u16string NameTakenMessage(const std::u16string& name);

// "Nie udało się przenieść zestawu „<name>” do Kosza."
std::u16string NotRecycledMessage(const std::u16string& name);

// Said after a rename that did not happen.
inline constexpr char16_t kNotRenamed[] = u"Nazwa zestawu nie została zmieniona.";

// What is said after a save of what it left beside the program (the old set
// kept aside, a journal that could not be removed); empty when nothing.
std::u16string LeftBehindReport(const SavedSet& saved);

// The name a set is saved under, sanitized from raw; empty, after telling
// the user why, when it is empty or a device name.
std::u16string CheckedSetName(WindowOperations& window, SystemOperations& system,
                              const std::u16string& raw);

// Saves the set beside the program: recovers what an interrupted save of it
// left, refuses what is no set under its names, asks before replacing one
// (after the staging, for stageBeforeAsking), builds the new set under
// names the plug-in never reads and publishes it
// only once every part of it is written and on the disk. Every failure
// leaves nothing of this run and is told to the user; success is told by
// the caller.
SavedSet SaveSet(WindowOperations& window, SystemOperations& system, const SetToSave& set,
                 SoundSource& sounds);
