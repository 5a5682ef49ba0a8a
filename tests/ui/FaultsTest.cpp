/*
 * Drives the real main window into saves that must be refused, questioned or fail, and checks both
 * the message shown and what is left on disk. A test writes its source sounds, puts them into rows
 * with SetCell, points the program at a folder of its choice, and then lets Generate type a name
 * and press the button. The message boxes are recorded in m_responder, so any answer has to be
 * planned before the press, and the folder is inspected after it. Two tests need a folder prepared
 * from outside and are skipped without one, and one uses a second process to hold files open.
 */
#include <algorithm>
#include <cstdlib>

#include "tests/support/SoundBytes.h"
#include "tests/support/WinePath.h"
#include "tests/ui/MainDialogFixture.h"

namespace {

constexpr char16_t kEmptyName[] = u"Musisz podać nazwę folderu docelowego!";
constexpr char16_t kNoFolder[] =
    u"Program nie mógł utworzyć katalogu docelowego (prawdopodobnie nie ma uprawnień). "
    u"Spróbuj przenieść aplikację do innego katalogu i uruchom ją ponownie.";
constexpr char16_t kGenerated[] = u"Poprawnie wygenerowano zestaw!";
constexpr char16_t kTooLong[] =
    u"Nazwa zestawu jest za długa dla folderu programu. Podaj krótszą nazwę.";
// Begins with the blank line itself, so it can follow directly on the last path of a list that has
// no newline at its end.
constexpr char16_t kNotSaved[] = u"\n\nZestaw nie został zapisany.";

std::u16string NotASet(const std::u16string& name) {
    return u"W folderze programu jest już plik lub folder „" + name +
           u"”, który nie jest zestawem dźwięków. Podaj inną nazwę.";
}
// A set's descriptor that names no sound.
constexpr char kOldDescriptor[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<zykChimes author=\"\" description=\"old descriptor\"/>\n";
// The name is the one after unusable characters were replaced, as the name field shows it, which
// can differ from what was typed.
std::u16string ReplaceQuestion(const std::u16string& name) {
    return u"Zestaw „" + name + u"” już istnieje w folderze programu. Zastąpić go?";
}
std::u16string Reserved(const std::u16string& name) {
    return u"Nazwa „" + name + u"” jest zarezerwowana przez system Windows. Podaj inną nazwę.";
}
constexpr char16_t kCopyFailed[] = u"Nie udało się skopiować plików:\n";
constexpr char16_t kDescriptorFailed[] = u"Nie udało się zapisać pliku opisu zestawu:\n";

// Every case runs through the real window with the program in a folder of its
// own, and ends in exactly one message.
class Faults : public MainDialogFixture {
protected:
    // Puts the program into folder (made if needed) and returns it with a
    // trailing backslash.
    std::u16string PlaceProgram(const std::u16string& folder) {
        // Makes missing parent folders too, and an existing folder is no error.
        std::filesystem::create_directories(NativePath(folder));
        // Only the path is set and no program file is made, so a fresh folder counts as empty in
        // Contents.
        m_system.SetProgramPath(folder + u"\\Tonvaro.exe");
        return folder + u"\\";
    }

    void Generate(const std::u16string& name) {
        // Empties the record so that a count of one afterwards means one box from this press, not
        // one left from an earlier round of a loop.
        m_responder.messageBoxes.clear();
        SetText(Item(IDC_SETNAME), name);
        Command(IDC_GENERATE);
    }

    // The names in a folder, sorted.
    std::vector<std::u16string> Contents(const std::u16string& folder) {
        // Lists one level only: a file inside a set's folder does not show here, so tests list
        // that folder separately.
        std::vector<std::u16string> names;
        for (const auto& entry : std::filesystem::directory_iterator(NativePath(folder))) {
            names.push_back(entry.path().filename().u16string());
        }
        // The directory iterator gives no fixed order, and callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The one message box seen is the question whether to replace the set.
    void ExpectReplaceQuestion(const std::u16string& name) {
        // A failed ASSERT leaves only this helper, not the calling test; it is here to protect the
        // index below.
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        const auto& box = m_responder.messageBoxes[0];
        EXPECT_EQ(box.text, ReplaceQuestion(name));
        EXPECT_EQ(box.caption, u"Tonvaro");
        EXPECT_TRUE(box.warningIcon);
        // Enter alone must mean No, so that a hasty key press keeps the old set.
        EXPECT_EQ(box.defaultButton, IDNO);
        EXPECT_EQ(box.owner, Main());
    }

    // A folder prepared by the test script as root (a read-only mount, a
    // small file system), as a Windows path; empty when there is none.
    static std::u16string PreparedFolder(const char* variable) {
        const char* path = std::getenv(variable);
        // A variable set to nothing counts as unset, so the caller skips in both cases.
        if (path == nullptr || *path == '\0') {
            return {};
        }
        const std::wstring windows = WindowsPathFromLinux(path);
        // On Windows wchar_t is a 16-bit unit, so copying unit by unit keeps surrogate pairs
        // intact.
        return std::u16string(windows.begin(), windows.end());
    }
};

struct NameCase {
    std::u16string typed;
    std::u16string used;  // what the name field shows afterwards
    std::u16string message;
};

// The expected names show the replacement rule per UTF-16 unit: three spaces give three
// underscores, and the musical note is two units, so with the space after it "___nuty" has three
// as well. Letters outside ASCII stay. An overlong name is refused but left in the field as typed.
std::vector<NameCase> NameCases() {
    std::vector<NameCase> cases = {
        {u"", u"", kEmptyName},
        {u"   ", u"___", kGenerated},
        {u"!!!", u"___", kGenerated},
        {u"Mój zestaw!", u"Mój_zestaw_", kGenerated},
        {u"中文歌曲", u"中文歌曲", kGenerated},
        {u"\U0001F3B5 nuty", u"___nuty", kGenerated},
        // Longer than any single name a file system takes.
        {std::u16string(300, u'a'), std::u16string(300, u'a'), kTooLong},
    };
    // Mixed case shows that the check ignores case, and the superscript one is there because
    // Windows reserves COM with that digit too.
    std::vector<std::u16string> devices = {u"CON", u"con", u"Prn", u"AUX", u"nUl", u"Com\u00B9"};
    // Adds COM1 to COM9 and lpt1 to lpt9, 18 names beside the six above.
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        devices.push_back(std::u16string(u"COM") + digit);
        devices.push_back(std::u16string(u"lpt") + digit);
    }
    for (const std::u16string& device : devices) {
        // A reserved name is refused, not altered, so the field still shows what was typed.
        cases.push_back({device, device, Reserved(device)});
    }
    return cases;
}

TEST_F(Faults, SetNames) {
    const std::u16string sound = m_temp.Path() + u"\\dzwiek.wav";
    WriteBytesTo(sound, TinyWav("RIFF"));
    SetCell(2, sound);
    int n = 0;
    for (const NameCase& c : NameCases()) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        // Each case gets its own folder, because "   " and "!!!" both become "___" and the second
        // would otherwise raise the replace question. Two letters number the folders: case 0 ends
        // in "_aa", case 30 in "_be" (30 / 26 = 1, 30 % 26 = 4).
        const std::u16string apps =
            PlaceProgram(m_temp.Path() + u"\\names" + u"_" + std::u16string(1, u'a' + n / 26) +
                         std::u16string(1, u'a' + n % 26));
        ++n;
        Generate(c.typed);
        ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
        EXPECT_EQ(m_responder.messageBoxes[0].text, c.message);
        EXPECT_EQ(WindowText(Item(IDC_SETNAME)), c.used);
        if (c.message == kGenerated) {
            EXPECT_EQ(ReadBytes(apps + c.used + u"\\dzwiek.wav"), TinyWav("RIFF"));
            // Only the UTF-8 byte order mark at the start is compared here, not the descriptor's
            // content.
            EXPECT_EQ(ReadBytes(apps + c.used + u".xml").substr(0, 3), "\xEF\xBB\xBF");
        } else {
            // Refused before anything was written; no descriptor went to a device.
            EXPECT_TRUE(Contents(apps).empty());
        }
    }
}

TEST_F(Faults, ExistingSetIsNamedAndLeftAlone) {
    const std::u16string sound = m_temp.Path() + u"\\nowy.wav";
    WriteBytesTo(sound, TinyWav("new"));
    // Gives the save something new to write, so a set touched despite "Nie" would show.
    SetCell(2, sound);
    const std::u16string apps = PlaceProgram(m_temp.Path() + u"\\existing");
    WriteBytesTo(apps + u"stary\\plik.wav", TinyWav("old"));
    WriteBytesTo(apps + u"stary.xml", kOldDescriptor);
    // Asked whether to replace it; "Nie" writes nothing.
    m_responder.PlanMessageBoxAnswer(IDNO);
    Generate(u"stary");
    ExpectReplaceQuestion(u"stary");
    EXPECT_EQ(Contents(apps), (std::vector<std::u16string>{u"stary", u"stary.xml"}));
    // A copied nowy.wav would appear in this exact list; the byte comparisons below catch a file
    // rewritten under its old name.
    EXPECT_EQ(Contents(apps + u"stary\\"), std::vector<std::u16string>{u"plik.wav"});
    EXPECT_EQ(ReadBytes(apps + u"stary\\plik.wav"), TinyWav("old"));
    EXPECT_EQ(ReadBytes(apps + u"stary.xml"), kOldDescriptor);
}

TEST_F(Faults, WhatIsNoSetIsNamedAndLeftAlone) {
    const std::u16string sound = m_temp.Path() + u"\\nowy.wav";
    WriteBytesTo(sound, TinyWav("new"));
    SetCell(2, sound);
    // A set takes two names in the program folder, the sound folder and the .xml beside it, and
    // each case blocks one of them with the wrong kind of entry.
    const struct {
        const char* name;
        bool fileAsFolder;  // else a folder where the descriptor would be
    } cases[] = {{"a file where the folder would be", true},
                 {"a folder where the descriptor would be", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string apps =
            PlaceProgram(m_temp.Path() + u"\\other_" + std::u16string(1, u'a' + n++));
        if (c.fileAsFolder) {
            WriteBytesTo(apps + u"inny", "not a set");
        } else {
            std::filesystem::create_directories(NativePath(apps + u"inny.xml"));
        }
        // Taken after the obstacle is in place, so the comparison covers it along with anything
        // newly written.
        const auto before = Contents(apps);
        Generate(u"inny");
        ExpectOneMessageBox(NotASet(u"inny"), u"Błąd", true);
        EXPECT_EQ(Contents(apps), before);
        if (c.fileAsFolder) {
            EXPECT_EQ(ReadBytes(apps + u"inny"), "not a set");
        } else {
            EXPECT_TRUE(Contents(apps + u"inny.xml\\").empty());
        }
    }
}

TEST_F(Faults, ProgramFolderNotWritable) {
    const std::u16string readOnly = PreparedFolder("TONVARO_READONLY_DIR");
    if (readOnly.empty()) {
        GTEST_SKIP() << "no read-only folder: scripts/test.sh makes one with a read-only bind "
                        "mount when it runs as root";
    }
    // Set directly, since the folder already exists and nothing can be made in it. No row is given
    // a sound, so the refusal does not depend on a copy failing.
    m_system.SetProgramPath(readOnly + u"\\Tonvaro.exe");
    Generate(u"zestaw");
    ExpectOneMessageBox(kNoFolder + std::u16string(u"\n\nZestaw nie został zapisany."), u"Błąd",
                        true);
    EXPECT_TRUE(Contents(readOnly + u"\\").empty());
}

// Another process that holds files open without sharing until it goes.
class HeldByAnotherProcess {
public:
    // Returns once the helper has reported, so a test can rely on the locks at once, provided
    // Held() is true.
    explicit HeldByAnotherProcess(const std::vector<std::u16string>& paths) {
        // Makes both ends of each pipe inheritable at first; the ends kept here are taken out
        // again below.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        CreatePipe(&childInput, &m_input, &inherit, 0);
        CreatePipe(&m_output, &childOutput, &inherit, 0);
        // If the helper inherited the writing end of its own input, that input would never end
        // when the destructor closes m_input, and the helper would keep the files.
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);

        // With no separate application name, the first quoted part is the program to run. The
        // quotes keep paths with spaces whole.
        std::wstring command = L"\"" + ProgramPath() + L"\"";
        for (const std::u16string& path : paths) {
            command += L" \"" + std::wstring(path.begin(), path.end()) + L"\"";
        }
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // CreateProcessW may write into the command line, so it gets the string's own mutable
        // buffer. Handle inheritance must be on for the pipe ends to reach the helper.
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &m_process)) {
            char answer[16] = {};
            DWORD read = 0;
            // Blocks until the helper writes. One byte is left unread in the zeroed buffer so the
            // text stays terminated.
            ReadFile(m_output, answer, sizeof(answer) - 1, &read, nullptr);
            m_held = std::string(answer).starts_with("held");
        }
        // The helper has its own copies of these ends; only m_input and m_output are needed from
        // here on.
        CloseHandle(childInput);
        CloseHandle(childOutput);
    }
    ~HeldByAnotherProcess() {
        CloseHandle(m_input);  // the helper lets go when its input ends
        if (m_process.hProcess != nullptr) {
            // Waiting for the exit means the files are free when the scope ends. The wait is
            // bounded to 30 seconds, so a stuck helper cannot hang the suite.
            WaitForSingleObject(m_process.hProcess, 30000);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        CloseHandle(m_output);
    }
    // A copy would close the same handles twice.
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

    bool Held() const { return m_held; }

private:
    // TONVARO_HOLD_FILE_EXE may name another build's helper: where 32-bit
    // programs run only under emulation, the test command gives the 32-bit
    // suite the x86_64 one, which starts in a second instead of minutes.
    static std::wstring ProgramPath() {
        // The environment variable and the macro share a name; the macro's path is used when the
        // variable is unset or empty.
        const char* other = std::getenv("TONVARO_HOLD_FILE_EXE");
        return WindowsPathFromLinux(other != nullptr && *other != '\0' ? other
                                                                       : TONVARO_HOLD_FILE_EXE);
    }

    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    PROCESS_INFORMATION m_process = {};
    bool m_held = false;
};

TEST_F(Faults, FilesThatCannotBeReadOrWritten) {
    const std::u16string good = m_temp.Path() + u"\\dobry.wav";
    const std::u16string locked = m_temp.Path() + u"\\zablokowany.wav";
    const std::u16string missing = m_temp.Path() + u"\\brak.wav";
    WriteBytesTo(good, TinyWav("good"));
    WriteBytesTo(locked, TinyWav("locked"));
    SetCell(1, good);

    const std::u16string apps = PlaceProgram(m_temp.Path() + u"\\locks");
    WriteBytesTo(apps + u"zajety.xml", kOldDescriptor);
    {
        // Lives only in this block: the files must be released before they can be read back below.
        HeldByAnotherProcess held({locked, apps + u"zajety.xml"});
        ASSERT_TRUE(held.Held());

        // A set whose descriptor another program holds cannot be replaced:
        // the user hears why before anything is written.
        Generate(u"zajety");
        ExpectOneMessageBox(
            u"Nie udało się przenieść istniejącego zestawu (być może jego plik "
            u"jest otwarty w innym programie):\n" +
                apps + u"zajety.xml" + kNotSaved,
            u"Błąd", true);
        // Also shows that no sound folder was made for the set.
        EXPECT_EQ(Contents(apps), std::vector<std::u16string>{u"zajety.xml"});

        // With the good sound in row 1, the rows now hold missing, good, locked. The message must
        // list both failures in row order and leave out the good one.
        SetCell(0, missing);
        SetCell(2, locked);
        Generate(u"wolny");
        ExpectOneMessageBox(kCopyFailed + missing + u"\n" + locked + kNotSaved, u"Błąd", true);
        // Not even the file that could be copied is left.
        EXPECT_EQ(Contents(apps), std::vector<std::u16string>{u"zajety.xml"});
    }
    // What the other program held is as it was.
    EXPECT_EQ(ReadBytes(apps + u"zajety.xml"), kOldDescriptor);
    EXPECT_EQ(ReadBytes(locked), TinyWav("locked"));
}

TEST_F(Faults, FullDisk) {
    const std::u16string small = PreparedFolder("TONVARO_SMALL_DIR");
    if (small.empty()) {
        GTEST_SKIP() << "no small file system: scripts/test.sh mounts a 1 MB tmpfs when it runs "
                        "as root";
    }
    const std::u16string big = m_temp.Path() + u"\\duzy.wav";
    const std::u16string tiny = m_temp.Path() + u"\\maly.wav";
    // 3 MB of samples cannot fit on the 1 MB file system, while the tiny sound can.
    WriteBytesTo(big, TinyWav(std::string(3 * 1024 * 1024, 'x')));
    WriteBytesTo(tiny, TinyWav("tiny"));
    SetCell(0, big);
    SetCell(1, tiny);
    m_system.SetProgramPath(small + u"\\Tonvaro.exe");
    // This folder lies outside the test's own temporary one, so leftovers of an earlier run would
    // take up space and spoil the final check for emptiness.
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(small))) {
        std::filesystem::remove_all(entry.path());
    }

    Generate(u"pelny");

    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    const std::u16string& text = m_responder.messageBoxes[0].text;
    // rfind from position 0 tests for a prefix. Only the start and end of the text are fixed,
    // because what else fails on the full disk, and is listed between them, is left open.
    EXPECT_EQ(text.rfind(kCopyFailed + big + u"\n", 0), 0u) << testing::PrintToString(text);
    EXPECT_TRUE(text.ends_with(kNotSaved)) << testing::PrintToString(text);
    EXPECT_TRUE(m_responder.messageBoxes[0].errorIcon);
    // Nothing of the set is left: neither the cut-short copy nor the files
    // that fitted, nor a descriptor.
    EXPECT_TRUE(Contents(small + u"\\").empty());
}

}  // namespace
