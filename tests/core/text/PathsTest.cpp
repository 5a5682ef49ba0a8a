/*
 * Pins down, with tables of literal inputs and results, how path strings are split, classified,
 * joined and quoted for a command line. Each test loops over its table and names the row at hand
 * through SCOPED_TRACE, so a failing row does not hide the ones after it. The rows are strings
 * only: no test creates a file or folder.
 */
#include <gtest/gtest.h>

#include "text/Paths.h"
#include "xml/Utf8.h"

namespace {

TEST(Paths, FileNameAndFolderSplitAtTheLastSeparatorOfEitherKind) {
    const struct {
        std::u16string path;
        // Index in UTF-16 code units just after the last separator: "C:\Muzyka\" takes units 0 to
        // 9, so the name starts at 10. It is 0 without a separator, and the path's length when the
        // path ends in one.
        size_t start;
        std::u16string name;
        std::u16string folder;
    } cases[] = {
        {u"C:\\Muzyka\\a.wav", 10, u"a.wav", u"C:\\Muzyka\\"},
        {u"C:/Muzyka/a.wav", 10, u"a.wav", u"C:/Muzyka/"},
        {u"a\\b/c.mp3", 4, u"c.mp3", u"a\\b/"},
        {u"a/b\\c.mp3", 4, u"c.mp3", u"a/b\\"},
        {u"a.wav", 0, u"a.wav", u""},
        {u"", 0, u"", u""},
        {u"C:\\Muzyka\\", 10, u"", u"C:\\Muzyka\\"},
        {u"\\a.wav", 1, u"a.wav", u"\\"},
        {u"/", 1, u"", u"/"},
        {u"C:a.wav", 0, u"C:a.wav", u""},  // a drive is not a folder separator
        {u"\\\\host\\share\\a.mp3", 13, u"a.mp3", u"\\\\host\\share\\"},
        {u"a/../../winmm.dll", 8, u"winmm.dll", u"a/../../"},
        {u"Zażółć\\gęślą.wav", 7, u"gęślą.wav", u"Zażółć\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        EXPECT_EQ(FileNameStart(c.path), c.start);
        EXPECT_EQ(FileNameOf(c.path), c.name);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        // The folder keeps its closing separator, so the two parts joined give the path back unit
        // for unit.
        EXPECT_EQ(FolderOf(c.path) + FileNameOf(c.path), c.path);
    }
}

TEST(Paths, SlashesBecomeBackslashes) {
    // Units are swapped one for one, so a doubled slash becomes a doubled backslash and is not
    // collapsed.
    EXPECT_EQ(WithBackslashes(u"a/b\\c//d.mp3"), u"a\\b\\c\\\\d.mp3");
    EXPECT_EQ(WithBackslashes(u""), u"");
}

TEST(Paths, KindsOfPath) {
    const struct {
        std::u16string path;
        // Two separators at the start decide this, in any mix of slash and backslash; no share has
        // to follow. Such rows are also absolute and never ordinary.
        bool networkOrDevice;
        // One leading separator is enough, and so is a letter, a colon and a separator. "C:a.mp3"
        // lacks the separator and "1:\a.wav" the letter, so both are false.
        bool absolute;
        // Not tied to being absolute: "a.mp3" and the empty path are ordinary, while
        // "C:\a.mp3:stream" is absolute but not ordinary.
        bool ordinary;
    } cases[] = {
        {u"\\\\host\\share\\a.mp3", true, true, false},
        {u"\\\\host\\share", true, true, false},
        {u"//host", true, true, false},
        {u"//host/share/a.mp3", true, true, false},
        {u"\\\\?\\C:\\a.mp3", true, true, false},
        {u"\\\\?\\C:\\", true, true, false},
        {u"\\\\.\\COM1", true, true, false},
        {u"\\/x", true, true, false},
        {u"/\\x", true, true, false},
        {u"C:\\Muzyka\\a.mp3", false, true, true},
        {u"c:/Muzyka/a.mp3", false, true, true},
        {u"\\Muzyka\\a.mp3", false, true, true},
        {u"/Muzyka/a.mp3", false, true, true},
        {u"\\", false, true, true},
        {u"Muzyka\\a.mp3", false, false, true},
        {u"..\\pliki\\a.mp3", false, false, true},
        {u"a.mp3", false, false, true},
        {u"", false, false, true},
        {u"C:a.mp3", false, false, false},
        {u"C:", false, false, false},
        {u"x:y.wav", false, false, false},
        {u"1:\\a.wav", false, false, false},
        {u"a.mp3:stream", false, false, false},
        {u"C:\\a.mp3:stream", false, true, false},
        {u"C:\\a\\*.mp3", false, true, false},
        {u"a?.wav", false, false, false},
        {u"a\"b.wav", false, false, false},
        {u"a<b>.wav", false, false, false},
        {u"a|b.wav", false, false, false},
        {u"a\tb.wav", false, false, false},
        {u"a\nb.wav", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        EXPECT_EQ(IsNetworkOrDevicePath(c.path), c.networkOrDevice);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
        EXPECT_EQ(IsOrdinaryPath(c.path), c.ordinary);
    }
}

// The path is appended as it is, with ".." left in place and slashes not converted, so the folder
// must bring its own closing separator. Of a folder, a path with one leading separator takes just
// the drive, if there is one.
TEST(Paths, ARelativePathIsResolvedAgainstTheFolder) {
    const struct {
        std::u16string folder;
        std::u16string path;
        std::u16string resolved;
    } cases[] = {
        {u"C:\\Zestawy\\", u"Mój\\a.wav", u"C:\\Zestawy\\Mój\\a.wav"},
        {u"C:\\Zestawy\\", u"..\\Muzyka\\a.wav", u"C:\\Zestawy\\..\\Muzyka\\a.wav"},
        {u"C:\\Zestawy\\", u"a.wav", u"C:\\Zestawy\\a.wav"},
        // Rooted at "\": on the folder's drive.
        {u"C:\\Zestawy\\", u"\\Muzyka\\a.wav", u"C:\\Muzyka\\a.wav"},
        {u"d:/Zestawy/", u"/Muzyka/a.wav", u"d:/Muzyka/a.wav"},
        {u"\\Zestawy\\", u"\\Muzyka\\a.wav", u"\\Muzyka\\a.wav"},
        // Absolute: as it stands.
        {u"C:\\Zestawy\\", u"D:\\Muzyka\\a.wav", u"D:\\Muzyka\\a.wav"},
        {u"C:\\Zestawy\\", u"d:/Muzyka/a.wav", u"d:/Muzyka/a.wav"},
        {u"C:\\Zestawy\\", u"\\\\host\\share\\a.wav", u"\\\\host\\share\\a.wav"},
        {u"", u"a.wav", u"a.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.folder + u" + " + c.path));
        EXPECT_EQ(ResolvePath(c.folder, c.path), c.resolved);
    }
}

// Device names are judged without regard to case by the part before the first dot, less trailing
// spaces: "Lpt9.a.mp3" counts as "Lpt9" and "aux .wav" as "aux". A superscript one counts as a
// digit, while COM0 and COM10 are ordinary names.
TEST(Paths, APlainFileNameStandsForAFileInOneFolder) {
    const struct {
        std::u16string name;
        bool plain;
    } cases[] = {
        {u"a.wav", true},
        {u"gęślą jaźń.mp3", true},
        {u".wav", true},
        {u"a..wav", true},
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"a\\b.wav", false},
        {u"a/b.wav", false},
        {u"C:a.wav", false},
        {u"a.mp3:stream", false},
        {u"*.wav", false},
        {u"a?.wav", false},
        {u"a\".wav", false},
        {u"<a>.wav", false},
        {u"a|b.wav", false},
        {u"a\x01.wav", false},
        {u"a\x1F.wav", false},
        // Device names open the device, whatever their extension.
        {u"nul.mp3", false},
        {u"CON", false},
        {u"COM1.wav", false},
        {u"aux .wav", false},
        {u"Lpt9.a.mp3", false},
        {u"com\u00B9.wav", false},
        {u"console.wav", true},
        {u"COM10.wav", true},
        {u"COM0.wav", true},
        {u"xnul.mp3", true},
        {u"nul_.mp3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        EXPECT_EQ(IsPlainFileName(c.name), c.plain);
    }
}

// Only the ending counts, so an empty stem passes, but a trailing space or a further extension
// does not.
TEST(Paths, SoundFileNamesEndInMp3OrWavInAnyCase) {
    const struct {
        std::u16string name;
        bool sound;
    } cases[] = {
        {u"a.mp3", true},        {u"a.MP3", true},      {u"a.Wav", true},   {u".wav", true},
        {u"C:\\x\\a.wAV", true}, {u"a.wav.txt", false}, {u"a.wave", false}, {u"a_wav", false},
        {u"wav", false},         {u"a.mp3 ", false},    {u"a.mp4", false},  {u"", false},
        {u"a.\u0175av", false},  // ŵ is no w, whatever its case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        EXPECT_EQ(IsSoundFileName(c.name), c.sound);
    }
}

// The path Explorer is to select stays one quoted path whatever it holds;
// what cannot be quoted whole gives no command line at all.
TEST(Paths, ExplorerSelectCommandLineQuotesTheProgramAndThePathWhole) {
    const std::u16string explorer = u"C:\\windows\\explorer.exe";
    const struct {
        std::u16string item;
        // Empty when the item cannot be quoted: a quote mark inside would end the quoted part
        // early, and a final backslash would escape the closing quote under the usual argument
        // rules. Commas need no refusal, as they stay inside the quotes.
        std::u16string command;
    } cases[] = {
        {u"C:\\Apps\\Łąka, wiosna ćma",
         u"\"C:\\windows\\explorer.exe\" /select,\"C:\\Apps\\Łąka, wiosna ćma\""},
        {u"C:\\Apps\\a,b,/root,C:\\", u""},  // ends in a separator
        {u"C:\\Apps\\a,/root,C:\\x",
         u"\"C:\\windows\\explorer.exe\" /select,\"C:\\Apps\\a,/root,C:\\x\""},
        {u"C:\\Apps\\a\" /e,\"C:\\b", u""},
        {u"C:\\Apps\\zestaw\\", u""},
        {u"C:\\Apps\\zestaw/", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.item));
        EXPECT_EQ(ExplorerSelectCommandLine(explorer, c.item), c.command);
    }
    // The program's path is held to the same rule: a quote in it gives no command line, however
    // plain the item is.
    EXPECT_EQ(ExplorerSelectCommandLine(u"C:\\a \"b\\explorer.exe", u"C:\\x"), u"");
}

}  // namespace
