#pragma once

#include <string>

#include "catalogue/Catalogue.h"
#include "generate/GenerateSet.h"
#include "store/LoadSet.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"

// The two publications a crash can cut short: a new set, and a replace of a
// set reopened from its own folder with one sound changed.
enum class CrashRun { NewSet, Replace };

constexpr char16_t kCrashSetName[] = u"Zestaw";

inline std::u16string CrashSceneApps(const std::u16string& root) {
    return root + u"\\Apps\\";
}

// The program in <root>\Apps, sounds in <root>\Muzyka, and for a replace the
// old set generated beside the program.
inline void PrepareCrashScene(const std::u16string& root, CrashRun run) {
    const std::u16string apps = CrashSceneApps(root);
    WriteBytesTo(apps + u"maker.exe", "MZ the program");
    WriteBytesTo(root + u"\\Muzyka\\a.wav", TinyWav("a"));
    WriteBytesTo(root + u"\\Muzyka\\b.mp3", TinyMp3("b"));
    WriteBytesTo(root + u"\\Muzyka\\c.wav", TinyWav("c"));
    if (run == CrashRun::Replace) {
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

// The window of the run, which answers "Tak".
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
