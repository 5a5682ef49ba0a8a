#pragma once

#include <string>

#include "store/LoadSet.h"
#include "ui/commands/CommandWindow.h"

// The question asked before what the window holds unsaved is replaced by a
// set read from a file or by an empty window.
inline constexpr char16_t kLoadReplacesWork[] =
    u"Wczytanie zestawu zastąpi przypisania i pola, które nie zostały zapisane w zestawie. "
    u"Kontynuować?";

// Reads a set descriptor into the window, or installs the set a pack holds
// and reads that, after asking when that would replace unsaved work: from
// the menu the file is picked first, a dropped file is opened as it is.
class LoadCommand {
public:
    explicit LoadCommand(CommandWindow& window) : m_window(window) {}

    void FromMenu();
    // A descriptor or a pack, by its name, after asking when that would
    // replace unsaved work.
    void Open(const std::u16string& path);

private:
    void LoadSetFrom(const std::u16string& path);
    void InstallSetFrom(const std::u16string& pack);
    // Puts a set read from a descriptor into the window; false, after telling
    // why, when it could not be read.
    bool ShowLoadedSet(const LoadResult& result, bool besideProgram);

    CommandWindow& m_window;
};
