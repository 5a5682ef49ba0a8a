#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/Catalogue.h"
#include "generate/GenerateSet.h"
#include "store/LoadSet.h"
#include "tests/support/DescriptorHead.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/SoundBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSystem.h"
#include "xml/Utf8.h"

namespace {

// A program folder with a generated set in it, and a second folder for
// descriptors that live elsewhere.
class LoadSetTest : public testing::Test {
protected:
    LoadSetTest()
        : m_apps(m_temp.Path() + u"\\Apps\\"),
          m_sounds(m_temp.Path() + u"\\Muzyka\\"),
          m_system(m_apps + u"Tonvaro.exe") {
        std::filesystem::create_directories(NativePath(m_apps));
    }

    std::u16string Descriptor(const std::u16string& name, const std::string& bytes) {
        const std::u16string path = m_apps + name;
        WriteBytesTo(path, bytes);
        return path;
    }

    std::u16string FailureFor(const std::u16string& path, const std::u16string& reason) {
        return u"Nie udało się wczytać zestawu:\n" + path + u"\n" + reason;
    }

    TempFolder m_temp;
    std::u16string m_apps;
    std::u16string m_sounds;
    TestSystem m_system;
};

TEST_F(LoadSetTest, AGeneratedSetReadsBackWithEveryFieldAndRow) {
    RecordingWindow window;
    window.rows.assign(kEventCount, u"");
    window.fields[kSetNameField] = u"Mój zestaw";
    window.fields[kAuthorField] = u"R&B \"Studio\" <x>\ttab";
    window.fields[kDescriptionField] = u"Zażółć\r\ngęślą jaźń \U0001F3B5";
    WriteBytesTo(m_sounds + u"start.wav", TinyWav("start"));
    WriteBytesTo(m_sounds + u"dzwonek.mp3", TinyMp3("dzwonek", 3, true));
    window.rows[0] = u"%error%";
    window.rows[3] = m_sounds + u"start.wav";
    window.rows[29] = m_sounds + u"dzwonek.mp3";
    window.rows[31] = u"%beep%";
    ASSERT_TRUE(GenerateSet(window, m_system));

    const LoadResult result = LoadSet(m_apps + u"Mój_zestaw.xml", m_system);

    ASSERT_TRUE(result.loaded) << testing::PrintToString(result.failure);
    const LoadedSet& set = result.set;
    EXPECT_EQ(set.name, u"Mój_zestaw");
    EXPECT_EQ(set.author, window.fields[kAuthorField]);
    EXPECT_EQ(set.description, window.fields[kDescriptionField]);
    std::vector<std::u16string> rows(kEventCount);
    rows[0] = u"%error%";
    rows[3] = m_apps + u"Mój_zestaw\\start.wav";
    rows[29] = m_apps + u"Mój_zestaw\\dzwonek.mp3";
    rows[31] = u"%beep%";
    EXPECT_EQ(set.rows, rows);
    EXPECT_TRUE(set.missingFiles.empty());
    EXPECT_EQ(set.ignored, 0);
    EXPECT_EQ(LoadSummary(set), u"");
}

TEST_F(LoadSetTest, WhatIsNotADescriptorIsRefusedWithItsReason) {
    const std::string good = std::string(kDescriptorHead) +
                             "<zykChimes author=\"a\" description=\"\">\n"
                             "\t<item type=\"message.error\" file=\"%error%\"/>\t\n"
                             "</zykChimes>\n";
    const struct {
        const char* name;
        std::string bytes;
        std::u16string reason;
    } cases[] = {
        {"not XML", "to nie jest XML", u"błąd składni w wierszu 1"},
        {"empty", "", u"błąd składni w wierszu 1"},
        {"truncated", good.substr(0, good.size() - 8), u"błąd składni w wierszu 4"},
        {"wrong root", std::string(kDescriptorHead) + "\n\n<zestaw/>\n",
         u"element główny w wierszu 4 nie jest elementem „zykChimes”"},
        {"document type",
         std::string(kDescriptorHead) + "<!DOCTYPE zykChimes [<!ENTITY x \"y\">]>\n<zykChimes/>\n",
         u"niedozwolona deklaracja typu dokumentu (DOCTYPE) w wierszu 2"},
        {"invalid UTF-8", std::string(kDescriptorHead) + "<zykChimes\n author=\"\xC3\x28\"/>\n",
         u"nieprawidłowy zapis UTF-8 w wierszu 3\nOtwórz plik w Notatniku i zapisz go ponownie, "
         u"wybierając kodowanie „UTF-8”."},
        {"other encoding",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<zykChimes author=\"\xB9\"/>\n",
         u"kodowanie inne niż UTF-8 w wierszu 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = Descriptor(u"zły.xml", c.bytes);
        const LoadResult result = LoadSet(path, m_system);
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(result.failure, FailureFor(path, c.reason));
    }
}

TEST_F(LoadSetTest, FilesThatCannotBeReadOrAreTooLargeAreRefused) {
    const std::u16string big = Descriptor(u"duży.xml", std::string(2 * 1024 * 1024, ' '));
    EXPECT_EQ(LoadSet(big, m_system).failure, FailureFor(big, u"plik jest większy niż 1 MB"));
    const std::u16string limit =
        Descriptor(u"limit.xml", "<zykChimes/>" + std::string(kMaxDescriptorBytes - 12, ' '));
    EXPECT_TRUE(LoadSet(limit, m_system).loaded);

    const std::u16string missing = m_apps + u"brak.xml";
    EXPECT_EQ(LoadSet(missing, m_system).failure, FailureFor(missing, u"nie można odczytać pliku"));
    std::filesystem::create_directories(NativePath(m_apps + u"katalog.xml"));
    EXPECT_EQ(LoadSet(m_apps + u"katalog.xml", m_system).failure,
              FailureFor(m_apps + u"katalog.xml", u"nie można odczytać pliku"));
}

TEST_F(LoadSetTest, RowsAreMatchedByIdentifierAndTheRestIsNamed) {
    WriteBytesTo(m_apps + u"s\\a.wav", TinyWav("a"));
    const std::u16string path =
        Descriptor(u"Mieszany.XML", std::string(kDescriptorHead) +
                                        "<zykChimes description='opis'>"
                                        "<item type=\"misc.alert\" file=\"s\\a.wav\"/>"
                                        "<item type=\"message.error\" file=\"%info%\"/>"
                                        "<item type=\"nieznany\" file=\"%beep%\"/>"
                                        "<item type=\"misc.alert\" file=\"%beep%\"/>"
                                        "<item file=\"%beep%\"/>"
                                        "<inny type=\"presence.dnd\" file=\"%beep%\"/>"
                                        "<item type=\"presence.dnd\"/>"
                                        "</zykChimes>");
    const LoadResult result = LoadSet(path, m_system);
    ASSERT_TRUE(result.loaded);
    const LoadedSet& set = result.set;
    EXPECT_EQ(set.name, u"Mieszany");
    EXPECT_EQ(set.author, u"");
    EXPECT_EQ(set.description, u"opis");
    std::vector<std::u16string> rows(kEventCount);
    rows[30] = m_apps + u"s\\a.wav";  // the first "misc.alert" counts
    rows[0] = u"%info%";
    EXPECT_EQ(set.rows, rows);
    EXPECT_EQ(set.ignored, 4);
    EXPECT_EQ(LoadSummary(set),
              u"Zestaw został wczytany.\n\nPominięte wpisy (nieznane lub powtórzone):\n„nieznany”\n"
              u"„misc.alert” (powtórzony)\nelement „item” bez atrybutu „type”\nelement „inny”");
}

TEST_F(LoadSetTest, RelativePathsFollowTheDescriptorAndMissingFilesAreListed) {
    // A descriptor in another folder: its relative paths are its own.
    const std::u16string other = m_temp.Path() + u"\\Inny\\";
    WriteBytesTo(other + u"Zestaw\\jest.wav", TinyWav("jest"));
    WriteBytesTo(m_sounds + u"absolutny.mp3", TinyMp3("absolutny"));
    const std::u16string path = other + u"Zestaw.xml";
    WriteBytesTo(path, std::string(kDescriptorHead) +
                           "<zykChimes author=\"\" description=\"\">"
                           "<item type=\"message.error\" file=\"Zestaw\\jest.wav\"/>"
                           "<item type=\"message.warning\" file=\"Zestaw\\nie ma.wav\"/>"
                           "<item type=\"message.info\" file=\"" +
                           ToUtf8(m_sounds) +
                           "absolutny.mp3\"/>"
                           "<item type=\"message.chat\" file=\"" +
                           ToUtf8(m_sounds) +
                           "zgubiony.mp3\"/>"
                           "<item type=\"message.chat.new\" file=\"\"/>"
                           "</zykChimes>");
    const LoadResult result = LoadSet(path, m_system);
    ASSERT_TRUE(result.loaded);
    const LoadedSet& set = result.set;
    EXPECT_EQ(set.rows[0], other + u"Zestaw\\jest.wav");
    EXPECT_EQ(set.rows[1], other + u"Zestaw\\nie ma.wav");
    EXPECT_EQ(set.rows[2], m_sounds + u"absolutny.mp3");
    EXPECT_EQ(set.rows[4], m_sounds + u"zgubiony.mp3");
    EXPECT_EQ(set.rows[3], u"");
    EXPECT_EQ(set.missingFiles, (std::vector<std::u16string>{other + u"Zestaw\\nie ma.wav",
                                                             m_sounds + u"zgubiony.mp3"}));
    EXPECT_EQ(LoadSummary(set),
              u"Zestaw został wczytany.\n\nTych plików dźwiękowych nie ma na "
              u"dysku:\n" +
                  other + u"Zestaw\\nie ma.wav\n" + m_sounds + u"zgubiony.mp3");
}

TEST(DescriptorFileName, EndsInXmlInAnyCase) {
    const struct {
        std::u16string name;
        bool descriptor;
    } cases[] = {{u"a.xml", true}, {u"C:\\x\\Zestaw.XML", true}, {u".Xml", true},
                 {u"xml", false},  {u"a.xml.wav", false},        {u"a_xml", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsDescriptorFileName(c.name), c.descriptor) << testing::PrintToString(c.name);
    }
}

}  // namespace
