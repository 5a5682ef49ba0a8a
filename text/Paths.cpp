/*
 * Splits, joins and judges Windows paths by their text alone, without touching the disk. Splitting
 * rests on FileNameStart, so the folder and file name parts add up to the path given. ResolvePath
 * joins a folder and a path but judges neither; IsPlainFileName and IsOrdinaryPath are separate
 * tests that it does not call. The functions share no state and leave their arguments unchanged.
 */
#include "text/Paths.h"

namespace {

// Units outside a-z pass unchanged, so the result does not depend on the locale.
char16_t AsciiUpper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? unit - 32 : unit;
}

bool IsDeviceDigit(char16_t unit) {
    return (unit >= u'1' && unit <= u'9') || unit == 0x00B9 || unit == 0x00B2 || unit == 0x00B3;
}

bool IsSeparator(char16_t unit) {
    return unit == u'\\' || unit == u'/';
}

bool IsDriveLetter(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool StartsWithDrive(const std::u16string& path) {
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':';
}

// Windows opens a device, not a file, for a reserved device name whatever
// follows its first dot and whatever spaces end it: "nul.mp3", "COM1 .wav".
bool NamesADevice(const std::u16string& name) {
    // With no dot, find gives npos and substr takes the whole name. "COM1 .wav" becomes "COM1 "
    // and then "COM1".
    std::u16string stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') {
        stem.pop_back();
    }
    return IsReservedDeviceName(stem);
}

}  // namespace

bool IsReservedDeviceName(const std::u16string& name) {
    std::u16string upper;
    for (char16_t unit : name) {
        upper += AsciiUpper(unit);
    }
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")) &&
           IsDeviceDigit(upper[3]);
}

size_t FileNameStart(const std::u16string& path) {
    const size_t separator = path.find_last_of(u"\\/");
    // "C:\a\b.wav" has its last separator at 4, so the name starts at 5; a path ending in a
    // separator has an empty name.
    return separator == std::u16string::npos ? 0 : separator + 1;
}

std::u16string FileNameOf(const std::u16string& path) {
    return path.substr(FileNameStart(path));
}

std::u16string FolderOf(const std::u16string& path) {
    return path.substr(0, FileNameStart(path));
}

std::u16string WithBackslashes(const std::u16string& path) {
    std::u16string result = path;
    for (char16_t& unit : result) {
        if (unit == u'/') {
            unit = u'\\';
        }
    }
    return result;
}

bool IsNetworkOrDevicePath(const std::u16string& path) {
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

bool IsAbsolutePath(const std::u16string& path) {
    return (path.size() >= 3 && StartsWithDrive(path) && IsSeparator(path[2])) ||
           (!path.empty() && IsSeparator(path[0]));
}

std::u16string ResolvePath(const std::u16string& folder, const std::u16string& path) {
    // One leading separator means the drive is missing: folder "D:\sets\" and path "\a.mp3" give
    // "D:\a.mp3". Two separators are kept out here, since a drive put before a share name would
    // change its meaning.
    if (!path.empty() && IsSeparator(path[0]) && !IsNetworkOrDevicePath(path)) {
        return StartsWithDrive(folder) ? folder.substr(0, 2) + path : path;
    }
    // The folder is joined as it stands, with no separator added. "C:a.mp3" does not count as
    // absolute and is joined too, which leaves a ':' that IsOrdinaryPath refuses.
    return IsAbsolutePath(path) ? path : folder + path;
}

bool IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u".." || NamesADevice(name)) {
        return false;
    }
    for (const char16_t unit : name) {
        if (unit < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(unit) != std::u16string::npos) {
            return false;
        }
    }
    return true;
}

bool IsOrdinaryPath(const std::u16string& path) {
    if (IsNetworkOrDevicePath(path)) {
        return false;
    }
    for (size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        // The size test guards path[2]. "C:\a.wav" passes; "C:a.wav", "C:" and "a.wav:x" do not.
        const bool driveColon = unit == u':' && i == 1 && IsDriveLetter(path[0]) &&
                                path.size() > 2 && IsSeparator(path[2]);
        if (unit < 0x20 || (unit == u':' && !driveColon) ||
            std::u16string_view(u"*?\"<>|").find(unit) != std::u16string::npos) {
            return false;
        }
    }
    return true;
}

bool HasExtension(const std::u16string& name, const std::u16string& extension) {
    if (name.size() < extension.size()) {
        return false;
    }
    const size_t start = name.size() - extension.size();
    for (size_t i = 0; i < extension.size(); ++i) {
        char16_t c = name[start + i];
        // Only the name is lowered, so an extension given in capitals would never match.
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != extension[i]) {
            return false;
        }
    }
    return true;
}

bool IsSoundFileName(const std::u16string& path) {
    return HasExtension(path, u".mp3") || HasExtension(path, u".wav");
}

std::u16string ExplorerSelectCommandLine(const std::u16string& explorer,
                                         const std::u16string& item) {
    // Invariant: the program and the item each stand inside one pair of
    // quotes that nothing in them can close early, so spaces and commas in a
    // set's name stay in the one path Explorer selects.
    for (const std::u16string* path : {&explorer, &item}) {
        // The empty test must come first, as back() needs at least one unit.
        if (path->empty() || path->find(u'"') != std::u16string::npos || path->back() == u'\\' ||
            path->back() == u'/') {
            return {};
        }
    }
    return u"\"" + explorer + u"\" /select,\"" + item + u"\"";
}
