#pragma once

#include <string>

// Everything that can go wrong with a pack, one value per kind, so that the
// window can tell the user in one plain sentence what it met.
enum class ZipProblem {
    None,

    // Reading a pack: its structure.
    ReadFailed,           // the source could not be read
    NotZip,               // no end record where a ZIP archive has one
    Truncated,            // a record or an entry's data runs past the end
    BadCentralDirectory,  // the central directory contradicts the end record or itself
    BadLocalHeader,       // no local header where the central directory points
    HeaderMismatch,       // a local header disagrees with its central record
    BadDataDescriptor,    // a data descriptor is missing or disagrees
    BadExtraField,        // an extra field runs past its record
    Overlap,              // entries overlap each other or the central directory
    Encrypted,            // an entry or the central directory is encrypted
    UnsupportedMethod,    // a compression method other than stored or deflate
    MultiDisk,            // the archive is split over several disks
    Zip64,                // a ZIP64 record, extra field or marker value
    TooLarge,             // the entries' sizes sum above kMaxZipTotalSize
    TooManyEntries,       // more than kMaxZipEntries entries

    // Reading a pack: its entry names (see ZipNames.h for the rules).
    NameBadEncoding,         // not strict UTF-8 with the UTF-8 flag, or a lone surrogate
    NameEmpty,               // an empty name
    NameAbsolute,            // starts at the root: a leading '/'
    NameDrive,               // starts with a drive: a letter and ':'
    NameParent,              // a ".." segment
    NameEmptySegment,        // an empty or "." segment ("a//b", "./a")
    NameBackslash,           // a '\'
    NameColon,               // a ':' anywhere but a drive
    NameControl,             // a control character (U+0000..U+001F, U+007F)
    NameReservedCharacter,   // one of < > " | ? * that Windows refuses in names
    NameDevice,              // a Windows device name as a segment (CON, NUL.txt, ...)
    NameTrailingDotOrSpace,  // a segment ending in '.' or ' '
    NameTooLong,             // a segment or the whole name beyond Windows' limits
    NameDuplicate,           // the same name as another entry, regardless of case
    NameFileAsFolder,        // a file where another entry needs a folder
    FolderWithData,          // a folder entry that declares content

    // Extracting an entry.
    PastDeclaredSize,    // the data gives more than the declared size
    DataEndsEarly,       // the compressed data ends before the stream does
    TrailingData,        // the stream ends before the declared compressed size
    CorruptData,         // the deflate stream is invalid
    SizeMismatch,        // the data gives less than the declared size
    CrcMismatch,         // the content's CRC-32 is not the declared one
    OutOfMemory,         // the decompressor could not get its fixed state
    ExtractWriteFailed,  // the output refused the content

    // Writing a pack.
    PackWriteFailed,     // the sink refused a write
    PackTooLarge,        // a size or offset would need ZIP64
    PackTooManyEntries,  // more entries than the end record can count
    PackWriterMisused,   // calls out of order (a fault of the caller)
};

// True for the problems of an entry's name, whose sentence ends with the name.
bool IsNameProblem(ZipProblem problem);

// One short plain Polish sentence for the user. For name problems (and
// FolderWithData) it ends with the entry's name, given in name; control
// characters in it are shown as U+FFFD.
std::u16string ZipProblemText(ZipProblem problem, const std::u16string& name = {});
