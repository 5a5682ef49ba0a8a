#pragma once

#include <string>

// Windows paths as texts: both '\' and '/' separate folders, as Windows
// itself reads them.

// Where the file name starts: just after the last '\' or '/', 0 for none.
size_t FileNameStart(const std::u16string& path);
// Everything after the last '\' or '/'.
std::u16string FileNameOf(const std::u16string& path);
// Everything up to and including the last '\' or '/'; empty for none.
std::u16string FolderOf(const std::u16string& path);
// Every '/' turned into '\'.
std::u16string WithBackslashes(const std::u16string& path);

// A path that starts with two separators: a network share (\\host\share),
// or a device or raw path (\\.\, \\?\). Such a path is never to be opened
// on behalf of a file someone else wrote.
bool IsNetworkOrDevicePath(const std::u16string& path);
// A drive and a separator ("C:\"), or a separator first ("\Muzyka").
bool IsAbsolutePath(const std::u16string& path);
// A path relative to folder (which ends with a separator) made whole: a path
// rooted at "\" takes the folder's drive, an absolute path stays as it is.
std::u16string ResolvePath(const std::u16string& folder, const std::u16string& path);
// Whether a file name can stand for a file inside one folder: not empty, not
// "." or "..", not a reserved device name with or without an extension
// ("nul.mp3"), and none of the characters Windows keeps for paths, drives,
// streams and wildcards (\ / : * ? " < > |) nor control characters.
bool IsPlainFileName(const std::u16string& name);
// Whether a path is an ordinary local one that may be opened for a value
// someone else wrote: no network or device path, none of the characters
// Windows keeps for wildcards and streams, a ':' only after a drive letter.
bool IsOrdinaryPath(const std::u16string& path);

// The command line that starts Explorer (explorer, its full path) at the
// folder that holds item, with item selected: "explorer" /select,"item".
// Empty when item cannot be quoted whole: empty, holding a '"' (which no
// Windows path may hold) or ending in a separator (which would escape the
// closing quote).
std::u16string ExplorerSelectCommandLine(const std::u16string& explorer,
                                         const std::u16string& item);

// Whether a name ends in the extension (given in lower case, dot included),
// in any ASCII case: ".WAV" and ".wav" alike.
bool HasExtension(const std::u16string& name, const std::u16string& extension);
// A sound file by its name: ".mp3" or ".wav" at the end, in any case, as the
// file dialog's pattern has it.
bool IsSoundFileName(const std::u16string& path);

// Whether Windows reserves the name for a device (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, in any case, superscript digits included): such a name cannot be a
// folder or a file.
bool IsReservedDeviceName(const std::u16string& name);
