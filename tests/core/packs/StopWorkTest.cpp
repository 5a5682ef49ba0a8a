#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "packs/InstallSet.h"
#include "packs/PackSet.h"
#include "tests/support/Cp852CodePage.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/SoundBytes.h"

namespace {

// Watches the work as a progress window does, and asks to stop it at the
// stopAt-th time the work asks whether to stop (0: never).
class RecordingObserver : public WorkObserver {
public:
    int stopAt = 0;
    int asked = 0;
    int begun = 0;
    int ended = 0;
    WorkKind kind = WorkKind::Save;
    std::u16string setName;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    std::vector<std::u16string> files;

    void Begin(WorkKind workKind, const std::u16string& name, std::uint64_t bytes) override {
        ++begun;
        kind = workKind;
        setName = name;
        total = bytes;
    }
    void File(const std::u16string& path) override { files.push_back(path); }
    void Done(std::uint64_t bytes) override { done += bytes; }
    bool Stopped() override { return stopAt > 0 && ++asked >= stopAt; }
    void End() override { ++ended; }
};

// A set of three sounds (two large enough to take a few chunks), one of
// them on two rows, generated, packed and installed with a stop asked at
// every point where the work asks.
class StopWorkTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        m_window.rows[0] = Sound(u"a.wav", TinyWav(std::string(300000, 'a')));
        m_window.rows[1] = Sound(u"b.mp3", TinyMp3(std::string(200000, 'b')));
        m_window.rows[2] = Sound(u"c.wav", TinyWav("c"));
        m_window.rows[3] = m_window.rows[0];
        m_window.rows[4] = u"%beep%";
        m_system.ObserveWork(&m_observer);
    }
    void TearDown() override { m_system.ObserveWork(nullptr); }

    // Runs the work with a stop at every point it asks, then once to its
    // end: each stopped run leaves the program folder and the window as
    // they were and says nothing.
    void StopEverywhere(const std::function<bool()>& work) {
        const FolderSnapshot before = SnapshotFolder(m_temp.Path());
        const std::vector<std::u16string> rows = m_window.rows;
        int points = 0;
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(stopAt);
            m_observer = RecordingObserver();
            m_observer.stopAt = stopAt;
            m_window.messages.clear();
            m_window.questions.clear();
            m_window.answer = true;
            const bool finished = work();
            if (m_observer.asked < stopAt) {
                // Never asked that often: the work ran to its end.
                EXPECT_TRUE(finished);
                break;
            }
            ++points;
            EXPECT_FALSE(finished);
            EXPECT_TRUE(m_window.messages.empty()) << ToUtf8(m_window.messages[0].text);
            EXPECT_EQ(SnapshotFolder(m_temp.Path()), before);
            EXPECT_EQ(m_window.rows, rows);
            EXPECT_EQ(m_observer.begun, 1);
            EXPECT_GE(m_observer.ended, 1);
            if (HasFailure()) {
                return;
            }
        }
        EXPECT_GE(points, 3);  // every copy, the descriptor, the renames at least
        // The finished run: the bar went to its end and no further.
        EXPECT_EQ(m_observer.done, m_observer.total);
        EXPECT_GT(m_observer.total, 0u);
        EXPECT_GE(m_observer.ended, 1);
    }

    RecordingObserver m_observer;
    Cp852CodePage m_oem;
};

TEST_F(StopWorkTest, StoppingANewSetLeavesNothing) {
    StopEverywhere([this] { return Generate(u"Nowy"); });
    EXPECT_EQ(m_observer.kind, WorkKind::Save);
    EXPECT_EQ(m_observer.setName, u"Nowy");
    // Each sound once, the sound on two rows too, then the descriptor.
    ASSERT_EQ(m_observer.files.size(), 4u);
    std::uint64_t total = 0;
    const char16_t* names[] = {u"a.wav", u"b.mp3", u"c.wav"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_observer.files[i], m_sounds + names[i]);
        total += ReadBytes(m_sounds + names[i]).size();
    }
    EXPECT_EQ(m_observer.total, total);
}

TEST_F(StopWorkTest, StoppingAReplaceKeepsTheOldSetAsItWas) {
    ASSERT_TRUE(Generate(u"Stary"));
    m_window.rows[2] = Sound(u"d.wav", TinyWav("nowy"));
    StopEverywhere([this] { return Generate(u"Stary"); });
}

TEST_F(StopWorkTest, StoppingAPackLeavesNoPack) {
    ASSERT_TRUE(Generate(u"Do_paczki"));
    const std::u16string target = m_temp.Path() + u"\\Do_paczki.zip";
    StopEverywhere([&] {
        const auto paths = FindSetToPack(m_window, m_system, false);
        return paths && PackSet(m_window, m_system, m_oem, *paths, target);
    });
    EXPECT_EQ(m_observer.kind, WorkKind::Pack);
}

TEST_F(StopWorkTest, StoppingAnInstallLeavesNothing) {
    ASSERT_TRUE(Generate(u"Prezent"));
    const std::u16string pack = m_temp.Path() + u"\\Prezent.zip";
    const auto paths = FindSetToPack(m_window, m_system, false);
    ASSERT_TRUE(paths && PackSet(m_window, m_system, m_oem, *paths, pack));
    // Installed in another program folder, new and then over itself.
    m_system.SetProgramPath(m_temp.Path() + u"\\U przyjaciela\\maker.exe");
    WriteBytesTo(m_temp.Path() + u"\\U przyjaciela\\maker.exe", "MZ");
    for (const char* how : {"new", "replace"}) {
        SCOPED_TRACE(how);
        StopEverywhere([&] { return InstallSet(m_window, m_system, m_oem, pack).installed; });
        EXPECT_EQ(m_observer.kind, WorkKind::Install);
    }
}

}  // namespace
