/*
 * Exercises the entry name rules of the zip code in three layers: a single name on its own, the
 * case folding, and names taken together. The first two tests call stateless functions with fixed
 * inputs. The last feeds one EntryNameSet a sequence of names, and each answer depends on what was
 * added before, so its lines can't be reordered.
 */
#include <gtest/gtest.h>

#include <string>

#include "zip/ZipNames.h"

namespace {

struct NameCase {
    std::u16string name;
    ZipProblem problem;
};

TEST(ZipNames, EachRuleByTable) {
    // 255 UTF-16 units is the longest segment accepted; one more is refused. "a/" plus 256 units
    // is only 258 in all, within the limit for whole names, so that row proves the segment limit.
    // The whole name has its own limit: 128 + 1 + 130 = 259 passes and 260 does not.
    const std::u16string segment255(255, u'x');
    // Where a name breaks several rules, the row also fixes which problem wins: "..\x.wav" is a
    // backslash, not a parent, and "a/.." is a parent, not a trailing dot. One ASCII letter before
    // a colon is a drive, while "1:" and "ab:c" are plain colons.
    const NameCase cases[] = {
        {u"dźwięk.wav", ZipProblem::None},
        {u"Zestaw Głośny/żółw ąę.mp3", ZipProblem::None},
        {u"Привет/音.wav", ZipProblem::None},
        {u"..a/b..c", ZipProblem::None},
        {u".ukryty", ZipProblem::None},
        {u"CONSOLE.wav", ZipProblem::None},
        {u"COM10", ZipProblem::None},
        {u"LPT0.txt", ZipProblem::None},
        {u"nulx/a", ZipProblem::None},
        {u"😀.wav", ZipProblem::None},
        {segment255, ZipProblem::None},
        {u"", ZipProblem::NameEmpty},
        {u"/etc/x", ZipProblem::NameAbsolute},
        {u"C:/x.wav", ZipProblem::NameDrive},
        {u"c:x.wav", ZipProblem::NameDrive},
        {u"../x.wav", ZipProblem::NameParent},
        {u"a/../../x.wav", ZipProblem::NameParent},
        {u"a/..", ZipProblem::NameParent},
        {u"a//b", ZipProblem::NameEmptySegment},
        {u"./a", ZipProblem::NameEmptySegment},
        {u"a/./b", ZipProblem::NameEmptySegment},
        {u"..\\x.wav", ZipProblem::NameBackslash},
        {u"a\\b", ZipProblem::NameBackslash},
        {u"a:b", ZipProblem::NameDrive},
        {u"ab:c", ZipProblem::NameColon},
        {u"dźwięk.wav:strumień", ZipProblem::NameColon},
        {u"1:", ZipProblem::NameColon},
        {std::u16string(u"a\0b", 3), ZipProblem::NameControl},
        {u"a\nb", ZipProblem::NameControl},
        {u"a\x1F", ZipProblem::NameControl},
        {u"a\x7F", ZipProblem::NameControl},
        {u"a?b", ZipProblem::NameReservedCharacter},
        {u"a*", ZipProblem::NameReservedCharacter},
        {u"a<b>", ZipProblem::NameReservedCharacter},
        {u"\"a\"", ZipProblem::NameReservedCharacter},
        {u"a|b", ZipProblem::NameReservedCharacter},
        {u"a\xD800", ZipProblem::NameBadEncoding},
        {u"\xDC00x", ZipProblem::NameBadEncoding},
        {u"CON", ZipProblem::NameDevice},
        {u"con.wav", ZipProblem::NameDevice},
        {u"sub/Nul.tar.gz", ZipProblem::NameDevice},
        {u"aux/x.wav", ZipProblem::NameDevice},
        {u"PRN", ZipProblem::NameDevice},
        {u"com1", ZipProblem::NameDevice},
        {u"LPT9.mp3", ZipProblem::NameDevice},
        {u"COM\u00B9", ZipProblem::NameDevice},
        {u"lpt\u00B3.txt", ZipProblem::NameDevice},
        {u"NUL .wav", ZipProblem::NameDevice},
        {u"conin$", ZipProblem::NameDevice},
        {u"CONOUT$.x", ZipProblem::NameDevice},
        {u"a.", ZipProblem::NameTrailingDotOrSpace},
        {u"a /b", ZipProblem::NameTrailingDotOrSpace},
        {u"folder./b", ZipProblem::NameTrailingDotOrSpace},
        {u"...", ZipProblem::NameTrailingDotOrSpace},
        {segment255 + u"x", ZipProblem::NameTooLong},
        {u"a/" + segment255 + u"x", ZipProblem::NameTooLong},
        {std::u16string(128, u'a') + u"/" + std::u16string(130, u'b'), ZipProblem::None},
        {std::u16string(128, u'a') + u"/" + std::u16string(131, u'b'), ZipProblem::NameTooLong},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(CheckEntryName(c.name), c.problem) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(ZipNames, FoldsAsciiLatinPolishGreekAndCyrillic) {
    EXPECT_EQ(FoldNameCase(u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ"), u"zażółć gęślą jaźń");
    // × sits among the capitals, and adding 0x20 as for its neighbours would turn it into ÷.
    EXPECT_EQ(FoldNameCase(u"ÀÉÎÕÜÝÞ×ß"), u"àéîõüýþ×ß");
    // Capitals are even up to Ķ, odd from Ĺ, even again from Ŋ and odd from Ź; Ÿ alone folds down
    // to U+00FF.
    EXPECT_EQ(FoldNameCase(u"ĀĞĶĹĽŇŊŐŘŠŤŰŶŸŹŽ"), u"āğķĺľňŋőřšťűŷÿźž");
    EXPECT_EQ(FoldNameCase(u"ΑΒΓΩ"), u"αβγω");
    // The basic letters move by 0x20, but Ё, Ђ and Џ by 0x50.
    EXPECT_EQ(FoldNameCase(u"ПРИВЕТ ЁЂЏ"), u"привет ёђџ");
    // Already small letters, and characters without case, stay.
    EXPECT_EQ(FoldNameCase(u"ąęĸŉſ音/1_-"), u"ąęĸŉſ音/1_-");
}

TEST(ZipNames, SetRefusesDuplicatesAndFilesWhereFoldersAreNeeded) {
    EntryNameSet names;
    EXPECT_EQ(names.Add(u"Dźwięki/Żółw.wav", false), ZipProblem::None);
    EXPECT_EQ(names.Add(u"dźwięki", true), ZipProblem::None);  // the parent as an entry
    EXPECT_EQ(names.Add(u"DŹWIĘKI/żÓŁW.WAV", false), ZipProblem::NameDuplicate);
    EXPECT_EQ(names.Add(u"DŹWIĘKI", true), ZipProblem::NameDuplicate);
    // The folder is already listed as an entry, so this is a duplicate; compare "nowy" below,
    // where the folder is only implied by "Nowy/a".
    EXPECT_EQ(names.Add(u"Dźwięki", false), ZipProblem::NameDuplicate);
    EXPECT_EQ(names.Add(u"Inne", true), ZipProblem::None);
    EXPECT_EQ(names.Add(u"Inne/x", false), ZipProblem::None);
    EXPECT_EQ(names.Add(u"inne/X/y", false), ZipProblem::NameFileAsFolder);
    EXPECT_EQ(names.Add(u"INNE/X", true), ZipProblem::NameDuplicate);
    EXPECT_EQ(names.Add(u"Nowy/a", false), ZipProblem::None);
    EXPECT_EQ(names.Add(u"nowy", false), ZipProblem::NameFileAsFolder);
    // The refused file "nowy" left no trace, so the implied folder can still be listed once.
    EXPECT_EQ(names.Add(u"NOWY", true), ZipProblem::None);
    EXPECT_EQ(names.Add(u"Dźwięki/Żółw.wav/x", false), ZipProblem::NameFileAsFolder);
    EXPECT_EQ(names.Add(u"Dźwięki/Żółw.wav", true), ZipProblem::NameDuplicate);
    EXPECT_EQ(names.Add(u"Dźwięki/Inny.wav", false), ZipProblem::None);
    EXPECT_EQ(names.Add(u"plik", false), ZipProblem::None);
    EXPECT_EQ(names.Add(u"PLIK/a", false), ZipProblem::NameFileAsFolder);
}

}  // namespace
