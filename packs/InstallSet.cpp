#include "packs/InstallSet.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "store/LoadSet.h"
#include "store/RecoverSets.h"
#include "store/SanitizeSetName.h"
#include "store/SaveSet.h"
#include "text/DecimalText.h"
#include "text/Paths.h"
#include "text/ShownText.h"
#include "zip/ZipNames.h"
#include "zip/ZipProblem.h"
#include "zip/ZipReader.h"

namespace {

constexpr char16_t kInstallFailed[] = u"Nie udało się zainstalować zestawu z pliku:";
constexpr char16_t kUnreadable[] = u"Nie można odczytać pliku.";
constexpr char16_t kNoDescriptor[] =
    u"W paczce nie ma pliku opisu zestawu dźwięków (pliku .xml na jej początku lub w jednym "
    u"jej folderze).";
constexpr char16_t kManyDescriptors[] = u"W paczce jest więcej niż jeden plik opisu zestawu:";
constexpr char16_t kTooManyCandidates[] =
    u"Paczka zawiera zbyt wiele plików .xml, by mogła być jednym zestawem dźwięków.";
// A set has one descriptor; a pack may hold a few other XML files beside it.
// More than this are never read: each may inflate to 1 MB.
constexpr std::size_t kMaxDescriptorCandidates = 8;
constexpr char16_t kNotInPack[] = u"Tych plików dźwiękowych nie ma w paczce:";
constexpr char16_t kNoName[] = u"Z nazwy pliku opisu zestawu nie powstaje nazwa zestawu:";
constexpr char16_t kSkippedFiles[] = u"Pominięto pliki z paczki, które nie należą do zestawu:";
constexpr char16_t kMoreSkipped[] = u"Pozostałe pominięte pliki: ";
constexpr char16_t kDamagedBefore[] = u"Paczka jest uszkodzona: plik „";
constexpr char16_t kBadCrcAfter[] = u"” nie zgadza się ze swoją sumą kontrolną.";
constexpr char16_t kBadSizeAfter[] = u"” ma inny rozmiar, niż podaje paczka.";
constexpr char16_t kBadDataAfter[] = u"” ma uszkodzone dane i nie daje się rozpakować.";
constexpr char16_t kNotSoundAfter[] = u"” nie jest dźwiękiem MP3 ani WAV.";

// The pack, read through one handle that nobody may write while it is open.
class PackFile : public ZipSource {
public:
    PackFile(SystemOperations& system, SystemOperations::FileHandle file, std::uint64_t size)
        : m_system(system), m_file(file), m_size(size) {}
    std::uint64_t Size() override { return m_size; }
    bool Read(std::uint64_t offset, char* buffer, std::size_t count) override {
        return m_system.ReadInputAt(m_file, offset, buffer, count);
    }

private:
    SystemOperations& m_system;
    SystemOperations::FileHandle m_file;
    std::uint64_t m_size;
};

// Collects an entry's content in memory: only for a descriptor, whose
// declared size is checked first and which ExtractEntry never lets pass it.
class TextOutput : public ZipOutput {
public:
    bool Write(const char* data, std::size_t size) override {
        m_bytes.append(data, size);
        return true;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Streams an entry into a file of ours, chunk by chunk.
class FileOutput : public ZipOutput {
public:
    FileOutput(SystemOperations& system, SystemOperations::FileHandle file)
        : m_system(system), m_file(file) {}
    bool Write(const char* data, std::size_t size) override {
        if (!m_system.WriteBytes(m_file, std::string_view(data, size))) {
            return false;
        }
        m_system.WorkDone(size);
        return !m_system.WorkStopped();
    }

private:
    SystemOperations& m_system;
    SystemOperations::FileHandle m_file;
};

// What follows the entry's name when its content is not what the pack
// declares; null for a problem that is no damage of the pack (a write that
// failed, a stop, no memory).
const char16_t* DamageOf(ZipProblem problem) {
    switch (problem) {
        case ZipProblem::CrcMismatch:
            return kBadCrcAfter;
        case ZipProblem::PastDeclaredSize:
        case ZipProblem::SizeMismatch:
            return kBadSizeAfter;
        case ZipProblem::DataEndsEarly:
        case ZipProblem::TrailingData:
        case ZipProblem::CorruptData:
            return kBadDataAfter;
        default:
            return nullptr;
    }
}

// When an entry was last written: its extended timestamp where it has one,
// else its DOS date and time.
ModifiedTime ModifiedOf(const ZipEntry& entry) {
    ModifiedTime modified;
    modified.universal = entry.hasUnixModified;
    modified.unixSeconds = entry.unixModified;
    modified.local = entry.modified;
    return modified;
}

// The message of an install refused: the pack's path, an empty line, why.
std::u16string InstallFailure(const std::u16string& packPath, const std::u16string& reason) {
    return Lines(kInstallFailed, {packPath}) + u"\n\n" + reason;
}

// The sounds of a pack, each named by the path a load of its descriptor
// gives it: the pack's own path, a backslash, the entry's name.
class PackSounds : public SoundSource {
public:
    PackSounds(SystemOperations& system, ZipSource& pack, std::u16string packPath)
        : m_system(system), m_pack(pack), m_packPath(std::move(packPath)) {}

    void Add(const std::u16string& value, const ZipEntry& entry) { m_entries[value] = &entry; }

    // Nothing is written before the pack is checked whole; each sound's
    // content is checked as its staged copy is, once it is inflated.
    std::vector<std::u16string> NotSounds(const std::vector<std::u16string>&) override {
        return {};
    }
    std::uint64_t Size(const std::u16string& value) override {
        const auto found = m_entries.find(value);
        return found == m_entries.end() ? 0 : found->second->size;
    }
    CopyResult Copy(const std::u16string& value, const std::u16string& destination) override {
        const auto found = m_entries.find(value);
        if (found == m_entries.end()) {
            return CopyResult::Failed;
        }
        const auto file = m_system.CreateOutputFile(destination);
        if (!file) {
            return m_system.KindOf(destination) == PathKind::None ? CopyResult::Failed
                                                                  : CopyResult::DestinationExists;
        }
        FileOutput output(m_system, *file);
        const ZipEntry& entry = *found->second;
        const ZipProblem problem = ExtractEntry(m_pack, entry, output);
        // The sound keeps the date it has in the pack, so that a pack made
        // again from the installed set carries the same dates.
        const bool dated =
            problem == ZipProblem::None && m_system.SetOutputFileModified(*file, ModifiedOf(entry));
        const bool closed = m_system.CloseOutputFile(*file);
        const char16_t* damage = DamageOf(problem);
        if (damage != nullptr && m_damage.empty()) {
            m_damage = kDamagedBefore + ShownText(found->second->name) + damage;
        }
        if (problem != ZipProblem::None || !dated || !closed) {
            m_system.RemoveFile(destination);
            return CopyResult::Failed;
        }
        return CopyResult::Copied;
    }
    // The first entry found damaged while staging, else the first that is
    // no sound by its content.
    std::u16string Damage(const std::vector<std::u16string>& notSounds) override {
        if (!m_damage.empty()) {
            return InstallFailure(m_packPath, m_damage);
        }
        for (const std::u16string& value : notSounds) {
            const auto found = m_entries.find(value);
            if (found != m_entries.end()) {
                return InstallFailure(
                    m_packPath, kDamagedBefore + ShownText(found->second->name) + kNotSoundAfter);
            }
        }
        return {};
    }

private:
    SystemOperations& m_system;
    ZipSource& m_pack;
    const std::u16string m_packPath;
    std::map<std::u16string, const ZipEntry*> m_entries;
    std::u16string m_damage;  // the sentence for the first damaged entry met
};

// How deep an entry lies: 0 at the top of the pack, 1 in a top folder.
std::size_t Depth(const std::u16string& name) {
    std::size_t depth = 0;
    for (const char16_t unit : name) {
        depth += unit == u'/' ? 1 : 0;
    }
    return depth;
}

// The path a load gives an entry of the pack.
std::u16string PathInPack(const std::u16string& packPath, const std::u16string& name) {
    return packPath + u'\\' + WithBackslashes(name);
}

struct PackDescriptor {
    const ZipEntry* entry = nullptr;
    LoadedSet set;
};

// Finds the pack's one descriptor: an ".xml" at the top or in a top folder
// that the set reader accepts, its sounds looked up among the pack's files
// (each that is there counts as a sound until its copy is checked). Empty
// reason when found; else why there is none.
PackDescriptor FindDescriptor(ZipSource& pack, const std::vector<ZipEntry>& entries,
                              const std::u16string& packPath,
                              const std::map<std::u16string, const ZipEntry*>& files,
                              std::u16string& reason) {
    const auto check = [&](const std::u16string& path) {
        const auto found = files.find(FoldNameCase(path));
        return found == files.end() ? SoundFileState::Missing : SoundFileState::Sound;
    };
    // A descriptor lies at the pack's top, or in its one top folder when
    // everything in the pack lies in that folder.
    std::u16string topFolder;
    bool oneTopFolder = !entries.empty();
    for (const ZipEntry& entry : entries) {
        const std::u16string top = entry.name.substr(0, entry.name.find(u'/'));
        const bool fileAtTop = !entry.folder && top.size() == entry.name.size();
        if (fileAtTop || (!topFolder.empty() && top != topFolder)) {
            oneTopFolder = false;
            break;
        }
        topFolder = top;
    }
    std::vector<const ZipEntry*> candidates;
    for (const ZipEntry& entry : entries) {
        const std::size_t depth = Depth(entry.name);
        if (!entry.folder && IsDescriptorFileName(entry.name) &&
            (depth == 0 || (depth == 1 && oneTopFolder))) {
            candidates.push_back(&entry);
        }
    }
    if (candidates.size() > kMaxDescriptorCandidates) {
        reason = kTooManyCandidates;
        return {};
    }
    std::vector<PackDescriptor> accepted;
    std::vector<std::u16string> refusals;
    for (const ZipEntry* candidate : candidates) {
        const ZipEntry& entry = *candidate;
        const std::u16string path = PathInPack(packPath, entry.name);
        if (entry.size > kMaxDescriptorBytes) {
            refusals.push_back(path + u'\n' + u"plik jest większy niż 1 MB");
            continue;
        }
        TextOutput text;
        const ZipProblem problem = ExtractEntry(pack, entry, text);
        if (problem != ZipProblem::None) {
            refusals.push_back(path + u'\n' + ZipProblemText(problem));
            continue;
        }
        LoadResult loaded = LoadSetFromBytes(path, text.Bytes(), check);
        if (!loaded.loaded) {
            refusals.push_back(path + u'\n' + loaded.reason);
            continue;
        }
        accepted.push_back({&entry, std::move(loaded.set)});
    }
    if (accepted.size() == 1) {
        return std::move(accepted.front());
    }
    if (accepted.empty()) {
        // A single candidate is named with why the reader refused it.
        reason = refusals.size() == 1 ? refusals.front() : kNoDescriptor;
        return {};
    }
    std::vector<std::u16string> names;
    for (const PackDescriptor& descriptor : accepted) {
        names.push_back(ShownText(descriptor.entry->name));
    }
    reason = Lines(kManyDescriptors, names);
    return {};
}

}  // namespace

bool IsPackFileName(const std::u16string& path) {
    return HasExtension(path, u".zip");
}

std::u16string SkippedPackFiles(const std::vector<std::u16string>& names) {
    if (names.empty()) {
        return {};
    }
    // Invariant: at most kListedPackFiles lines below the heading, however
    // many files the pack holds.
    if (names.size() <= static_cast<std::size_t>(kListedPackFiles)) {
        return Lines(kSkippedFiles, names);
    }
    std::vector<std::u16string> lines(names.begin(), names.begin() + (kListedPackFiles - 1));
    lines.push_back(kMoreSkipped +
                    DecimalText(static_cast<int>(names.size()) - (kListedPackFiles - 1)));
    return Lines(kSkippedFiles, lines);
}

InstalledSet InstallSet(WindowOperations& window, SystemOperations& system, const OemCodePage& oem,
                        const std::u16string& packPath) {
    InstalledSet result;
    const auto refuse = [&](const std::u16string& reason) {
        window.ShowMessage(InstallFailure(packPath, reason), kErrorCaption, MessageIcon::Error);
        return result;
    };
    // Nobody may write the pack while it is open: what was checked is what
    // is installed.
    const auto file = system.OpenInputFile(packPath);
    if (!file) {
        return refuse(kUnreadable);
    }
    struct Closer {
        SystemOperations& system;
        SystemOperations::FileHandle file;
        ~Closer() { system.CloseInputFile(file); }
    } closer{system, *file};
    std::uint64_t size = 0;
    if (!system.InputFileSize(*file, size)) {
        return refuse(kUnreadable);
    }
    PackFile pack(system, *file, size);
    const ZipListing listing = ReadZipListing(pack, oem);
    if (listing.problem != ZipProblem::None) {
        std::u16string reason = ZipProblemText(listing.problem);
        if (!listing.problemName.empty()) {
            reason += u"\n" + ShownText(listing.problemName);
        }
        return refuse(reason);
    }

    // Files by the path a load gives them, told apart regardless of case as
    // the pack's names are.
    std::map<std::u16string, const ZipEntry*> files;
    for (const ZipEntry& entry : listing.entries) {
        if (!entry.folder) {
            files[FoldNameCase(PathInPack(packPath, entry.name))] = &entry;
        }
    }
    std::u16string reason;
    const PackDescriptor descriptor =
        FindDescriptor(pack, listing.entries, packPath, files, reason);
    if (!descriptor.entry) {
        return refuse(reason);
    }
    const LoadedSet& loaded = descriptor.set;
    // Every named sound is in the pack, or nothing is installed: a pack never
    // points at the friend's own files.
    std::vector<std::u16string> missing = loaded.missingFiles;
    for (const std::u16string& path : loaded.unreadableFiles) {
        missing.push_back(path);
    }
    if (!missing.empty()) {
        return refuse(Lines(kNotInPack, missing));
    }
    if (SanitizeSetName(loaded.name, system).empty()) {
        return refuse(Lines(kNoName, {ShownText(descriptor.entry->name)}));
    }
    SetToSave set;
    set.name = CheckedSetName(window, system, loaded.name);
    if (set.name.empty()) {
        return result;
    }
    set.work = WorkKind::Install;
    set.author = loaded.author;
    set.description = loaded.description;
    set.rows = loaded.rows;
    // A pack's sounds are known whole only once inflated and checked: the
    // user is asked about a replace only after that.
    set.stageBeforeAsking = true;

    PackSounds sounds(system, pack, packPath);
    std::set<const ZipEntry*> used = {descriptor.entry};
    for (const std::u16string& row : set.rows) {
        const auto found = files.find(FoldNameCase(row));
        if (!row.empty() && found != files.end()) {
            sounds.Add(row, *found->second);
            used.insert(found->second);
        }
    }
    // Only the descriptor and the sounds it names are written; the rest of
    // the pack is named to the user and never written anywhere.
    std::vector<std::u16string> skipped;
    for (const ZipEntry& entry : listing.entries) {
        if (!entry.folder && used.count(&entry) == 0) {
            skipped.push_back(ShownText(entry.name));
        }
    }

    const SavedSet saved = SaveSet(window, system, set, sounds);
    if (!saved.saved) {
        return result;
    }
    result.installed = true;
    result.name = set.name;
    result.descriptor = saved.paths.descriptor;
    std::vector<std::u16string> notes;
    for (const std::u16string& note :
         {LoadNotes(loaded), SkippedPackFiles(skipped), LeftBehindReport(saved)}) {
        if (!note.empty()) {
            notes.push_back(note);
        }
    }
    for (const std::u16string& note : notes) {
        result.notes += (result.notes.empty() ? u"" : u"\n\n") + note;
    }
    return result;
}
