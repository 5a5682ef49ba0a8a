#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include "tests/support/TempFolder.h"

// Everything a folder holds, at any depth: each file's path relative to the
// folder (with backslashes) and its bytes, each folder's relative path with a
// closing backslash and no bytes. Two snapshots are equal exactly when the
// trees hold the same names and the same bytes.
using FolderSnapshot = std::map<std::u16string, std::string>;

inline FolderSnapshot SnapshotFolder(const std::u16string& folder) {
    FolderSnapshot snapshot;
    const std::filesystem::path root = NativePath(folder);
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
         !error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(error)) {
        const std::u16string relative = BackslashPath(entry->path().lexically_relative(root));
        std::error_code kindError;
        if (entry->is_directory(kindError)) {
            snapshot[relative + u'\\'] = "";
        } else {
            snapshot[relative] = ReadBytes(BackslashPath(entry->path()));
        }
    }
    return snapshot;
}

// The part of a snapshot under one of its folders, relative to that folder.
inline FolderSnapshot SnapshotPart(const FolderSnapshot& snapshot, const std::u16string& folder) {
    FolderSnapshot part;
    const std::u16string prefix = folder + u'\\';
    for (const auto& [path, bytes] : snapshot) {
        if (path.size() > prefix.size() && path.starts_with(prefix)) {
            part[path.substr(prefix.size())] = bytes;
        }
    }
    return part;
}

// The snapshot without the named entries of the top level (and what they hold).
inline FolderSnapshot SnapshotWithout(const FolderSnapshot& snapshot,
                                      std::initializer_list<std::u16string> names) {
    FolderSnapshot rest = snapshot;
    for (const std::u16string& name : names) {
        rest.erase(name);
        rest.erase(name + u'\\');
        for (const auto& [path, bytes] : SnapshotPart(snapshot, name)) {
            rest.erase(name + u'\\' + path);
        }
    }
    return rest;
}
