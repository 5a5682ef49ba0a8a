#pragma once

#include <gtest/gtest.h>

#include <string>

#include "catalogue/Catalogue.h"
#include "generate/GenerateSet.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "xml/Utf8.h"

// A program folder ("Apps", holding the program "maker.exe") and a folder of
// sounds ("Muzyka") in a fresh temporary folder, and a window of 32 empty
// rows, for tests that generate sets through the real system side.
class ProgramFolderTest : public testing::Test {
protected:
    ProgramFolderTest()
        : m_apps(m_temp.Path() + u"\\Apps\\"),
          m_sounds(m_temp.Path() + u"\\Muzyka\\"),
          m_system(m_apps + u"maker.exe") {
        WriteBytesTo(m_apps + u"maker.exe", "MZ the program");
        m_window.rows.assign(kEventCount, u"");
    }

    std::u16string Sound(const std::u16string& relative, const std::string& bytes) {
        const std::u16string path = m_sounds + relative;
        WriteBytesTo(path, bytes);
        return path;
    }

    // Generates the window's set under the name typed into its field; the
    // window's messages and questions are those of this run only.
    bool Generate(const std::u16string& name, SystemOperations& system) {
        m_window.messages.clear();
        m_window.questions.clear();
        m_window.fields[kSetNameField] = name;
        return GenerateSet(m_window, system);
    }
    bool Generate(const std::u16string& name) { return Generate(name, m_system); }

    // The one message of the last run, which must exist.
    const RecordingWindow::Message& OnlyMessage() {
        static const RecordingWindow::Message none{u"(no message)", u"", MessageIcon::Error};
        EXPECT_EQ(m_window.messages.size(), 1u);
        return m_window.messages.empty() ? none : m_window.messages[0];
    }

    TempFolder m_temp;
    std::u16string m_apps;
    std::u16string m_sounds;
    TestSystem m_system;
    RecordingWindow m_window;
};

constexpr char16_t kGeneratedText[] = u"Poprawnie wygenerowano zestaw!";
constexpr char16_t kNotSavedLine[] = u"\n\nZestaw nie został zapisany.";
constexpr char16_t kFolderFailedText[] =
    u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
    u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.";
constexpr char16_t kCopyFailedText[] = u"Nie udało się skopiować plików:\n";
constexpr char16_t kDescriptorFailedText[] = u"Nie udało się zapisać pliku opisu zestawu:\n";
constexpr char16_t kLeftAloneText[] =
    u"Tonvaro nie rozpoznaje zawartości tych plików lub folderów pozostałych po przerwanym "
    u"zapisywaniu zestawu, więc zostawia je bez zmian:\n";
