#pragma once

#include <string>

#include "catalogue/Catalogue.h"
#include "generate/GenerateSet.h"
#include "store/LoadSet.h"
#include "store/ManageSets.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"

// The runs a crash can cut short: the publication of a new set, a replace of
// a set reopened from its own folder with one sound changed, and a rename
// ("Nowy") and a delete of a set from the list of sets.
enum class CrashRun { NewSet, Replace, Rename, Delete };

constexpr char16_t kCrashNewName[] = u"Nowy";

constexpr char16_t kCrashSetName[] = u"Zestaw";

inline std::u16string CrashSceneApps(const std::u16string& root) {
    return root + u"\\Apps\\";
}

// The program in <root>\Apps, sounds in <root>\Muzyka, and but for a new set
// the old set generated beside the program.
inline void PrepareCrashScene(const std::u16string& root, CrashRun run) {
    const std::u16string apps = CrashSceneApps(root);
    WriteBytesTo(apps + u"maker.exe", "MZ the program");
    WriteBytesTo(root + u"\\Muzyka\\a.wav", TinyWav("a"));
    WriteBytesTo(root + u"\\Muzyka\\b.mp3", TinyMp3("b"));
    WriteBytesTo(root + u"\\Muzyka\\c.wav", TinyWav("c"));
    if (run != CrashRun::NewSet) {
        TestSystem system(apps + u"maker.exe");
        RecordingWindow window;
        window.rows.assign(kEventCount, u"");
        window.rows[0] = root + u"\\Muzyka\\a.wav";
        window.rows[1] = root + u"\\Muzyka\\b.mp3";
        window.rows[2] = u"%beep%";
        window.fields[kSetNameField] = kCrashSetName;
        window.fields[kAuthorField] = u"stary";
        GenerateSet(window, system);
    }
}

// The window of a publication, which answers "Tak".
inline RecordingWindow CrashRunWindow(const std::u16string& root, CrashRun run,
                                      SystemOperations& system) {
    RecordingWindow window;
    window.answer = true;
    window.rows.assign(kEventCount, u"");
    window.fields[kSetNameField] = kCrashSetName;
    if (run == CrashRun::Replace) {
        const LoadResult loaded = LoadSet(CrashSceneApps(root) + kCrashSetName + u".xml", system);
        window.rows = loaded.set.rows;
        window.fields[kAuthorField] = u"nowy";
        window.rows[1] = root + u"\\Muzyka\\c.wav";
        return window;
    }
    window.rows[0] = root + u"\\Muzyka\\a.wav";
    window.rows[1] = root + u"\\Muzyka\\b.mp3";
    window.rows[2] = u"%beep%";
    return window;
}

// Runs the command of the run in the prepared scene; true when it did all.
inline bool RunCrashScene(const std::u16string& root, CrashRun run, SystemOperations& real,
                          SystemOperations& system) {
    RecordingWindow window = CrashRunWindow(root, run, real);
    switch (run) {
        case CrashRun::NewSet:
        case CrashRun::Replace:
            break;
        case CrashRun::Rename:
            return RenameSet(window, system, kCrashSetName, kCrashNewName) == kCrashNewName;
        case CrashRun::Delete:
            return DeleteSet(window, system, kCrashSetName);
    }
    return GenerateSet(window, system);
}
