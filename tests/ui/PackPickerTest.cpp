#include <shlobj.h>

#include "tests/support/SoundBytes.h"
#include "tests/ui/MainDialogFixture.h"
#include "ui/SoundFilePicker.h"

namespace {

struct PackPickerCase {
    const char* name;
    WindowsVersion version;
    bool classic;  // the classic dialog shows its folder
};

class PackPicker : public MainDialogFixture, public testing::WithParamInterface<PackPickerCase> {
protected:
    std::u16string Pick(PopupResponder::FileAnswer answer) {
        m_responder.PlanFileAnswer(std::move(answer));
        return PickPackFile(GetParam().version, Main(), u"Mój zestaw");
    }
};

std::u16string Documents() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder);
    return reinterpret_cast<const char16_t*>(folder);
}

// The dialog says what it is for, is owned by the window, proposes the
// set's name as a pack in the user's Documents folder, and gives the path
// typed, with ".zip" added where it was left out.
TEST_P(PackPicker, ProposesThePackInDocumentsAndGivesThePathChosen) {
    std::u16string title;
    std::u16string proposed;
    std::u16string folder;
    HWND owner = nullptr;
    PopupResponder::FileAnswer answer(m_temp.Path() + u"\\paczka ćma");
    answer.inspect = [&](HWND dialog) {
        title = WindowText(dialog);
        owner = GetWindow(dialog, GW_OWNER);
        HWND name = GetDlgItem(dialog, 0x47C);
        proposed = WindowText(name != nullptr ? name : GetDlgItem(dialog, 0x480));
        wchar_t shown[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown));
        folder = reinterpret_cast<const char16_t*>(shown);
    };
    const std::u16string picked = Pick(answer);

    EXPECT_EQ(picked, m_temp.Path() + u"\\paczka ćma.zip");
    EXPECT_EQ(title, u"Spakuj zestaw");
    EXPECT_EQ(owner, Main());
    EXPECT_EQ(proposed, u"Mój zestaw.zip");
    if (GetParam().classic) {
        EXPECT_EQ(folder, Documents());
    }
    EXPECT_TRUE(m_responder.messageBoxes.empty());
}

// An existing file is replaced only after the dialog's own question;
// cancelling gives nothing.
TEST_P(PackPicker, AsksBeforeReplacingAFileAndCancelGivesNothing) {
    const std::u16string existing = m_temp.Path() + u"\\stara paczka.zip";
    WriteBytesTo(existing, "PK\x05\x06");
    m_responder.PlanMessageBoxAnswer(IDYES);
    EXPECT_EQ(Pick(PopupResponder::FileAnswer(existing)), existing);
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    EXPECT_NE(m_responder.messageBoxes[0].owner, Main());

    EXPECT_EQ(Pick(PopupResponder::FileAnswer(u"")), u"");
}

INSTANTIATE_TEST_SUITE_P(Versions, PackPicker,
                         testing::Values(PackPickerCase{"Windows7", {true, 6, 1}, false},
                                         PackPickerCase{"WindowsXP", {true, 5, 1}, true}),
                         [](const testing::TestParamInfo<PackPickerCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
