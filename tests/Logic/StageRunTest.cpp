// The stage run-time: the section queue, the clock, grading, FailNow, and what a stage hands over.
#include "FakeStageContext.h"
#include "Logic/Stage.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

namespace {
// Plays short stage scripts against a fake game and checks when the outcome falls, which grade it
// carries and which section runs next. A test builds its Stage from text with Make and calls
// Start, which already counts as the first frame of 0.25 s. It then steps the stage with Frames or
// ends it by FailNow or GradeNow. Results show in the stage itself and in the shared game object,
// which collects messages, announcements and switches and keeps them from one Make to the next
// within a test.
class StageRun : public ::testing::Test {
protected:
    // Destroys the stage of an earlier call, so a Stage& taken from that call must not be used
    // afterwards.
    Stage& Make(const std::string& text) {
        stage = std::make_unique<Stage>(&game, "run", text);
        return *stage;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            stage->Update();
    }
    FakeStageContext game; // 0.25 s per frame
    std::unique_ptr<Stage> stage;
};

// Waits 100 s, longer than the tests here play (at most 97.75 s), so a stage with it ends by its
// time limit or a direct call, not because the sequence ran out.
const char* waitingMain = "Sequence start:\n\tWait 100\n";
} // namespace

TEST_F(StageRun, TimeLimitFailsOrGradesWhileTheMainSequenceStillRuns) {
    struct Case {
        const char* ending;
        Outcome outcome;
        int grade;
    };
    // "0 stars: any" is met in both rounds, yet the ending "fail" gives grade -1 because it skips
    // grading; "grade" takes the highest met grade, here 0.
    for (const Case& c : {Case{"fail", Outcome::Fail, -1}, Case{"grade", Outcome::Success, 0}}) {
        Stage& s = Make(std::string("Time limit 30 then ") + c.ending +
                        "\n0 stars: any\nOn fail:\n\tMessage failed\nOn win:\n\tMessage won\n" + waitingMain);
        s.Start(StageIteration::FirstRunFirstTime);
        Frames(118); // 0.25 (start) + 118 x 0.25 = 29.75 s
        EXPECT_FALSE(s.IsDone()) << c.ending;
        Frames(1);
        EXPECT_TRUE(s.IsDone()) << c.ending;
        EXPECT_EQ(s.Outcome(), c.outcome) << c.ending;
        EXPECT_EQ(s.Grade(), c.grade) << c.ending;
        // The section of the outcome starts in the same frame.
        ASSERT_FALSE(game.messages.empty()) << c.ending;
        EXPECT_EQ(game.messages.back(), c.outcome == Outcome::Fail ? "failed" : "won");
        // The game outlives the stage, so this round's message would otherwise satisfy the
        // not-empty check of the next round.
        game.messages.clear();
    }
}

TEST_F(StageRun, ClockRunsOnlyDuringTheUnpausedMainSequence) {
    Stage& s =
        Make("0 stars: any\nSetup:\n\tWait 1\nSequence start:\n\tTimer pause\n\tWait 1\n\tTimer resume\n"
             "\tWait 1\nOn win:\n\tWait 1\n");
    s.Start(StageIteration::FirstRunFirstTime);
    Frames(3); // setup: 1 s
    EXPECT_EQ(s.TimeElapsed(), 0);
    int frames = 0;
    while (!s.IsDone() && frames < 100) {
        s.Update();
        ++frames;
    }
    ASSERT_TRUE(s.IsDone());
    EXPECT_GE(frames * 0.25f, 2.0f);   // two seconds of main sequence ...
    EXPECT_GE(s.TimeElapsed(), 0.75f); // ... of which only the unpaused one counted
    // Without the pause the clock would show about 2 s; the bounds leave a frame or two around the
    // nominal 1 s.
    EXPECT_LE(s.TimeElapsed(), 1.5f);
    const float atEnd = s.TimeElapsed();
    Frames(4); // the win sequence runs without the clock
    EXPECT_EQ(s.TimeElapsed(), atEnd);
}

TEST_F(StageRun, WithoutTimeLimitTheStageNeverEndsByTime) {
    Stage& s = Make(waitingMain);
    s.Start(StageIteration::FirstRunFirstTime);
    Frames(390); // 97.75 s
    EXPECT_FALSE(s.IsDone());
}

// B3 is met by up to three shots: 3 give the 2 stars, 4 fall back to "0 stars: any", and without
// that line no grade is met, which means grade -1 and Fail.
TEST_F(StageRun, HighestMetGradeWinsAndMissingZeroStarsFails) {
    const std::string main = "Sequence start:\n\tWait 0.25\n";
    struct Case {
        const char* header;
        int shots;
        int grade;
        Outcome outcome;
    };
    const Case cases[] = {
        {"0 stars: any\n2 stars: B3\n", 3, 2, Outcome::Success},
        {"0 stars: any\n2 stars: B3\n", 4, 0, Outcome::Success},
        {"2 stars: B3\n", 4, -1, Outcome::Fail},
        {"2 stars: B3\n", 2, 2, Outcome::Success},
    };
    for (const Case& c : cases) {
        Stage& s = Make(c.header + main);
        s.Start(StageIteration::FirstRunFirstTime);
        // The 0.25 s main sequence is graded in an Update after Start, so a count set here is the
        // one that grading reads.
        s.BallShots = c.shots;
        LogCapture log;
        Frames(2);
        ASSERT_TRUE(s.IsDone()) << c.header;
        EXPECT_EQ(s.Grade(), c.grade) << c.header << c.shots;
        EXPECT_EQ(s.Outcome(), c.outcome) << c.header << c.shots;
        EXPECT_TRUE(log.Contains("GRADING: targets = 0, balls = " + std::to_string(c.shots)));
        EXPECT_TRUE(log.Contains("Final grade = " + std::to_string(c.grade)));
        EXPECT_TRUE(log.Contains(std::string("Stage completed: ") +
                                 (c.outcome == Outcome::Success ? "Success" : "Fail") +
                                 ", Grade: " + std::to_string(c.grade)));
    }
}

// "0 stars: any" alone would give grade 0, but the target goes down without a hit, so the main
// sequence fails and no grade is given.
TEST_F(StageRun, FailedMainSequenceFailsRegardlessOfGrades) {
    game.AddSpawner("T1");
    Stage& s = Make("0 stars: any\nSequence start:\n\tHit all:\n\t\t+T1\n\t\t---\n");
    s.Start(StageIteration::FirstRunFirstTime);
    Frames(5);
    game.Spawner("T1").Hide();
    Frames(5);
    EXPECT_TRUE(s.IsDone());
    EXPECT_EQ(s.Outcome(), Outcome::Fail);
    EXPECT_EQ(s.Grade(), -1);
}

TEST_F(StageRun, FirstTimeSequenceOnlyOnTheVeryFirstPlay) {
    Stage& s = Make("Setup:\n\tInput off\nFirst time:\n\tShooting off\n" + std::string(waitingMain));
    s.Start(StageIteration::FirstRunFirstTime);
    Frames(2);
    EXPECT_FALSE(game.inputEnabled);
    EXPECT_FALSE(game.shootingEnabled);
    for (StageIteration play : {StageIteration::FirstRunRetry, StageIteration::LaterRunFirstTime}) {
        // With both switches back on, a false below must come from this play: Setup turned input
        // off again, while "First time" was left out.
        game.inputEnabled = game.shootingEnabled = true;
        s.Start(play);
        Frames(2);
        EXPECT_FALSE(game.inputEnabled);
        EXPECT_TRUE(game.shootingEnabled);
    }
}

TEST_F(StageRun, WinSequenceRunsOnAfterTheOutcomeIsDecided) {
    // The order in the text is not the order of play: "On win" stands first but runs after the
    // main sequence.
    Stage& s = Make("0 stars: any\nOn win:\n\tWait 1\nSequence start:\n\tWait 0.25\n");
    s.Start(StageIteration::FirstRunFirstTime);
    Frames(1);
    EXPECT_TRUE(s.IsDone());
    EXPECT_TRUE(s.IsActive());
    Frames(4);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(s.AllDone());

    Stage& plain = Make("0 stars: any\nSequence start:\n\tWait 0.25\n");
    plain.Start(StageIteration::FirstRunFirstTime);
    Frames(1);
    EXPECT_TRUE(plain.IsDone());
    EXPECT_FALSE(plain.IsActive()); // stops ticking in the frame its outcome is decided
}

TEST_F(StageRun, FailNowSwitchesToTheFailSequenceOrOnlyMarksTheStage) {
    Stage& withFail = Make("0 stars: any\nOn fail:\n\tMessage failed\n" + std::string(waitingMain));
    withFail.Start(StageIteration::FirstRunFirstTime);
    withFail.FailNow();
    EXPECT_TRUE(withFail.IsDone());
    EXPECT_EQ(withFail.Outcome(), Outcome::Fail);
    // No Update lies between FailNow and this check, so the call itself must enter the fail
    // section and run its first step.
    EXPECT_EQ(game.messages, std::vector<std::string>{"failed"});
    EXPECT_NE(withFail.CurrentSequence(), withFail.RootSequence.get());

    Stage& plain = Make("0 stars: any\nSequence start:\n\tWait 1\n");
    plain.Start(StageIteration::FirstRunFirstTime);
    // Without an "On fail" section the main sequence stays current and ends by itself after 1 s.
    // Grading it then would turn the result into Success with grade 0.
    plain.FailNow();
    Frames(10); // the main sequence ends later; the first decision stays
    EXPECT_EQ(plain.Outcome(), Outcome::Fail);
    EXPECT_EQ(plain.Grade(), -1);
}

TEST_F(StageRun, GradeNowDecidesOnceAndStartsTheOutcomeSection) {
    Stage& s = Make("0 stars: any\nOn win:\n\tMessage won\n" + std::string(waitingMain));
    s.Start(StageIteration::FirstRunFirstTime);
    s.GradeNow();
    EXPECT_EQ(s.Outcome(), Outcome::Success);
    EXPECT_EQ(s.Grade(), 0);
    EXPECT_EQ(game.messages, std::vector<std::string>{"won"});
}

TEST_F(StageRun, StartHandsTheHeaderToTheGame) {
    Stage& s = Make("Title Warm-up\nRegular balls 5\nBomb balls inf\nCombo failsafe\nAnnouncements no\n"
                    "Hit ball reward no\nBall TTL 6\n" +
                    std::string(waitingMain));
    s.Start(StageIteration::FirstRunFirstTime);
    // "inf" becomes Stage::UnlimitedBalls, and the third kind, which the header does not mention,
    // gets 0.
    EXPECT_EQ(game.balls, (std::array<int, 3>{5, Stage::UnlimitedBalls, 0}));
    EXPECT_EQ(game.comboMode, ComboMode::FailSafe);
    EXPECT_FALSE(game.autoAnnouncements);
    EXPECT_FALSE(game.hitBallReward);
    EXPECT_EQ(game.ballTTL, 6);
    ASSERT_EQ(game.announcements.size(), 1u);
    EXPECT_EQ(game.announcements[0].text, "Warm-up");
    EXPECT_EQ(game.announcementSounds, std::vector<std::string>{"Play"});

    // Survival keeps its stock and announces the stage number.
    game.campaign = false;
    // Counted from 0, so 2 is announced as STAGE 3, in place of the title.
    game.survivalStage = 2;
    game.balls = {-1, -1, -1};
    s.Start(StageIteration::FirstRunFirstTime);
    EXPECT_EQ(game.balls, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(game.announcements.back().text, "STAGE 3");

    game.campaign = true;
    Stage& bonus = Make("Bonus level\nTitle Ignored\n" + std::string(waitingMain));
    bonus.Start(StageIteration::FirstRunFirstTime);
    EXPECT_EQ(game.stockAnnouncements.back(), "BonusLevel");
}

TEST_F(StageRun, TimeBonusKeepsTheClockAtZeroOrAbove) {
    Stage& s = Make("Time limit 60 then fail\n" + std::string(waitingMain));
    s.Start(StageIteration::FirstRunFirstTime);
    Frames(11); // 3 s
    // 3 - 5 would be -2 and is held at 0. The cut is not made up later: 0 + 20 - 5 = 15, where a
    // clock that kept the debt would show 13.
    s.OffsetTimer(-5);
    EXPECT_EQ(s.TimeElapsed(), 0);
    s.OffsetTimer(20);
    s.OffsetTimer(-5);
    EXPECT_EQ(s.TimeElapsed(), 15);
}
