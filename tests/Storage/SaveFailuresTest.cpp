// A save folder that refuses every write (full, read-only): the first failure is one error line,
// then a count once a minute, a red notice on the screen until a save goes through, and a line when
// one does.
#include "StorageTestSupport.h"

#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/UI/Text.h"
#include "Storage/SaveFailedNotice.h"
#include "Storage/SaveFailures.h"

#include <gtest/gtest.h>

using namespace StorageTest;

namespace {
// Seconds, as SaveFailures sees them. It sits at namespace scope so that the captureless clock
// lambda can read it, and it moves only when a test changes it, so no test waits for real time.
double fakeNow = 0;

// Counts matching log lines, not matches: each line adds 0 or 1, however often the part occurs in
// it.
int Lines(const LogCapture& log, const std::string& part) {
    int n = 0;
    for (const LogLine& line : log.Lines())
        n += line.Text.find(part) != std::string::npos;
    return n;
}

// The folder member is built before SetUp and destroyed after TearDown, so both run with the
// temporary data folder in place.
class SaveFailuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000;
        SaveFailures::SetClockForTests([] { return fakeNow; });
        Files::SetWriteFault([](const fs::path&) { return true; });
    }
    void TearDown() override { SaveFailures::SetClockForTests(nullptr); }
    DataFolder folder;
};
} // namespace

TEST_F(SaveFailuresTest, OneLineThenACountEachMinuteThenALineWhenSavingWorksAgain) {
    LogCapture log;
    // Failures at 1000, 1010, 1020, 1030 and 1040; the clock then stands at 1050, still inside the
    // first minute.
    for (int i = 0; i < 5; ++i) {
        UserData::SetInt("account.dukats", i);
        EXPECT_FALSE(UserData::Save());
        fakeNow += 10;
    }
    EXPECT_EQ(Lines(log, "Could not save player data to"), 1) << "one line, not one per save";
    EXPECT_EQ(Lines(log, "saves failed since"), 0) << "no count before a minute has passed";
    fakeNow += 15; // 65 s after the first failure
    EXPECT_FALSE(UserData::Save());
    EXPECT_EQ(Lines(log, "6 saves failed since"), 1);
    // The clock has not moved since the count at 1065, so this seventh failure adds to the total
    // without a line of its own.
    EXPECT_FALSE(UserData::Save());
    EXPECT_EQ(Lines(log, "saves failed since"), 1) << "at most one count a minute";
    EXPECT_TRUE(SaveFailures::Failing());
    EXPECT_NE(SaveFailures::NoticeText().find("No space left on device"), std::string::npos);

    Files::SetWriteFault(nullptr);
    EXPECT_TRUE(UserData::Save());
    // Five failures in the loop plus the two after it.
    EXPECT_EQ(Lines(log, "saved again after 7 failed save(s)"), 1);
    EXPECT_FALSE(SaveFailures::Failing());
    EXPECT_EQ(folder.ReadJson("player-data.json")["account.dukats"], 4) << "what memory kept was written";
}

TEST_F(SaveFailuresTest, TheNoticeShowsOnTheCanvasUntilASaveGoesThrough) {
    Engine engine;
    engine.ActiveScene().CreateObject("Canvas");
    engine.Step(0.02f);
    EXPECT_FALSE(UserData::Save());
    SaveFailedNotice* notice = engine.ActiveScene().FindFirst<SaveFailedNotice>(true);
    ASSERT_NE(notice, nullptr);
    engine.Step(0.02f);
    const Text* label = notice->gameObject()->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->GetText().find("Progress is not being saved"), std::string::npos);
    EXPECT_FALSE(UserData::Save());
    engine.Step(0.02f);
    std::vector<SaveFailedNotice*> all;
    // Walks every root instead of taking the first match, so a second notice elsewhere in the
    // scene would be counted too.
    for (GameObject* root : engine.ActiveScene().Roots())
        root->GetComponentsInChildren<SaveFailedNotice>(all, true);
    EXPECT_EQ(all.size(), 1u) << "one notice, however many saves fail";

    Files::SetWriteFault(nullptr);
    EXPECT_TRUE(UserData::Save());
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(engine.ActiveScene().FindFirst<SaveFailedNotice>(true), nullptr);
}
