#include "generate/GenerateSet.h"

#include <vector>

#include "catalogue/Catalogue.h"
#include "generate/Paths.h"
#include "generate/PublishSet.h"
#include "generate/SanitizeSetName.h"
#include "generate/SoundCheck.h"
#include "generate/SoundFileNames.h"
#include "xml/Utf8.h"
#include "xml/XmlElement.h"

namespace {

constexpr char16_t kErrorCaption[] = u"Błąd";
constexpr char16_t kSuccessCaption[] = u"Tonvaro";
constexpr char16_t kEmptyName[] = u"Musisz podać nazwę folderu docelowego!";
constexpr char16_t kFolderFailed[] =
    u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
    u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.";
constexpr char16_t kReservedBefore[] = u"Nazwa „";
constexpr char16_t kReservedAfter[] =
    u"” jest zarezerwowana przez system Windows. Podaj inną nazwę.";
constexpr char16_t kSetExistsBefore[] = u"Zestaw „";
constexpr char16_t kSetExistsAfter[] =
    u"” już istnieje w folderze programu. Podaj inną nazwę albo usuń lub przenieś istniejący "
    u"zestaw.";
constexpr char16_t kReplaceAfter[] = u"” już istnieje w folderze programu. Zastąpić go?";
constexpr char16_t kReplaceFailedBefore[] = u"Nie udało się zastąpić zestawu „";
constexpr char16_t kReplaceFailedAfter[] = u"”. Poprzedni zestaw pozostał bez zmian.";
constexpr char16_t kNotRestoredAfter[] =
    u"”. Poprzedniego zestawu nie udało się przywrócić; jest w folderze programu pod nazwami:";
constexpr char16_t kOldSetKept[] =
    u"Poprzedniego zestawu nie udało się przenieść do Kosza; pozostał w folderze programu jako:";
constexpr char16_t kOldSetBusy[] =
    u"Nie udało się przenieść istniejącego zestawu (być może jego plik jest otwarty w innym "
    u"programie):";
constexpr char16_t kGenerated[] = u"Poprawnie wygenerowano zestaw!";
constexpr char16_t kNotSaved[] = u"Zestaw nie został zapisany.";
constexpr char16_t kNotSounds[] = u"Te pliki nie są dźwiękami MP3 ani WAV:";
constexpr char16_t kCopyFailed[] = u"Nie udało się skopiować plików:";
constexpr char16_t kDescriptorFailed[] = u"Nie udało się zapisać pliku opisu zestawu:";

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// How many numbered names a copy tries when each one turns out to exist in the
// set folder already; the folder is new, so only a volume that folds names
// together differently from us gets past the first.
constexpr int kMaxNameRetries = 100;

// The executable's folder with its trailing backslash; empty when the path
// holds no backslash.
std::u16string Lines(const std::u16string& heading, const std::vector<std::u16string>& lines) {
    std::u16string text = heading;
    for (const std::u16string& line : lines) {
        text += u'\n';
        text += line;
    }
    return text;
}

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
bool CopyIntoSet(SystemOperations& system, SoundFileNames& fileNames, const std::u16string& source,
                 const std::u16string& folder, std::u16string& fileName) {
    CopyResult copied = system.CopySoundFile(source, folder + u'\\' + fileName);
    for (int retry = 0; copied == CopyResult::DestinationExists && retry < kMaxNameRetries;
         ++retry) {
        fileName = fileNames.TakeNextName();
        copied = system.CopySoundFile(source, folder + u'\\' + fileName);
    }
    return copied == CopyResult::Copied;
}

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

// The set as built in the staging folder: its descriptor tree, the files
// copied there, and what failed.
struct StagedSet {
    std::vector<std::u16string> files;
    std::vector<std::u16string> failedCopies;
    bool descriptorWritten = false;
};

StagedSet BuildStagedSet(SystemOperations& system, const SetPaths& paths,
                         const std::u16string& name, const std::u16string& author,
                         const std::u16string& description,
                         const std::vector<std::u16string>& rows) {
    StagedSet staged;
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
            if (CopyIntoSet(system, fileNames, value, paths.stagingFolder, placement.fileName)) {
                staged.files.push_back(placement.fileName);
            } else {
                staged.failedCopies.push_back(value);
            }
        }
        item.SetAttribute("file", ToUtf8(name + u'\\' + placement.fileName));
    }
    staged.descriptorWritten = WriteDescriptor(system, paths.stagingDescriptor, root);
    return staged;
}

// The files among the rows that are not real MP3 or WAV sounds by their
// content. Files that are missing or cannot be read are left to the copy,
// which names them.
std::vector<std::u16string> NotSounds(SystemOperations& system,
                                      const std::vector<std::u16string>& rows) {
    std::vector<std::u16string> found;
    for (const std::u16string& value : rows) {
        if (NamesAFile(value) && CheckSoundFile(system, value).state == SoundFileState::NotSound) {
            found.push_back(value);
        }
    }
    return found;
}

std::u16string CauseOf(PublishStep step, const SetPaths& paths) {
    switch (step) {
        case PublishStep::OldFolder:
            return Lines(kOldSetBusy, {paths.folder});
        case PublishStep::OldDescriptor:
            return Lines(kOldSetBusy, {paths.descriptor});
        case PublishStep::Descriptor:
            return Lines(kDescriptorFailed, {paths.descriptor});
        case PublishStep::Folder:
        case PublishStep::Done:
            break;
    }
    return kFolderFailed;
}

}  // namespace

bool GenerateSet(WindowOperations& window, SystemOperations& system) {
    const std::u16string rawName = window.FieldText(kSetNameField);
    const std::u16string author = window.FieldText(kAuthorField);
    const std::u16string description = window.FieldText(kDescriptionField);

    const std::u16string name = SanitizeSetName(rawName, system);
    if (name.empty()) {
        window.ShowMessage(kEmptyName, kErrorCaption, MessageIcon::Error);
        return false;
    }
    window.SetFieldText(kSetNameField, name);

    // A device name would send the copies and the descriptor to a device.
    if (IsReservedDeviceName(name)) {
        window.ShowMessage(kReservedBefore + name + kReservedAfter, kErrorCaption,
                           MessageIcon::Error);
        return false;
    }
    const SetPaths paths = SetPathsFor(FolderOf(system.ProgramPath()), name);
    const PathKind folderKind = system.KindOf(paths.folder);
    const PathKind descriptorKind = system.KindOf(paths.descriptor);
    // Something of that name that is not a set is named and left alone.
    if (folderKind == PathKind::File || descriptorKind == PathKind::Folder) {
        window.ShowMessage(kSetExistsBefore + name + kSetExistsAfter, kErrorCaption,
                           MessageIcon::Error);
        return false;
    }
    const bool replace = folderKind == PathKind::Folder || descriptorKind == PathKind::File;

    std::vector<std::u16string> rows;
    const int rowCount = window.RowCount();
    for (int row = 0; row < rowCount; ++row) {
        rows.push_back(window.RowFileValue(row));
    }
    const std::vector<std::u16string> notSounds = NotSounds(system, rows);
    if (!notSounds.empty()) {
        window.ShowMessage(Lines(kNotSounds, notSounds) + u"\n\n" + kNotSaved, kErrorCaption,
                           MessageIcon::Error);
        return false;
    }
    if (replace && !window.AskYesNo(kSetExistsBefore + name + kReplaceAfter, kSuccessCaption)) {
        return false;
    }

    // The new set is built under names the plug-in never reads, and takes
    // its own names only once every part of it has been written.
    // A failure leaves nothing of this run; the user hears what failed.
    const auto failed = [&](const std::u16string& cause) {
        const std::u16string text =
            replace ? kReplaceFailedBefore + name + kReplaceFailedAfter + u"\n\n" + cause
                    : cause + u"\n\n" + kNotSaved;
        window.ShowMessage(text, kErrorCaption, MessageIcon::Error);
        return false;
    };
    if (!ClearStaging(system, paths) || !system.MakeFolder(paths.stagingFolder)) {
        return failed(kFolderFailed);
    }
    const StagedSet staged = BuildStagedSet(system, paths, name, author, description, rows);
    if (!staged.failedCopies.empty() || !staged.descriptorWritten) {
        DiscardStaging(system, paths, staged.files);
        return failed(
            FailureReport(staged.failedCopies, staged.descriptorWritten ? u"" : paths.descriptor));
    }

    const PublishResult published =
        replace ? ReplaceSet(system, paths) : PublishNewSet(system, paths);
    if (published.failed != PublishStep::Done) {
        DiscardStaging(system, paths, staged.files);
        const std::u16string cause = CauseOf(published.failed, paths);
        if (!published.restored) {
            // The old set could not be put back: the user learns where it is.
            window.ShowMessage(
                Lines(kReplaceFailedBefore + name + kNotRestoredAfter, published.keptAside) +
                    u"\n\n" + cause,
                kErrorCaption, MessageIcon::Error);
            return false;
        }
        return failed(cause);
    }
    std::u16string text = kGenerated;
    if (!published.keptAside.empty()) {
        text += u"\n\n" + Lines(kOldSetKept, published.keptAside);
    }
    window.ShowMessage(text, kSuccessCaption, MessageIcon::Information);
    return true;
}
