#include "packs/PackSet.h"

#include <map>
#include <set>
#include <vector>

#include "generate/GenerateSet.h"
#include "sound/SoundCheck.h"
#include "store/LoadSet.h"
#include "store/RecoverSets.h"
#include "store/SanitizeSetName.h"
#include "system/WorkScope.h"
#include "text/DecimalText.h"
#include "text/Paths.h"
#include "text/ShownText.h"
#include "zip/ZipWriter.h"

namespace {

constexpr char16_t kSaveFirst[] =
    u"Najpierw zapisz zestaw przyciskiem „Generuj”, a potem go spakuj.";
constexpr char16_t kPackFailed[] = u"Nie udało się spakować zestawu do pliku:\n";
constexpr char16_t kPackedBefore[] = u"Zestaw „";
constexpr char16_t kPackedAfter[] = u"” spakowano do pliku:\n";
constexpr char16_t kOutsideTheSet[] =
    u"Tego zestawu nie można spakować: jego opis wskazuje dźwięki spoza folderu zestawu, "
    u"których paczka nie zawierałaby. Zapisz zestaw przyciskiem „Generuj”, który skopiuje "
    u"wszystkie dźwięki do jego folderu, i spakuj go ponownie. Dźwięki spoza folderu:";
constexpr char16_t kTemporarySuffix[] = u".tonvaro-paczka";
constexpr int kMaxTemporaryNumber = 100;

// Sounds are read and written through one buffer of this size.
constexpr std::size_t kChunkSize = 1 << 20;

// The pack's bytes go to the temporary file at the offsets the writer gives.
class FileSink : public ZipSink {
public:
    FileSink(SystemOperations& system, SystemOperations::FileHandle file)
        : m_system(system), m_file(file) {}
    bool WriteAt(std::uint64_t offset, const char* data, std::size_t size) override {
        return m_system.WriteBytesAt(m_file, offset, std::string_view(data, size));
    }

private:
    SystemOperations& m_system;
    SystemOperations::FileHandle m_file;
};

// A file opened for reading, closed when this ends.
class InputFile {
public:
    InputFile(SystemOperations& system, const std::u16string& path)
        : m_system(system), m_file(system.OpenInputFile(path)) {}
    ~InputFile() {
        if (m_file) {
            m_system.CloseInputFile(*m_file);
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool Open() const { return m_file.has_value(); }
    SystemOperations::FileHandle Handle() const { return *m_file; }

private:
    SystemOperations& m_system;
    std::optional<SystemOperations::FileHandle> m_file;
};

// One file of the set to pack: where it is and its name in the pack.
struct PackedFile {
    std::u16string path;
    std::u16string entry;
};

// Whether path is a file right inside folder (no deeper), regardless of
// case; gives its file name.
bool IsFileInside(SystemOperations& system, const std::u16string& folder,
                  const std::u16string& path, std::u16string& fileName) {
    const size_t start = FileNameStart(path);
    if (start != folder.size() + 1 ||
        system.UpperCase(path.substr(0, folder.size())) != system.UpperCase(folder)) {
        return false;
    }
    fileName = path.substr(start);
    return IsPlainFileName(fileName);
}

// The set's sounds that lie in its own folder, each once, in the order the
// descriptor names them; a value pointing elsewhere is not the set's and is
// left out. The problems of those sounds go to problems.
std::vector<PackedFile> SoundsToPack(SystemOperations& system, const SetPaths& paths,
                                     const LoadedSet& set, std::u16string& problems) {
    std::vector<PackedFile> files;
    std::set<std::u16string> seen;
    std::u16string fileName;
    for (const std::u16string& row : set.rows) {
        if (IsFileInside(system, paths.folder, row, fileName) &&
            seen.insert(system.UpperCase(fileName)).second) {
            files.push_back({row, paths.name + u'/' + fileName});
        }
    }
    const auto inside = [&](const std::vector<std::u16string>& all) {
        std::vector<std::u16string> found;
        for (const std::u16string& path : all) {
            if (IsFileInside(system, paths.folder, path, fileName)) {
                found.push_back(path);
            }
        }
        return found;
    };
    problems = SoundFileProblems(inside(set.notSounds), inside(set.missingFiles),
                                 inside(set.unreadableFiles));
    return files;
}

// The values of the descriptor that name a file other than by a path
// relative to the descriptor into the set's own folder: an absolute path, or
// one leading elsewhere. A pack of such a set would carry this machine's
// paths and lack those sounds, and an install of it would fail.
std::vector<std::u16string> ValuesOutsideTheSet(SystemOperations& system, const SetPaths& paths,
                                                const LoadedSet& set) {
    std::vector<std::u16string> outside;
    std::u16string fileName;
    for (const std::u16string& written : set.writtenFiles) {
        if (!written.empty() &&
            (IsAbsolutePath(written) || IsNetworkOrDevicePath(written) ||
             !IsFileInside(system, paths.folder, ResolvePath(paths.programDirectory, written),
                           fileName))) {
            outside.push_back(ShownText(written));
        }
    }
    return outside;
}

// Reads a whole file of at most limit bytes through its handle.
bool ReadWhole(SystemOperations& system, SystemOperations::FileHandle file, std::uint64_t limit,
               std::string& bytes) {
    std::uint64_t size = 0;
    if (!system.InputFileSize(file, size) || size > limit) {
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        size_t got = 0;
        if (!system.ReadInput(file, bytes.data() + done, bytes.size() - done, got) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// Copies one sound into the pack, chunk by chunk through buffer: exactly the
// size its handle had when it was opened.
bool PackSound(SystemOperations& system, ZipWriter& writer, const PackedFile& sound,
               std::string& buffer) {
    const InputFile input(system, sound.path);
    std::uint64_t size = 0;
    DosTime modified;
    if (!input.Open() || !system.InputFileSize(input.Handle(), size) ||
        !system.InputFileModified(input.Handle(), modified) ||
        writer.BeginFile(sound.entry, modified) != ZipProblem::None) {
        return false;
    }
    system.WorkOnFile(sound.path);
    std::uint64_t left = size;
    while (left > 0) {
        size_t got = 0;
        const size_t wanted = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
        if (!system.ReadInput(input.Handle(), buffer.data(), wanted, got) || got == 0 ||
            writer.WriteFileData(buffer.data(), got) != ZipProblem::None) {
            return false;
        }
        left -= got;
        system.WorkDone(got);
        if (system.WorkStopped()) {
            return false;
        }
    }
    return writer.EndFile() == ZipProblem::None;
}

// A new temporary file beside the target, under the first free name.
std::optional<SystemOperations::FileHandle> CreateTemporary(SystemOperations& system,
                                                            const std::u16string& target,
                                                            std::u16string& temporary) {
    for (int number = 1; number <= kMaxTemporaryNumber; ++number) {
        temporary = PackTemporaryName(target, number);
        if (system.KindOf(temporary) != PathKind::None) {
            continue;
        }
        if (const auto file = system.CreateOutputFile(temporary)) {
            return file;
        }
    }
    return std::nullopt;
}

// Whether the target would overwrite a part of the set itself.
bool IsPartOfSet(SystemOperations& system, const SetPaths& paths, const std::u16string& target) {
    const std::u16string upper = system.UpperCase(WithBackslashes(target));
    const std::u16string folder = system.UpperCase(paths.folder + u'\\');
    return upper == system.UpperCase(paths.descriptor) ||
           upper.compare(0, folder.size(), folder) == 0;
}

}  // namespace

std::optional<SetPaths> FindSetToPack(WindowOperations& window, SystemOperations& system,
                                      bool unsavedWork) {
    const std::u16string name = SanitizeSetName(window.FieldText(kSetNameField), system);
    if (!unsavedWork && !name.empty() && !IsReservedDeviceName(name)) {
        const SetPaths paths = SetPathsFor(FolderOf(system.ProgramPath()), name);
        if (ExamineSet(system, paths).state == SetOnDisk::Set) {
            return paths;
        }
    }
    window.ShowMessage(kSaveFirst, kErrorCaption, MessageIcon::Error);
    return std::nullopt;
}

std::u16string PackTemporaryName(const std::u16string& target, int number) {
    return target + kTemporarySuffix + (number > 1 ? DecimalText(number) : u"");
}

bool PackSet(WindowOperations& window, SystemOperations& system, const OemCodePage& oem,
             const SetPaths& paths, const std::u16string& target) {
    // A stop the user asked for ends the work as a failure does, without a
    // word.
    const auto failed = [&] {
        system.EndWork();
        if (!system.WorkStopped()) {
            window.ShowMessage(kPackFailed + target, kErrorCaption, MessageIcon::Error);
        }
        return false;
    };
    // The descriptor is read once: the bytes checked are the bytes packed.
    std::string descriptor;
    DosTime descriptorModified;
    {
        const InputFile input(system, paths.descriptor);
        if (!input.Open() || !ReadWhole(system, input.Handle(), kMaxDescriptorBytes, descriptor) ||
            !system.InputFileModified(input.Handle(), descriptorModified)) {
            return failed();
        }
    }
    std::map<std::u16string, std::uint64_t> sizes;
    const LoadResult loaded =
        LoadSetFromBytes(paths.descriptor, descriptor, [&](const std::u16string& path) {
            const SoundFileCheck check = CheckSoundFile(system, path);
            sizes[path] = check.size;
            return check.state;
        });
    if (!loaded.loaded) {
        return failed();
    }
    const std::vector<std::u16string> outside = ValuesOutsideTheSet(system, paths, loaded.set);
    if (!outside.empty()) {
        window.ShowMessage(Lines(kOutsideTheSet, outside), kErrorCaption, MessageIcon::Error);
        return false;
    }
    std::u16string problems;
    const std::vector<PackedFile> sounds = SoundsToPack(system, paths, loaded.set, problems);
    if (!problems.empty()) {
        window.ShowMessage(problems, kErrorCaption, MessageIcon::Error);
        return false;
    }
    const PathKind targetKind = system.KindOf(target);
    if ((targetKind != PathKind::None && targetKind != PathKind::File) ||
        IsPartOfSet(system, paths, target)) {
        return failed();
    }

    // Invariant: the target is touched only by the one move below, of a
    // whole pack that is flushed to the disk; every other way out removes
    // the temporary file.
    std::uint64_t total = descriptor.size();
    for (const PackedFile& sound : sounds) {
        total += sizes[sound.path];
    }
    const WorkScope work(system, WorkKind::Pack, paths.name, total);
    std::u16string temporary;
    const auto file = CreateTemporary(system, target, temporary);
    if (!file) {
        return failed();
    }
    FileSink sink(system, *file);
    ZipWriter writer(sink, oem);
    bool written = writer.BeginFile(paths.name + u".xml", descriptorModified) == ZipProblem::None &&
                   writer.WriteFileData(descriptor.data(), descriptor.size()) == ZipProblem::None &&
                   writer.EndFile() == ZipProblem::None;
    system.WorkDone(descriptor.size());
    std::string buffer(kChunkSize, '\0');
    for (size_t i = 0; written && i < sounds.size(); ++i) {
        written = PackSound(system, writer, sounds[i], buffer);
    }
    written = written && writer.Finish() == ZipProblem::None;
    const bool closed = system.CloseOutputFile(*file);
    if (!written || !closed || !system.FlushFile(temporary) ||
        !system.MoveOverFile(temporary, target)) {
        system.RemoveFile(temporary);
        return failed();
    }
    system.EndWork();
    window.ShowMessage(kPackedBefore + paths.name + kPackedAfter + target, kSuccessCaption,
                       MessageIcon::Information);
    return true;
}
