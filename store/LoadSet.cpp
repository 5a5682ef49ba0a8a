#include "store/LoadSet.h"

#include "catalogue/Catalogue.h"
#include "sound/SoundCheck.h"
#include "text/DecimalText.h"
#include "text/Paths.h"
#include "text/ShownText.h"
#include "xml/XmlFile.h"

namespace {

constexpr char16_t kCannotLoad[] = u"Nie udało się wczytać zestawu:\n";
constexpr char16_t kLoadedWithNotes[] = u"Zestaw został wczytany.";
constexpr char16_t kMissingFiles[] = u"Tych plików dźwiękowych nie ma na dysku:";
constexpr char16_t kUnreadableFiles[] = u"Tych plików dźwiękowych nie można odczytać:";
constexpr char16_t kNotUsable[] = u"Tych plików nie można użyć, bo nie są dźwiękami MP3 ani WAV:";
constexpr char16_t kSkippedValues[] =
    u"Pominięto wartości, które nie są plikami MP3 ani WAV ani dźwiękami systemowymi:";
constexpr char16_t kIgnoredEntries[] = u"Pominięte wpisy (nieznane lub powtórzone):";
constexpr char16_t kMoreIgnored[] = u"Pozostałe pominięte wpisy: ";
// What a user who saved a descriptor in another encoding can do about it.
constexpr char16_t kSaveAsUtf8[] =
    u"\nOtwórz plik w Notatniku i zapisz go ponownie, wybierając kodowanie „UTF-8”.";

std::u16string ProblemText(XmlProblem problem, int line) {
    const std::u16string where = u" w wierszu " + DecimalText(line);
    switch (problem) {
        case XmlProblem::InvalidUtf8:
            return u"nieprawidłowy zapis UTF-8" + where + kSaveAsUtf8;
        case XmlProblem::ZeroByte:
            return u"bajt zerowy" + where +
                   u": plik nie jest zapisany w UTF-8 (może w UTF-16 bez znacznika BOM)" +
                   kSaveAsUtf8;
        case XmlProblem::InvalidUtf16:
            return u"nieprawidłowy zapis UTF-16" + where + u" (surogat bez pary)";
        case XmlProblem::TruncatedUtf16:
            return u"nieprawidłowy zapis UTF-16" + where + u" (niepełny znak na końcu pliku)";
        case XmlProblem::DocumentType:
            return u"niedozwolona deklaracja typu dokumentu (DOCTYPE)" + where;
        case XmlProblem::Encoding:
            return u"kodowanie inne niż UTF-8" + where;
        case XmlProblem::TooDeep:
            return u"zbyt głęboko zagnieżdżone elementy" + where;
        case XmlProblem::Syntax:
        case XmlProblem::None:
            break;
    }
    return u"błąd składni" + where;
}

LoadResult Failure(const std::u16string& path, const std::u16string& reason) {
    LoadResult result;
    result.failure = kCannotLoad + path + u'\n' + reason;
    result.reason = reason;
    return result;
}

// An attribute's value as UTF-16, when the element has it. The reader has
// checked the UTF-8 already.
bool FindAttribute(const XmlNode& node, const char* name, std::u16string& text) {
    for (const auto& [key, value] : node.attributes) {
        if (key == name) {
            FromUtf8Strict(value, text);
            return true;
        }
    }
    return false;
}

// An attribute's value as UTF-16; empty when the element has none.
std::u16string Attribute(const XmlNode& node, const char* name) {
    std::u16string text;
    FindAttribute(node, name, text);
    return text;
}

// How the summary names an ignored entry: an item by its type, another
// element (or an item without a type) by its name. Both come from the file
// and go through ShownText.
std::u16string IgnoredEntry(const XmlNode& node, bool repeated) {
    std::u16string type;
    if (node.name == "item" && FindAttribute(node, "type", type)) {
        return u"„" + ShownText(type) + (repeated ? u"” (powtórzony)" : u"”");
    }
    std::u16string name;
    FromUtf8Strict(node.name, name);
    return u"element „" + ShownText(name) + (node.name == "item" ? u"” bez atrybutu „type”" : u"”");
}

// Whether a value may name a sound file: an ordinary path (never a network
// or device one, which is not even looked at) whose file name is that of an
// MP3 or WAV file.
bool MayNameASound(const std::u16string& path) {
    const std::u16string name = FileNameOf(path);
    return IsOrdinaryPath(path) && IsPlainFileName(name) && IsSoundFileName(name);
}

void Section(std::u16string& text, const char16_t* heading,
             const std::vector<std::u16string>& lines) {
    if (lines.empty()) {
        return;
    }
    text += u"\n\n";
    text += heading;
    for (const std::u16string& line : lines) {
        text += u'\n' + line;
    }
}

}  // namespace

bool IsDescriptorFileName(const std::u16string& path) {
    return HasExtension(path, u".xml");
}

LoadResult LoadSet(const std::u16string& path, SystemOperations& system) {
    std::string bytes;
    switch (system.ReadInputFile(path, kMaxDescriptorBytes, bytes)) {
        case FileRead::TooLarge:
            return Failure(path, u"plik jest większy niż 1 MB");
        case FileRead::Failed:
            return Failure(path, u"nie można odczytać pliku");
        case FileRead::Read:
            break;
    }
    return LoadSetFromBytes(path, bytes, system);
}

LoadResult LoadSetFromBytes(const std::u16string& path, const std::string& bytes,
                            SystemOperations& system) {
    return LoadSetFromBytes(path, bytes, [&system](const std::u16string& file) {
        return CheckSoundFile(system, file).state;
    });
}

LoadResult LoadSetFromBytes(const std::u16string& path, const std::string& bytes,
                            const SoundChecker& check) {
    const XmlDocument document = ReadXmlFile(bytes);
    if (document.problem != XmlProblem::None) {
        return Failure(path, ProblemText(document.problem, document.line));
    }
    const XmlNode& root = document.root;
    if (root.name != "zykChimes") {
        return Failure(path, u"element główny w wierszu " + DecimalText(root.line) +
                                 u" nie jest elementem „zykChimes”");
    }

    LoadResult result;
    result.loaded = true;
    LoadedSet& set = result.set;
    set.name = FileNameOf(path);
    if (IsDescriptorFileName(set.name)) {
        set.name.resize(set.name.size() - 4);
    }
    set.author = Attribute(root, "author");
    set.description = Attribute(root, "description");
    set.rows.assign(kEventCount, u"");
    set.writtenFiles.assign(kEventCount, u"");

    // Relative sound paths are relative to the descriptor's folder, which is
    // how the plug-in reads them: descriptors live beside the program.
    const std::u16string folder = FolderOf(path);
    std::vector<bool> named(kEventCount, false);
    for (const XmlNode& item : root.children) {
        const int index = item.name == "item" ? EventIndexOf(Attribute(item, "type")) : -1;
        if (index < 0 || named[static_cast<size_t>(index)]) {
            // Not an event, or one named before: the first counts.
            if (set.ignored++ < kListedIgnored) {
                set.ignoredEntries.push_back(IgnoredEntry(item, index >= 0));
            }
            continue;
        }
        named[static_cast<size_t>(index)] = true;
        const std::u16string value = Attribute(item, "file");
        std::u16string& row = set.rows[static_cast<size_t>(index)];
        if (value.empty() || IsPlaceholder(value)) {
            row = value;
            continue;
        }
        const std::u16string written = WithBackslashes(value);
        set.writtenFiles[static_cast<size_t>(index)] = written;
        if (!MayNameASound(written)) {
            set.skippedValues.push_back(EventLabel(static_cast<unsigned>(index)) + u": " +
                                        ShownText(value));
            continue;
        }
        const std::u16string file = ResolvePath(folder, written);
        switch (check(file)) {
            case SoundFileState::Sound:
                row = file;
                break;
            case SoundFileState::Missing:
                // Kept, so that the user sees which sound to find again.
                row = file;
                set.missingFiles.push_back(file);
                break;
            case SoundFileState::Unreadable:
                row = file;
                set.unreadableFiles.push_back(file);
                break;
            case SoundFileState::NotSound:
                set.notSounds.push_back(file);
                break;
        }
    }
    return result;
}

std::u16string SoundFileProblems(const std::vector<std::u16string>& notSounds,
                                 const std::vector<std::u16string>& missingFiles,
                                 const std::vector<std::u16string>& unreadableFiles) {
    std::u16string text;
    Section(text, kNotUsable, notSounds);
    Section(text, kMissingFiles, missingFiles);
    Section(text, kUnreadableFiles, unreadableFiles);
    // Each section starts with an empty line, which the first does not need.
    return text.empty() ? text : text.substr(2);
}

std::u16string LoadSummary(const LoadedSet& set) {
    const std::u16string notes = LoadNotes(set);
    return notes.empty() ? notes : kLoadedWithNotes + (u"\n\n" + notes);
}

std::u16string LoadNotes(const LoadedSet& set) {
    std::u16string text;
    Section(text, kSkippedValues, set.skippedValues);
    Section(text, kNotUsable, set.notSounds);
    Section(text, kMissingFiles, set.missingFiles);
    Section(text, kUnreadableFiles, set.unreadableFiles);
    // Invariant: the ignored entries take at most kListedIgnored lines below
    // their heading, however many the file holds.
    if (set.ignored > kListedIgnored) {
        std::vector<std::u16string> lines(set.ignoredEntries.begin(),
                                          set.ignoredEntries.begin() + (kListedIgnored - 1));
        lines.push_back(kMoreIgnored + DecimalText(set.ignored - (kListedIgnored - 1)));
        Section(text, kIgnoredEntries, lines);
    } else {
        Section(text, kIgnoredEntries, set.ignoredEntries);
    }
    // Each section starts with an empty line, which the first does not need.
    return text.empty() ? text : text.substr(2);
}
