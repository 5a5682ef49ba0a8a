/*
 * Reads a set's XML descriptor into a LoadedSet and words the outcome for the user. LoadSet stops
 * with a failure text when the file cannot be read, is too large, is not valid XML or has the
 * wrong root element. After that point nothing fails: unknown or repeated entries are counted and
 * absent sound files listed, and LoadSummary turns both into a message.
 */
#include "generate/LoadSet.h"

#include "catalogue/Catalogue.h"
#include "generate/SoundFileNames.h"
#include "xml/Utf8.h"
#include "xml/XmlDocument.h"

namespace {

constexpr char16_t kCannotLoad[] = u"Nie udało się wczytać zestawu:\n";
constexpr char16_t kLoadedWithNotes[] = u"Zestaw został wczytany.";
constexpr char16_t kMissingFiles[] = u"Tych plików dźwiękowych nie ma na dysku:";
constexpr char16_t kIgnoredEntries[] = u"Pominięte wpisy (nieznane lub powtórzone): ";

// The decimal digits and the minus sign are ASCII, so each char widens to one UTF-16 unit
// unchanged.
std::u16string Number(long value) {
    std::u16string digits;
    for (const char c : std::to_string(value)) {
        digits += static_cast<char16_t>(c);
    }
    return digits;
}

std::u16string ProblemText(XmlProblem problem, int line) {
    const std::u16string where = u" w wierszu " + Number(line);
    switch (problem) {
        case XmlProblem::InvalidUtf8:
            return u"nieprawidłowy zapis UTF-8" + where;
        case XmlProblem::DocumentType:
            return u"niedozwolona deklaracja typu dokumentu (DOCTYPE)" + where;
        case XmlProblem::Encoding:
            return u"kodowanie inne niż UTF-8" + where;
        case XmlProblem::TooDeep:
            return u"zbyt głęboko zagnieżdżone elementy" + where;
        case XmlProblem::Syntax:
        // Listed so that the switch names the value; LoadSet asks for a text only when there is a
        // problem.
        case XmlProblem::None:
            break;
    }
    return u"błąd składni" + where;
}

LoadResult Failure(const std::u16string& path, const std::u16string& reason) {
    LoadResult result;
    result.failure = kCannotLoad + path + u'\n' + reason;
    return result;
}

// An attribute's value as UTF-16; empty when the element has none. The
// reader has checked the UTF-8 already.
std::u16string Attribute(const XmlNode& node, const char* name) {
    for (const auto& [key, value] : node.attributes) {
        if (key == name) {
            std::u16string text;
            FromUtf8Strict(value, text);
            return text;
        }
    }
    return {};
}

// "C:\a.wav", "\\server\a.wav" and "\a.wav" count as absolute; "C:a.wav" has no slash after the
// colon and counts as relative.
bool IsAbsolute(const std::u16string& path) {
    const bool drive = path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
    return drive || path.starts_with(u"\\") || path.starts_with(u"/");
}

// For "C:\Apps\a.xml" the last slash is at 7, so the name starts at 8. Without a slash the whole
// path is the name.
size_t NameStart(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? 0 : slash + 1;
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
    const XmlDocument document = ReadXmlDocument(bytes);
    if (document.problem != XmlProblem::None) {
        return Failure(path, ProblemText(document.problem, document.line));
    }
    const XmlNode& root = document.root;
    if (root.name != "zykChimes") {
        return Failure(path, u"element główny w wierszu " + Number(root.line) +
                                 u" nie jest elementem „zykChimes”");
    }

    LoadResult result;
    result.loaded = true;
    LoadedSet& set = result.set;
    const size_t nameStart = NameStart(path);
    set.name = path.substr(nameStart);
    if (IsDescriptorFileName(set.name)) {
        // Drops the four characters of ".xml": "zestaw.xml" becomes "zestaw". A name with another
        // extension is kept whole.
        set.name.resize(set.name.size() - 4);
    }
    set.author = Attribute(root, "author");
    set.description = Attribute(root, "description");
    // One row for each event, in catalogue order; events the descriptor does not name stay empty.
    set.rows.assign(kEventCount, u"");

    // Relative sound paths are relative to the descriptor's folder, which is
    // how the plug-in reads them: descriptors live beside the program.
    const std::u16string folder = path.substr(0, nameStart);
    std::vector<bool> named(kEventCount, false);
    for (const XmlNode& item : root.children) {
        // An element other than "item", one without a "type" and one with an unknown type all end
        // up as -1. That test comes first below, so -1 never indexes the vector.
        const int index = item.name == "item" ? EventIndexOf(Attribute(item, "type")) : -1;
        if (index < 0 || named[static_cast<size_t>(index)]) {
            ++set.ignored;  // not an event, or one named before: the first counts
            continue;
        }
        // Marked before the file is looked at, so an entry with an empty file also claims its
        // event and a later one for it is ignored.
        named[static_cast<size_t>(index)] = true;
        std::u16string file = Attribute(item, "file");
        // A value starting with "%" is taken as a system sound, not a path: it gets no folder and
        // is not looked for on disk.
        if (!file.empty() && file[0] != u'%') {
            if (!IsAbsolute(file)) {
                file = folder + file;
            }
            if (!system.Exists(file)) {
                // Only noted: the row below still gets the path, and the set still counts as
                // loaded.
                set.missingFiles.push_back(file);
            }
        }
        set.rows[static_cast<size_t>(index)] = file;
    }
    return result;
}

std::u16string LoadSummary(const LoadedSet& set) {
    // An empty text tells the caller that there is nothing to report.
    if (set.missingFiles.empty() && set.ignored == 0) {
        return {};
    }
    std::u16string text = kLoadedWithNotes;
    if (!set.missingFiles.empty()) {
        text += u"\n\n";
        text += kMissingFiles;
        for (const std::u16string& file : set.missingFiles) {
            text += u'\n' + file;
        }
    }
    if (set.ignored > 0) {
        text += u"\n\n";
        text += kIgnoredEntries + Number(set.ignored);
    }
    return text;
}
