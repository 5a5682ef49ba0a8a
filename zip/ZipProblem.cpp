/*
 * Turns a ZipProblem into the Polish text shown to the user. ZipProblemText takes a fixed sentence
 * from Sentence, and IsNameProblem decides whether the entry's name is added after it. The two
 * must agree: a value inside the name range needs a sentence that ends in a colon and a space, and
 * one outside it needs a complete sentence. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "zip/ZipProblem.h"

bool IsNameProblem(ZipProblem problem) {
    // Relies on the order of the enumerators: the name problems must stay contiguous in
    // ZipProblem, from NameBadEncoding to FolderWithData. A value inserted between these two gets
    // the entry's name added to its text.
    return problem >= ZipProblem::NameBadEncoding && problem <= ZipProblem::FolderWithData;
}

namespace {

const char16_t* Sentence(ZipProblem problem) {
    // There is no default label, so compilers that check switches over enums can warn when a new
    // enumerator has no sentence.
    switch (problem) {
        case ZipProblem::None:
            return u"";
        case ZipProblem::ReadFailed:
            return u"Nie udało się odczytać paczki.";
        case ZipProblem::NotZip:
        case ZipProblem::Truncated:
        case ZipProblem::BadCentralDirectory:
        case ZipProblem::BadLocalHeader:
        case ZipProblem::HeaderMismatch:
        case ZipProblem::BadDataDescriptor:
        case ZipProblem::BadExtraField:
        case ZipProblem::Overlap:
        case ZipProblem::DataEndsEarly:
        case ZipProblem::TrailingData:
        case ZipProblem::CorruptData:
        case ZipProblem::PastDeclaredSize:
        case ZipProblem::SizeMismatch:
        case ZipProblem::CrcMismatch:
            return u"Plik nie jest archiwum ZIP albo jest uszkodzony.";
        case ZipProblem::Encrypted:
            return u"Paczka jest zaszyfrowana.";
        case ZipProblem::UnsupportedMethod:
            return u"Paczka jest spakowana metodą, której program nie zna.";
        case ZipProblem::MultiDisk:
            return u"Paczka jest podzielona na części.";
        case ZipProblem::Zip64:
            return u"Paczka używa formatu ZIP64, którego program nie obsługuje.";
        case ZipProblem::TooLarge:
            return u"Paczka jest za duża.";
        case ZipProblem::TooManyEntries:
            return u"Paczka zawiera za dużo plików.";
        case ZipProblem::NameDuplicate:
            return u"Paczka zawiera dwa pliki o tej samej nazwie: ";
        case ZipProblem::NameFileAsFolder:
            return u"Paczka zawiera plik i folder o tej samej nazwie: ";
        case ZipProblem::NameTooLong:
            return u"Paczka zawiera za długą nazwę pliku: ";
        case ZipProblem::FolderWithData:
            return u"Paczka zawiera uszkodzony folder: ";
        case ZipProblem::NameBadEncoding:
        case ZipProblem::NameEmpty:
        case ZipProblem::NameAbsolute:
        case ZipProblem::NameDrive:
        case ZipProblem::NameParent:
        case ZipProblem::NameEmptySegment:
        case ZipProblem::NameBackslash:
        case ZipProblem::NameColon:
        case ZipProblem::NameControl:
        case ZipProblem::NameReservedCharacter:
        case ZipProblem::NameDevice:
        case ZipProblem::NameTrailingDotOrSpace:
            return u"Paczka zawiera niedozwoloną nazwę pliku: ";
        case ZipProblem::OutOfMemory:
            return u"Za mało pamięci, by rozpakować paczkę.";
        case ZipProblem::ExtractWriteFailed:
            return u"Nie udało się zapisać pliku z paczki.";
        case ZipProblem::PackWriteFailed:
            return u"Nie udało się zapisać paczki.";
        case ZipProblem::PackTooLarge:
            return u"Paczka byłaby za duża.";
        case ZipProblem::PackTooManyEntries:
            return u"Paczka miałaby za dużo plików.";
        case ZipProblem::PackWriterMisused:
            return u"Nie udało się utworzyć paczki.";
    }
    // Reached only by a value that matches no case, such as an integer cast to ZipProblem; the
    // result is therefore never null.
    return u"Plik nie jest archiwum ZIP albo jest uszkodzony.";
}

}  // namespace

std::u16string ZipProblemText(ZipProblem problem, const std::u16string& name) {
    std::u16string text = Sentence(problem);
    // For other problems a given name is ignored, so None yields an empty text.
    if (IsNameProblem(problem)) {
        for (char16_t c : name) {
            // Replaced one for one, so a line break in a name cannot split the message: "a",
            // U+000A, "b" becomes "a", U+FFFD, "b".
            text += (c < 0x20 || c == 0x7F) ? char16_t{0xFFFD} : c;
        }
    }
    return text;
}
