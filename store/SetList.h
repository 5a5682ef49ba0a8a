#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "system/DosTime.h"
#include "system/SystemOperations.h"

// One set beside the program as the list of sets shows it.
struct ListedSet {
    std::u16string name;    // the descriptor's file name without ".xml"
    std::u16string author;  // as the descriptor gives it
    int sounds = 0;         // events the descriptor gives a sound file or a placeholder
    DosTime modified;       // the descriptor's last write, local time
    // What is wrong with it: sound files missing, unreadable or no sounds.
    int missingFiles = 0;
    int unreadableFiles = 0;
    int notSounds = 0;
    bool damaged = false;  // entries or values the reader had to skip
};

// Every set beside the program, in the order the folder lists them: exactly
// what the publication would replace as a set (ExamineSet's Set), each read
// once. A descriptor is read only when it is a plain file no larger than a
// load reads, its sounds are checked by their headers as a load checks them,
// and nothing is followed through a link. A set that an interrupted save is
// still publishing (its journal is there) is left for the recovery and not
// listed. False when the program's folder cannot be listed.
bool ListSets(SystemOperations& system, const std::u16string& programDirectory,
              std::vector<ListedSet>& sets);
// ListSets in two steps, for a caller that reads the sets on another thread:
// the names of the descriptors beside the program (one listing of the
// folder; false when it cannot be listed), then the sets of those names,
// each read as ListSets reads it and left out when it is no set to list.
// The reading ends before the next set once stop is set, with the sets read
// so far.
bool FindSetNames(SystemOperations& system, const std::u16string& programDirectory,
                  std::vector<std::u16string>& names);
void ReadListedSets(SystemOperations& system, const std::u16string& programDirectory,
                    const std::vector<std::u16string>& names, std::vector<ListedSet>& sets,
                    const std::atomic<bool>* stop);

// The set's "Dźwięki" column: "12 z 32".
std::u16string SoundsText(const ListedSet& set);
// The set's "Stan" column: "w porządku", or what is wrong, each part in a few
// words ("opis uszkodzony", "brak 2 plików", "2 pliki nie są dźwiękami",
// "1 pliku nie można odczytać") joined by commas.
std::u16string StateText(const ListedSet& set);
