#include "generate/GenerateSet.h"

#include <vector>

#include "catalogue/Catalogue.h"
#include "generate/SanitizeSetName.h"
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
constexpr char16_t kSetExistsBefore[] = u"Zestaw „";
constexpr char16_t kSetExistsAfter[] =
    u"” już istnieje w folderze programu. Podaj inną nazwę albo usuń lub przenieś istniejący "
    u"zestaw.";
constexpr char16_t kGenerated[] = u"Poprawnie wygenerowano zestaw!";
constexpr char16_t kCopyFailed[] = u"Nie udało się skopiować plików:";
constexpr char16_t kDescriptorFailed[] = u"Nie udało się zapisać pliku opisu zestawu:";

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// How many numbered names a copy tries when each one turns out to exist in the
// set folder already; the folder is new, so only a volume that folds names
// together differently from us gets past the first.
constexpr int kMaxNameRetries = 100;

// The executable's folder with its trailing backslash; empty when the path
// holds no backslash.
std::u16string ProgramDirectory(const std::u16string& programPath) {
    const size_t slash = programPath.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : programPath.substr(0, slash + 1);
}

// Creates the descriptor as a new file and writes the byte-order mark and the
// document. False when the file could not be created or not be written
// completely; a descriptor cut short is removed again, so that the plug-in
// never reads half a set.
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
        report = kCopyFailed;
        for (const std::u16string& source : failedCopies) {
            report += u'\n';
            report += source;
        }
    }
    if (!failedDescriptor.empty()) {
        if (!report.empty()) {
            report += u"\n\n";
        }
        report += kDescriptorFailed;
        report += u'\n';
        report += failedDescriptor;
    }
    return report;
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

    const std::u16string directory = ProgramDirectory(system.ProgramPath());
    const std::u16string folder = directory + name;
    // A device name would send the copies and the descriptor to a device.
    if (IsReservedDeviceName(name)) {
        window.ShowMessage(kFolderFailed, kErrorCaption, MessageIcon::Error);
        return false;
    }
    // A set is only ever written as a new folder and a new descriptor: an
    // earlier set of that name, or half of one, is named and left alone.
    if (system.Exists(folder) || system.Exists(folder + u".xml")) {
        window.ShowMessage(kSetExistsBefore + name + kSetExistsAfter, kErrorCaption,
                           MessageIcon::Error);
        return false;
    }
    if (!system.MakeFolder(folder)) {
        window.ShowMessage(kFolderFailed, kErrorCaption, MessageIcon::Error);
        return false;
    }

    XmlElement root("zykChimes");
    root.SetAttribute("author", ToUtf8(author)).SetAttribute("description", ToUtf8(description));

    SoundFileNames fileNames(system);
    std::vector<std::u16string> failedCopies;
    const int rows = window.RowCount();
    for (int row = 0; row < rows; ++row) {
        XmlElement& item = root.AddChild("item");
        item.SetAttribute("type", ToUtf8(EventId(static_cast<unsigned>(row))));
        const std::u16string value = window.RowFileValue(row);
        if (value.empty() || value[0] == u'%') {
            item.SetAttribute("file", ToUtf8(value));
            continue;
        }
        const size_t slash = value.rfind(u'\\');
        const std::u16string ownName =
            slash == std::u16string::npos ? value : value.substr(slash + 1);
        SoundFileNames::Placement placement = fileNames.Place(value, ownName);
        if (placement.needsCopy &&
            !CopyIntoSet(system, fileNames, value, folder, placement.fileName)) {
            failedCopies.push_back(value);
        }
        item.SetAttribute("file", ToUtf8(name + u'\\' + placement.fileName));
    }

    const std::u16string descriptorPath = folder + u".xml";
    const bool descriptorWritten = WriteDescriptor(system, descriptorPath, root);

    if (failedCopies.empty() && descriptorWritten) {
        window.ShowMessage(kGenerated, kSuccessCaption, MessageIcon::Information);
        return true;
    }
    window.ShowMessage(FailureReport(failedCopies, descriptorWritten ? u"" : descriptorPath),
                       kErrorCaption, MessageIcon::Error);
    return false;
}
