#include "store/SaveSet.h"

#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "sound/SoundCheck.h"
#include "store/PublishSet.h"
#include "store/RecoverSets.h"
#include "store/SanitizeSetName.h"
#include "store/SoundFileNames.h"
#include "system/SavingLock.h"
#include "system/WorkScope.h"
#include "text/Paths.h"
#include "xml/Utf8.h"
#include "xml/XmlElement.h"

namespace {

constexpr char16_t kEmptyName[] = u"Musisz podać nazwę folderu docelowego!";
constexpr char16_t kFolderFailed[] =
    u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
    u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.";
constexpr char16_t kReservedBefore[] = u"Nazwa „";
constexpr char16_t kReservedAfter[] =
    u"” jest zarezerwowana przez system Windows. Podaj inną nazwę.";
constexpr char16_t kSetExistsBefore[] = u"Zestaw „";
constexpr char16_t kNotASetBefore[] = u"W folderze programu jest już plik lub folder „";
constexpr char16_t kNotASetAfter[] = u"”, który nie jest zestawem dźwięków. Podaj inną nazwę.";
constexpr char16_t kNotASetInstallAfter[] =
    u"”, który nie jest zestawem dźwięków. Przenieś go lub zmień jego nazwę i zainstaluj paczkę "
    u"jeszcze raz.";
constexpr char16_t kTooLong[] =
    u"Nazwa zestawu jest za długa dla folderu programu. Podaj krótszą nazwę.";
constexpr char16_t kLinkFound[] =
    u"To miejsce jest dowiązaniem do innego folderu lub pliku; Tonvaro niczego przez nie nie "
    u"zapisuje, nie przenosi ani nie usuwa:";
constexpr char16_t kReplaceAfter[] = u"” już istnieje w folderze programu. Zastąpić go?";
constexpr char16_t kReplaceFailedBefore[] = u"Nie udało się zastąpić zestawu „";
constexpr char16_t kReplaceFailedAfter[] = u"”. Poprzedni zestaw pozostał bez zmian.";
constexpr char16_t kNotRestoredAfter[] =
    u"”. Poprzedniego zestawu nie udało się przywrócić; jest w folderze programu w folderze:";
constexpr char16_t kWriteFailed[] = u"Nie udało się zapisać pliku:";
constexpr char16_t kNoAsideName[] =
    u"Nie udało się utworzyć folderu na poprzedni zestaw; usuń lub przenieś stare foldery "
    u"„poprzedni zestaw” z folderu programu:";
constexpr char16_t kOldSetBusy[] =
    u"Nie udało się przenieść istniejącego zestawu (być może jego plik jest otwarty w innym "
    u"programie):";
constexpr char16_t kNotSaved[] = u"Zestaw nie został zapisany.";
constexpr char16_t kNotRemoved[] =
    u"Nie udało się usunąć tych plików lub folderów pozostałych po zapisywaniu; zostały w "
    u"folderze programu:";
constexpr char16_t kNotSounds[] = u"Te pliki nie są dźwiękami MP3 ani WAV:";
constexpr char16_t kCopyFailed[] = u"Nie udało się skopiować plików:";
constexpr char16_t kDescriptorFailed[] = u"Nie udało się zapisać pliku opisu zestawu:";
constexpr char16_t kGoneBefore[] = u"Zestawu „";
constexpr char16_t kGoneAfter[] = u"” nie ma już w folderze programu.";
constexpr char16_t kTakenAfter[] = u"” już istnieje w folderze programu. Podaj inną nazwę.";
constexpr char16_t kNotRecycledBefore[] = u"Nie udało się przenieść zestawu „";
constexpr char16_t kNotRecycledAfter[] = u"” do Kosza.";
constexpr char16_t kRenameNotRestored[] =
    u"Nie udało się zmienić nazwy zestawu. Zestawu nie udało się przywrócić na miejsce; jest w "
    u"folderze programu w folderze:";

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// How many numbered names a copy tries when each one turns out to exist in the
// set folder already; the folder is new, so only a volume that folds names
// together differently from us gets past the first.
constexpr int kMaxNameRetries = 100;

// Creates the descriptor as a new file and writes the byte-order mark and the
// document. False when the file could not be created or not be written
// completely; a descriptor cut short is removed again.
bool WriteDescriptor(SystemOperations& system, const std::u16string& path, const XmlElement& root) {
    const auto file = system.CreateOutputFile(path);
    if (!file) {
        return false;
    }
    std::string document = XmlPrologue();
    root.Write(document);
    const bool markWritten = system.WriteBytes(*file, kByteOrderMark);
    const bool documentWritten = markWritten && system.WriteBytes(*file, document);
    const bool closed = system.CloseOutputFile(*file);
    if (!documentWritten || !closed) {
        system.RemoveFile(path);
        return false;
    }
    return true;
}

// Copies a sound into the set folder under the name placed for it, moving on
// to the next numbered name while the folder already holds one. Gives the
// name the copy has (or was meant to have) and whether it succeeded.
bool CopyIntoSet(SoundSource& sounds, SoundFileNames& fileNames, const std::u16string& source,
                 const std::u16string& folder, std::u16string& fileName) {
    CopyResult copied = sounds.Copy(source, folder + u'\\' + fileName);
    for (int retry = 0; copied == CopyResult::DestinationExists && retry < kMaxNameRetries;
         ++retry) {
        fileName = fileNames.TakeNextName();
        copied = sounds.Copy(source, folder + u'\\' + fileName);
    }
    return copied == CopyResult::Copied;
}

enum class StagedCopy { Sound, NotSound, Failed };

// Flushes a staged copy to the disk and checks it, beside the copies that
// follow where the system can. What is checked is the copy that goes into
// the set, as flushed: a source swapped after the first check is caught.
class CopyCheck : public SideTask {
public:
    CopyCheck(SystemOperations& system, std::u16string path, size_t row)
        : m_system(system), m_path(std::move(path)), m_row(row) {}
    void Run() override {
        switch (FlushAndCheckSoundFile(m_system, m_path).state) {
            case SoundFileState::Sound:
                m_result = StagedCopy::Sound;
                break;
            case SoundFileState::NotSound:
                m_result = StagedCopy::NotSound;
                break;
            case SoundFileState::Missing:
            case SoundFileState::Unreadable:
                // Not flushed, or not read back: not known to be on the disk.
                m_result = StagedCopy::Failed;
                break;
        }
    }
    size_t Row() const { return m_row; }
    StagedCopy Result() const { return m_result; }

private:
    SystemOperations& m_system;
    const std::u16string m_path;
    const size_t m_row;
    StagedCopy m_result = StagedCopy::Failed;
};

// The checks given to the system to run beside; each is waited for before
// any of them ends, however the staging ends: no check is left running on a
// copy that a failed run then removes.
class CopyChecks {
public:
    explicit CopyChecks(SystemOperations& system) : m_system(system) {}
    ~CopyChecks() { m_system.WaitBeside(); }
    CopyChecks(const CopyChecks&) = delete;
    CopyChecks& operator=(const CopyChecks&) = delete;

    void Start(std::u16string path, size_t row, std::uint64_t bytes) {
        m_checks.emplace_back(m_system, std::move(path), row);
        m_system.RunBeside(m_checks.back(), bytes);
    }
    // Waits for every check, and gives each row its result.
    void Finish(std::vector<StagedCopy>& results) {
        m_system.WaitBeside();
        for (const CopyCheck& check : m_checks) {
            results[check.Row()] = check.Result();
        }
    }

private:
    SystemOperations& m_system;
    std::list<CopyCheck> m_checks;  // never moved while a check may run
};

std::u16string FailureReport(const std::vector<std::u16string>& failedCopies,
                             const std::u16string& failedDescriptor) {
    std::u16string report;
    if (!failedCopies.empty()) {
        report = Lines(kCopyFailed, failedCopies);
    }
    if (!failedDescriptor.empty()) {
        if (!report.empty()) {
            report += u"\n\n";
        }
        report += Lines(kDescriptorFailed, {failedDescriptor});
    }
    return report;
}

// A sound file's value: neither empty nor a placeholder.
bool NamesAFile(const std::u16string& value) {
    return !value.empty() && !IsPlaceholder(value);
}

// The set as built in the staging folder: the name each row's copy has in
// it, and what failed.
struct StagedSet {
    std::vector<std::u16string> rowFiles;  // per row: the copy's name, empty for none
    std::vector<std::u16string> failedCopies;
    std::vector<std::u16string> notSounds;  // sources whose copy is no sound
    bool descriptorWritten = false;
    bool stopped = false;  // the user stopped the work before it was built
};

StagedSet BuildStagedSet(SystemOperations& system, SoundSource& sounds, const SetPaths& paths,
                         const std::u16string& author, const std::u16string& description,
                         const std::vector<std::u16string>& rows) {
    StagedSet staged;
    staged.rowFiles.resize(rows.size());
    std::vector<StagedCopy> copies(rows.size(), StagedCopy::Sound);
    CopyChecks checks(system);
    XmlElement root("zykChimes");
    root.SetAttribute("author", ToUtf8(author)).SetAttribute("description", ToUtf8(description));
    SoundFileNames fileNames(system);
    for (size_t row = 0; row < rows.size(); ++row) {
        XmlElement& item = root.AddChild("item");
        item.SetAttribute("type", ToUtf8(EventId(static_cast<unsigned>(row))));
        const std::u16string& value = rows[row];
        if (!NamesAFile(value)) {
            item.SetAttribute("file", ToUtf8(value));
            continue;
        }
        // The copy's name is the source's own file name, whichever separator
        // ends its folder: nothing in a value can lead out of the set folder.
        SoundFileNames::Placement placement = fileNames.Place(value, FileNameOf(value));
        if (placement.needsCopy) {
            system.WorkOnFile(value);
            if (CopyIntoSet(sounds, fileNames, value, paths.stagingFolder, placement.fileName)) {
                checks.Start(paths.stagingFolder + u'\\' + placement.fileName, row,
                             sounds.Size(value));
            } else {
                copies[row] = StagedCopy::Failed;
            }
        }
        staged.rowFiles[row] = placement.fileName;
        item.SetAttribute("file", ToUtf8(paths.name + u'\\' + placement.fileName));
        if (system.WorkStopped()) {
            staged.stopped = true;
            return staged;
        }
    }
    // Every copy is on the disk and checked before the journal is written.
    checks.Finish(copies);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (copies[row] == StagedCopy::Failed) {
            staged.failedCopies.push_back(rows[row]);
        } else if (copies[row] == StagedCopy::NotSound) {
            staged.notSounds.push_back(rows[row]);
        }
    }
    system.WorkOnFile(paths.descriptor);
    staged.descriptorWritten = WriteDescriptor(system, paths.stagingDescriptor, root) &&
                               system.FlushFile(paths.stagingDescriptor);
    return staged;
}

// Why a publication failed; the old set's paths are a replaced set's own, or
// those of the set a rename gives a new name, and journal the one it writes.
std::u16string CauseOf(PublishStep step, const SetPaths& paths, const SetPaths& oldPaths,
                       const std::u16string& journal) {
    switch (step) {
        case PublishStep::OldFolder:
            return Lines(kOldSetBusy, {oldPaths.folder});
        case PublishStep::OldDescriptor:
            return Lines(kOldSetBusy, {oldPaths.descriptor});
        case PublishStep::Recycle:
            return NotRecycledMessage(oldPaths.name);
        case PublishStep::Descriptor:
            return Lines(kDescriptorFailed, {paths.descriptor});
        case PublishStep::Journal:
            return Lines(kWriteFailed, {journal});
        case PublishStep::Aside:
            return Lines(kNoAsideName, {AsideFolder(oldPaths, 1)});
        case PublishStep::Folder:
        case PublishStep::Done:
            break;
    }
    return kFolderFailed;
}

// Removes what a failed run staged, unless a journal stays: then the staging
// is what tells the next start how to finish or undo the publication.
void DiscardRun(SystemOperations& system, const SetPaths& paths) {
    std::u16string leftOver;
    if (system.KindOf(paths.journal) == PathKind::None &&
        system.KindOf(paths.renameJournal) == PathKind::None) {
        ClearStaging(system, paths, leftOver);
    }
}

// Finishes or undoes what an interrupted publication of this set left, and
// says so. False when something under its names is left that no run may
// touch; the user has heard what.
bool RecoverBeforeGenerating(WindowOperations& window, SystemOperations& system,
                             const SetPaths& paths, const char16_t* notDone) {
    Recovery recovery;
    RecoverSet(system, paths, recovery);
    const std::u16string report = RecoveryReport(recovery);
    if (!report.empty()) {
        window.ShowMessage(report, kSuccessCaption, MessageIcon::Information);
    }
    if (!recovery.leftAlone.empty()) {
        window.ShowMessage(LeftAloneReport(recovery.leftAlone) + u"\n\n" + notDone, kErrorCaption,
                           MessageIcon::Error);
        return false;
    }
    return true;
}

// Whether what stands under the set's names may be written: nothing there,
// or a set (then replace is true). Anything else is named to the user.
bool MayWrite(WindowOperations& window, SystemOperations& system, const SetPaths& paths,
              WorkKind work, const char16_t* notDone, bool& replace) {
    const SetFound found = ExamineSet(system, paths);
    replace = found.state == SetOnDisk::Set;
    const std::u16string problem = SetProblem(found, paths);
    if (problem.empty()) {
        return true;
    }
    // Something that is not a set is named with its own sentence (an install
    // has no name to change, so it says what the user can do); the other
    // problems say the set was not saved.
    if (found.state == SetOnDisk::NotASet) {
        window.ShowMessage(work == WorkKind::Install
                               ? kNotASetBefore + paths.name + kNotASetInstallAfter
                               : problem,
                           kErrorCaption, MessageIcon::Error);
        return false;
    }
    window.ShowMessage(problem + u"\n\n" + notDone, kErrorCaption, MessageIcon::Error);
    return false;
}

}  // namespace

std::u16string ListedSetProblem(const SetFound& found, const SetPaths& paths) {
    const std::u16string problem =
        found.state == SetOnDisk::None ? std::u16string() : SetProblem(found, paths);
    return problem.empty() ? kGoneBefore + paths.name + kGoneAfter : problem;
}

std::u16string NotRecycledMessage(const std::u16string& name) {
    return kNotRecycledBefore + name + kNotRecycledAfter;
}

std::u16string NameTakenMessage(const std::u16string& name) {
    return kSetExistsBefore + name + kTakenAfter;
}

std::u16string SetProblem(const SetFound& found, const SetPaths& paths) {
    switch (found.state) {
        case SetOnDisk::None:
        case SetOnDisk::Set:
            return {};
        case SetOnDisk::HasLink:
            return Lines(kLinkFound, {found.link});
        case SetOnDisk::Busy:
            return Lines(kOldSetBusy, {paths.descriptor});
        case SetOnDisk::NotASet:
            break;
    }
    return kNotASetBefore + paths.name + kNotASetAfter;
}

// The files among the rows that are not real MP3 or WAV sounds by their
// content; those missing or unreadable are kept for Unavailable. A file
// is checked once, however many rows name it, as Windows compares paths.
std::vector<std::u16string> FileSoundSource::NotSounds(const std::vector<std::u16string>& values) {
    std::vector<std::u16string> found;
    std::set<std::u16string> checked;
    m_unavailable.clear();
    for (const std::u16string& value : values) {
        if (!NamesAFile(value) || !checked.insert(m_system.UpperCase(value)).second) {
            continue;
        }
        const SoundFileCheck check = CheckSoundFile(m_system, value);
        m_sizes[value] = check.size;
        if (check.state == SoundFileState::NotSound) {
            found.push_back(value);
        } else if (check.state != SoundFileState::Sound) {
            m_unavailable.push_back(value);
        }
    }
    return found;
}

std::uint64_t FileSoundSource::Size(const std::u16string& value) {
    const auto found = m_sizes.find(value);
    return found == m_sizes.end() ? 0 : found->second;
}

CopyResult FileSoundSource::Copy(const std::u16string& value, const std::u16string& destination) {
    return m_system.CopySoundFile(value, destination);
}

// The bytes the staged copies will take: each sound once.
std::uint64_t TotalBytes(SoundSource& sounds, const std::vector<std::u16string>& rows) {
    std::map<std::u16string, bool> counted;
    std::uint64_t total = 0;
    for (const std::u16string& value : rows) {
        if (NamesAFile(value) && !counted[value]) {
            counted[value] = true;
            total += sounds.Size(value);
        }
    }
    return total;
}

std::u16string CheckedSetName(WindowOperations& window, SystemOperations& system,
                              const std::u16string& raw) {
    const std::u16string name = SanitizeSetName(raw, system);
    if (name.empty()) {
        window.ShowMessage(kEmptyName, kErrorCaption, MessageIcon::Error);
        return {};
    }
    // A device name would send the copies and the descriptor to a device.
    if (IsReservedDeviceName(name)) {
        window.ShowMessage(kReservedBefore + name + kReservedAfter, kErrorCaption,
                           MessageIcon::Error);
        return {};
    }
    return name;
}

SavedSet SaveSet(WindowOperations& window, SystemOperations& system, const SetToSave& set,
                 SoundSource& sounds) {
    SavedSet result;
    const std::u16string& name = set.name;
    const std::u16string programDirectory = FolderOf(system.ProgramPath());
    const SetPaths paths = SetPathsFor(programDirectory, name);
    result.paths = paths;
    if (!FitsPathLimit(paths)) {
        window.ShowMessage(kTooLong, kErrorCaption, MessageIcon::Error);
        return result;
    }
    const bool renaming = !set.renameFrom.empty();
    const SetPaths oldPaths = renaming ? SetPathsFor(programDirectory, set.renameFrom) : paths;
    const char16_t* const notDone = renaming ? kNotRenamed : kNotSaved;
    // One window at a time saves in a folder: another one's staging would
    // look like what a crash left.
    const SavingLock lock(system, programDirectory);
    if (!lock.Held()) {
        window.ShowMessage(std::u16string(kAnotherWindowSaves) + u"\n\n" + notDone, kErrorCaption,
                           MessageIcon::Error);
        return result;
    }
    bool replace = false;
    if (!RecoverBeforeGenerating(window, system, paths, notDone) ||
        !MayWrite(window, system, paths, set.work, notDone, replace)) {
        return result;
    }
    // A rename never replaces a set that took the new name meanwhile.
    if (renaming && replace) {
        window.ShowMessage(NameTakenMessage(name), kErrorCaption, MessageIcon::Error);
        return result;
    }

    const std::vector<std::u16string>& rows = set.rows;
    const std::vector<std::u16string> notSounds = sounds.NotSounds(rows);
    if (!notSounds.empty()) {
        window.ShowMessage(Lines(kNotSounds, notSounds) + u"\n\n" + notDone, kErrorCaption,
                           MessageIcon::Error);
        return result;
    }
    // A source that is gone stops the save before the question, with what a
    // failed copy says.
    const std::vector<std::u16string> unavailable = sounds.Unavailable();
    if (!unavailable.empty()) {
        const std::u16string cause = FailureReport(unavailable, u"");
        window.ShowMessage(replace
                               ? kReplaceFailedBefore + name + kReplaceFailedAfter + u"\n\n" + cause
                               : cause + u"\n\n" + notDone,
                           kErrorCaption, MessageIcon::Error);
        return result;
    }
    const std::u16string question = kSetExistsBefore + name + kReplaceAfter;
    if (replace && !set.stageBeforeAsking && !window.AskYesNo(question, kSuccessCaption)) {
        return result;
    }

    // The new set is built under names the plug-in never reads, and takes
    // its own names only once every part of it is written and on the disk.
    // A failure leaves nothing of this run; the user hears what failed. A
    // stop the user asked for ends the work the same way, without a word.
    WorkScope work(system, set.work, name, TotalBytes(sounds, rows));
    const auto failed = [&](const std::u16string& cause) {
        work.End();
        if (system.WorkStopped()) {
            return result;
        }
        const std::u16string text =
            replace ? kReplaceFailedBefore + name + kReplaceFailedAfter + u"\n\n" + cause
                    : cause + u"\n\n" + notDone;
        window.ShowMessage(text, kErrorCaption, MessageIcon::Error);
        return result;
    };
    std::u16string leftOver;
    if (!ClearStaging(system, paths, leftOver)) {
        return failed(LeftAloneReport({leftOver}));
    }
    if (!system.MakeFolder(paths.stagingFolder)) {
        return failed(kFolderFailed);
    }
    const StagedSet staged =
        BuildStagedSet(system, sounds, paths, set.author, set.description, rows);
    if (staged.stopped || system.WorkStopped()) {
        DiscardRun(system, paths);
        return failed({});
    }
    if (!staged.failedCopies.empty() || !staged.notSounds.empty() || !staged.descriptorWritten) {
        DiscardRun(system, paths);
        // A damaged source is the whole story: the user hears that, not
        // that a copy or a replace failed.
        const std::u16string damage = sounds.Damage(staged.notSounds);
        if (!damage.empty()) {
            work.End();
            window.ShowMessage(damage, kErrorCaption, MessageIcon::Error);
            return result;
        }
        if (!staged.notSounds.empty()) {
            return failed(Lines(kNotSounds, staged.notSounds));
        }
        return failed(
            FailureReport(staged.failedCopies, staged.descriptorWritten ? u"" : paths.descriptor));
    }

    // Invariant: with stageBeforeAsking the question comes only once the
    // whole set lies staged and checked; "Nie" removes the staging and
    // leaves the program folder as it was.
    if (replace && set.stageBeforeAsking) {
        work.End();
        if (!window.AskYesNo(question, kSuccessCaption)) {
            DiscardRun(system, paths);
            return result;
        }
    }

    // What was examined before the question is examined again: it may have
    // changed while the question was open.
    const SetFound now = ExamineSet(system, paths);
    if (now.state != (replace ? SetOnDisk::Set : SetOnDisk::None)) {
        DiscardRun(system, paths);
        const std::u16string problem = SetProblem(now, paths);
        return failed(problem.empty() ? kNotASetBefore + name + kNotASetAfter : problem);
    }
    if (renaming) {
        const SetFound old = ExamineSet(system, oldPaths);
        if (old.state != SetOnDisk::Set) {
            DiscardRun(system, paths);
            return failed(ListedSetProblem(old, oldPaths));
        }
    }
    const PublishResult published = replace    ? ReplaceSet(system, paths)
                                    : renaming ? RenameStagedSet(system, oldPaths, paths)
                                               : PublishNewSet(system, paths);
    if (published.failed != PublishStep::Done) {
        const std::u16string cause = CauseOf(published.failed, paths, oldPaths,
                                             renaming ? paths.renameJournal : paths.journal);
        work.End();
        if (published.restored && system.WorkStopped()) {
            DiscardRun(system, paths);
            return result;
        }
        if (!published.restored && !replace && !renaming) {
            // What stays is finished by the next start, as after a crash.
            window.ShowMessage(cause + u"\n\n" + kNotSaved, kErrorCaption, MessageIcon::Error);
            return result;
        }
        if (!published.restored && renaming) {
            // The old set could not be put back: the user learns where it is,
            // and the next start tries again.
            window.ShowMessage(Lines(kRenameNotRestored, {published.keptAside}) + u"\n\n" + cause,
                               kErrorCaption, MessageIcon::Error);
            return result;
        }
        if (!published.restored) {
            // The old set could not be put back: the user learns where it is,
            // and the next start tries again.
            window.ShowMessage(
                Lines(kReplaceFailedBefore + name + kNotRestoredAfter, {published.keptAside}) +
                    u"\n\n" + cause,
                kErrorCaption, MessageIcon::Error);
            return result;
        }
        DiscardRun(system, paths);
        // The old set is back; what of ours could not be removed is named
        // (the journal stays with it, for the next start to finish).
        std::vector<std::u16string> left;
        for (const std::u16string& path : {published.keptAside, published.journalKept}) {
            if (!path.empty()) {
                left.push_back(path);
            }
        }
        return failed(left.empty() ? cause : cause + u"\n\n" + Lines(kNotRemoved, left));
    }
    work.End();
    result.saved = true;
    result.rowFiles = staged.rowFiles;
    result.keptAside = published.keptAside;
    result.journalKept = published.journalKept;
    return result;
}

std::u16string LeftBehindReport(const SavedSet& saved) {
    std::u16string text;
    if (!saved.keptAside.empty()) {
        text = KeptAsideReport({saved.keptAside});
    }
    if (!saved.journalKept.empty()) {
        text += (text.empty() ? u"" : u"\n\n") + Lines(kNotRemoved, {saved.journalKept});
    }
    return text;
}
