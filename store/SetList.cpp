#include "store/SetList.h"

#include <utility>

#include "catalogue/Catalogue.h"
#include "store/LoadSet.h"
#include "store/PublishSet.h"
#include "text/DecimalText.h"

namespace {

// The descriptor's bytes and last write from one open of it. Invariant: only
// a plain file (OpenInputFile never opens a link) of at most
// kMaxDescriptorBytes is read, as a load reads it.
bool ReadDescriptor(SystemOperations& system, const std::u16string& path, std::string& bytes,
                    DosTime& modified) {
    const auto file = system.OpenInputFile(path);
    if (!file) {
        return false;
    }
    std::uint64_t size = 0;
    bool read = system.InputFileSize(*file, size) && size <= kMaxDescriptorBytes &&
                system.InputFileModified(*file, modified);
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = size == 0 || system.ReadInputAt(*file, 0, bytes.data(), bytes.size());
    }
    system.CloseInputFile(*file);
    return read;
}

// Which of the 2-4, 22-24, ... forms a Polish count of things takes: "2 pliki"
// beside "1 plik" and "5 plików".
enum class CountForm { One, Few, Many };

CountForm FormOf(int count) {
    if (count == 1) {
        return CountForm::One;
    }
    const int last = count % 10;
    const int lastTwo = count % 100;
    return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? CountForm::Few
                                                                    : CountForm::Many;
}

std::u16string Counted(int count, const char16_t* one, const char16_t* few, const char16_t* many) {
    switch (FormOf(count)) {
        case CountForm::One:
            return DecimalText(count) + one;
        case CountForm::Few:
            return DecimalText(count) + few;
        case CountForm::Many:
            break;
    }
    return DecimalText(count) + many;
}

// One set as the list shows it; false when what stands under its names is no
// set to list.
bool ReadListedSet(SystemOperations& system, const SetPaths& paths, ListedSet& set) {
    // The same rules as ExamineSet's, applied with one read: a plain
    // descriptor, a plain folder or none, no link in the folder, and a
    // descriptor the reader accepts.
    if (system.KindOf(paths.descriptor) != PathKind::File ||
        system.KindOf(paths.journal) != PathKind::None ||
        system.KindOf(paths.deleteJournal) != PathKind::None ||
        system.KindOf(paths.renameJournal) != PathKind::None) {
        return false;
    }
    const PathKind folder = system.KindOf(paths.folder);
    if (folder != PathKind::None && folder != PathKind::Folder) {
        return false;
    }
    std::u16string link;
    if (folder == PathKind::Folder && (!FindLink(system, paths.folder, link) || !link.empty())) {
        return false;
    }
    std::string bytes;
    if (!ReadDescriptor(system, paths.descriptor, bytes, set.modified)) {
        return false;
    }
    const LoadResult loaded = LoadSetFromBytes(paths.descriptor, bytes, system);
    if (!loaded.loaded) {
        return false;
    }
    const LoadedSet& read = loaded.set;
    set.name = read.name;
    set.author = read.author;
    for (size_t event = 0; event < read.rows.size(); ++event) {
        if (!read.rows[event].empty() || !read.writtenFiles[event].empty()) {
            ++set.sounds;
        }
    }
    set.missingFiles = static_cast<int>(read.missingFiles.size());
    set.unreadableFiles = static_cast<int>(read.unreadableFiles.size());
    set.notSounds = static_cast<int>(read.notSounds.size());
    set.damaged = read.ignored > 0 || !read.skippedValues.empty();
    return true;
}

}  // namespace

bool FindSetNames(SystemOperations& system, const std::u16string& programDirectory,
                  std::vector<std::u16string>& names) {
    names.clear();
    std::vector<FolderEntry> entries;
    if (!system.FolderEntries(programDirectory, entries)) {
        return false;
    }
    for (const FolderEntry& entry : entries) {
        // A set is named by its descriptor, a plain file "<name>.xml"; the
        // staging descriptor ends otherwise and is never taken for one.
        if (entry.kind == PathKind::File && IsDescriptorFileName(entry.name) &&
            entry.name.size() > 4) {
            names.push_back(entry.name.substr(0, entry.name.size() - 4));
        }
    }
    return true;
}

void ReadListedSets(SystemOperations& system, const std::u16string& programDirectory,
                    const std::vector<std::u16string>& names, std::vector<ListedSet>& sets,
                    const std::atomic<bool>* stop) {
    sets.clear();
    for (const std::u16string& name : names) {
        if (stop != nullptr && stop->load()) {
            return;
        }
        ListedSet set;
        if (ReadListedSet(system, SetPathsFor(programDirectory, name), set)) {
            sets.push_back(std::move(set));
        }
    }
}

bool ListSets(SystemOperations& system, const std::u16string& programDirectory,
              std::vector<ListedSet>& sets) {
    sets.clear();
    std::vector<std::u16string> names;
    if (!FindSetNames(system, programDirectory, names)) {
        return false;
    }
    ReadListedSets(system, programDirectory, names, sets, nullptr);
    return true;
}

std::u16string SoundsText(const ListedSet& set) {
    return DecimalText(set.sounds) + u" z " + DecimalText(static_cast<long>(kEventCount));
}

std::u16string StateText(const ListedSet& set) {
    std::u16string text;
    const auto add = [&text](const std::u16string& part) {
        text += (text.empty() ? u"" : u", ") + part;
    };
    if (set.damaged) {
        add(u"opis uszkodzony");
    }
    if (set.missingFiles > 0) {
        add(u"brak " + Counted(set.missingFiles, u" pliku", u" plików", u" plików"));
    }
    if (set.notSounds > 0) {
        add(Counted(set.notSounds, u" plik nie jest dźwiękiem", u" pliki nie są dźwiękami",
                    u" plików nie jest dźwiękami"));
    }
    if (set.unreadableFiles > 0) {
        add(Counted(set.unreadableFiles, u" pliku nie można odczytać",
                    u" plików nie można odczytać", u" plików nie można odczytać"));
    }
    return text.empty() ? u"w porządku" : text;
}
