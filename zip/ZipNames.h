#pragma once

#include <set>
#include <string>
#include <string_view>

#include "zip/ZipProblem.h"

// Entry names as this program accepts them, in packs it reads and writes: a
// relative path with '/' between segments, which Windows can create inside
// a destination folder as it is. A folder's name is given without its
// trailing '/'.

// Windows' limits (MAX_PATH less its terminator, the longest component): a
// name of more than 259 UTF-16 code units, or a segment of more than 255, is
// refused. The caller must still check the destination folder plus the name.
constexpr std::size_t kMaxZipNameLength = 259;
constexpr std::size_t kMaxZipSegmentLength = 255;

// ZipProblem::None, or the first rule the name breaks: empty; leading '/';
// a drive ("C:..."); a ".." segment; an empty or "." segment; a '\'; a ':';
// a control character; one of < > " | ? *; a lone surrogate; a Windows
// device name as a segment (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
// CONOUT$, with the superscript digits ¹²³ too, in any case, with or without
// an extension and spaces before it); a segment ending in '.' or ' '; too long.
ZipProblem CheckEntryName(std::u16string_view name);

// The name folded for comparison without regard to case: the upper and lower
// case letters of ASCII, Latin-1, Latin Extended-A (all Polish letters among
// them), basic Greek and basic Cyrillic become one. Other characters stay as
// they are, so two names that Windows' own table folds together may still
// pass as different here when they differ only in rarer scripts.
std::u16string FoldNameCase(std::u16string_view name);

// The names of one archive, so that no two entries land on the same path:
// not the same name regardless of case, and no file where another entry
// needs a folder (a file "a" beside "a/b" or a folder "a").
class EntryNameSet {
public:
    // NameDuplicate or NameFileAsFolder when the name clashes with one added
    // before (it is then not added), else None.
    ZipProblem Add(std::u16string_view name, bool folder);

private:
    std::set<std::u16string> m_files;
    std::set<std::u16string> m_folders;         // folder entries
    std::set<std::u16string> m_impliedFolders;  // parents of any entry
};
