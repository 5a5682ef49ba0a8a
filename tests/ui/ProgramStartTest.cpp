#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "tests/support/PeImports.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WinePath.h"
#include "tests/ui/PopupResponder.h"
#include "ui/ProgramWindow.h"
#include "win/DialogImpl.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A dialog whose template the program does not hold: DialogBoxParamW fails
// as it does on a system where a control class of the template is missing.
class MissingDialog : public DialogImpl<MissingDialog> {
public:
    enum { IDD = 4242 };
    bool ProcessMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
};

TEST(ProgramStart, AWindowThatCannotOpenIsReportedWithANonZeroExitCode) {
    PopupResponder responder;
    MissingDialog dialog;
    EXPECT_EQ(RunProgramWindow(dialog), 1);
    ASSERT_EQ(responder.messageBoxes.size(), 1u);
    const auto& box = responder.messageBoxes[0];
    EXPECT_EQ(box.text, u"Nie udało się otworzyć okna programu.");
    EXPECT_EQ(box.caption, u"Błąd");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

TEST(ProgramStart, ControlClassesCanBeRegistered) {
    EXPECT_TRUE(RegisterControlClasses());
    WNDCLASSEXW list = {};
    list.cbSize = sizeof(list);
    EXPECT_TRUE(GetClassInfoExW(nullptr, L"SysListView32", &list));
}

// The programs as built: the test build of this width and, when the test
// script names it, the 32-bit release users run.
std::vector<std::string> Programs() {
    std::vector<std::string> programs = {TONVARO_PROGRAM_EXE};
    if (std::string(TONVARO_RELEASE_EXE).size() > 0) {
        programs.push_back(TONVARO_RELEASE_EXE);
    }
    return programs;
}

TEST(ProgramStart, ProgramRegistersTheControlClassesAndImportsOnlyWindowsOwnLibraries) {
    const std::set<std::string> windowsOwn = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                              "comctl32.dll", "ole32.dll",  "msvcrt.dll",
                                              "advapi32.dll", "shell32.dll"};
    for (const std::string& program : Programs()) {
        SCOPED_TRACE(program);
        const std::wstring path = WindowsPathFromLinux(program.c_str());
        const std::vector<PeImport> imports =
            ReadPeImports(ReadBytes(std::u16string(path.begin(), path.end())));
        ASSERT_FALSE(imports.empty());
        bool registers = false;
        for (const PeImport& import : imports) {
            const std::string library = Lower(import.library);
            EXPECT_TRUE(windowsOwn.count(library)) << import.library;
            if (library == "comctl32.dll") {
                registers = std::find(import.functions.begin(), import.functions.end(),
                                      "InitCommonControlsEx") != import.functions.end();
            }
        }
        // Without it the list-view class is missing on Windows XP.
        EXPECT_TRUE(registers);
    }
}

// Windows 10 and later load the libraries of the import table from the
// system folder only; Windows XP reads a 32-bit load configuration only when
// it is 64 bytes long, and loaders take the directory's size and the
// structure's own as one.
TEST(ProgramStart, ProgramsLoadTheirImportsFromTheSystemFolderOnly) {
    for (const std::string& program : Programs()) {
        SCOPED_TRACE(program);
        const std::wstring path = WindowsPathFromLinux(program.c_str());
        const std::optional<PeLoadConfiguration> configuration =
            ReadPeLoadConfiguration(ReadBytes(std::u16string(path.begin(), path.end())));
        ASSERT_TRUE(configuration.has_value());
        EXPECT_EQ(configuration->dependentLoadFlags, 0x0800);  // LOAD_LIBRARY_SEARCH_SYSTEM32
        EXPECT_EQ(configuration->directorySize, configuration->size);
        if (!configuration->wide) {
            EXPECT_EQ(configuration->size, 64u);
        }
    }
}

}  // namespace
