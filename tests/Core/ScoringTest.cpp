// The scoring system: combo steps and timeouts, multipliers, popups and their cadence, multi-kills,
// the score counter and the star bar.
#include "GameTestScene.h"
#include "GameUI/StarsRatingController.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"

namespace {
// Drives the scoring system directly, without balls or targets: the tests set the stage time by
// hand, call AddScore and read back the score, the popups and the announcements.
class Scoring : public GameSceneTest {
protected:
    void Start(const std::string& script = Scripts::Survival) {
        Build(GameMode::Survival, {script});
        GameObject* popup = engine->ActiveScene().CreateObject("PopupTemplate");
        popup->SetActive(false);
        // One switched-off object serves as all three templates, since the tests read popups from
        // the headless record and not from the scene.
        scoring->popupTemplate = scoring->dukatsTemplate = scoring->timeTemplate = popup;
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        // Keeps automatic spawning out of the way, so the only hits are the ones a test makes.
        gm->SetSpawnDelay(1e9f);
        gm->stageBonusTimeLimit = 1000; // long stage times without losing
    }
    // Sets the clock first, because the combo judges a hit by the stage time at which it lands.
    // The zeros passed on are the ball reward, the Dukats and the bonus time.
    void HitAt(float stageTime, int points = 10, int sequential = 1) {
        gm->SetStageTime(stageTime);
        scoring->AddScore(points, 0, sequential, {0, 0, 0}, 0, 0);
    }
    // A reference to the live list, not a snapshot: announcements made later show up in it.
    std::vector<std::string>& Announced() { return gm->Headless().Announcements; }
};
} // namespace

TEST_F(Scoring, ComboStepsAtItsThresholdsAndMultipliesFromTheNextHit) {
    Start();
    int before = 0;
    for (int hit = 1; hit <= 6; ++hit) {
        // Hits half a second apart stay well inside the combo cooldown.
        HitAt(hit * 0.5f);
        const int gained = scoring->Score() - before;
        before = scoring->Score();
        EXPECT_EQ(gained, hit <= 5 ? 10 : 20) << hit; // the 5th still x1, the 6th x2
    }
    EXPECT_EQ(scoring->ComboStep(), 1);
    EXPECT_EQ(std::count(Announced().begin(), Announced().end(), "Combo1"), 1);
    // Steps 2 .. 5 at the 15th, 30th, 70th and 150th counted hit.
    for (int hit = 7; hit <= 150; ++hit)
        HitAt(hit * 0.5f);
    EXPECT_EQ(scoring->ComboStep(), 5);
    // The multiplier is one more than the step: step 0 gives x1 and step 5 gives x6.
    EXPECT_EQ(scoring->ComboMultiplier(), 6);
    EXPECT_EQ(std::count(Announced().begin(), Announced().end(), "Combo5"), 1);
    // Step 5 is the last, so a further hit leaves it where it is.
    HitAt(151 * 0.5f);
    EXPECT_EQ(scoring->ComboStep(), 5);
}

TEST_F(Scoring, ComboTimesOutOnlyInOnMode) {
    Start();
    HitAt(1);
    HitAt(5); // 4 s later: still counts at step 0 (5 s cooldown)
    EXPECT_EQ(scoring->ComboCount(), 2);
    // 6.1 s after the hit at 5 s, past the 5 s cooldown. The timeout is noticed in a frame, so one
    // has to run before the count drops.
    gm->SetStageTime(11.1f);
    Frames(1);
    EXPECT_EQ(scoring->ComboCount(), 0);
    EXPECT_EQ(scoring->LastComboHits(), 2);
    HitAt(11.5f);
    EXPECT_EQ(scoring->ComboCount(), 1);

    for (ComboMode mode : {ComboMode::FailSafe, ComboMode::Off}) {
        gm->ComboMode = mode;
        // Puts the clock back to 20 s on each pass; the jump to 60 s then leaves a gap of 40 s,
        // far beyond the cooldown.
        HitAt(20);
        gm->SetStageTime(60);
        Frames(1);
        EXPECT_GT(scoring->ComboCount(), 0) << static_cast<int>(mode); // never times out
    }
    // Off still needs hits within the cooldown; a late hit neither counts nor resets.
    const int count = scoring->ComboCount();
    // 50 s after the last counted hit, which was at 20 s.
    HitAt(70);
    EXPECT_EQ(scoring->ComboCount(), count);
    gm->ComboMode = ComboMode::FailSafe;
    // The same kind of late hit does count in FailSafe, which is where the two modes differ.
    HitAt(200);
    EXPECT_EQ(scoring->ComboCount(), count + 1);
    EXPECT_EQ(scoring->ComboFade(), 1);
}

TEST_F(Scoring, MultiKillScoresButDoesNotAdvanceTheComboAndAnnouncesLater) {
    Start();
    struct Case {
        int sequential;
        const char* announcement;
    };
    // Kill announcements stop at six: seven in a row are still announced as "Kill6".
    for (const Case& c : {Case{2, "Kill2"}, Case{7, "Kill6"}}) {
        const int count = scoring->ComboCount();
        HitAt(1, 10, c.sequential);
        EXPECT_EQ(scoring->ComboCount(), count);
        Frames(3);
        EXPECT_NE(Announced().back(), c.announcement);
        // Three frames are too few and five are enough, so the delay ends on the fourth or fifth
        // frame.
        Frames(2); // half a second
        EXPECT_EQ(Announced().back(), c.announcement);
    }
}

TEST_F(Scoring, GlobalMultiplierAndPopupContent) {
    Start();
    scoring->GlobalMultiplier = 2;
    HitAt(1); // the first hit also announces first blood
    EXPECT_EQ(scoring->Score(), 20);
    EXPECT_EQ(std::count(Announced().begin(), Announced().end(), "FirstBlood"), 1);
    // Back to 1, so that the second hit's popups show plain amounts.
    scoring->GlobalMultiplier = 1;
    // A hit with points, Dukats and bonus time makes three popups, which with the one from the
    // first hit gives the four expected below.
    scoring->AddScore(30, 0, 1, {0, 0, 0}, 50, 3);
    // Twelve frames are enough for four popups even if only one comes out every third frame.
    Frames(12);
    auto& popups = gm->Headless().Popups;
    ASSERT_EQ(popups.size(), 4u);
    // First hit: points before the global multiplier, with the multiplier.
    EXPECT_EQ(popups[0].Amount, 10);
    EXPECT_EQ(popups[0].Multiplier, 2);
    // Second: score at 0.8 s, Dukats at once, time at 1.6 s.
    EXPECT_EQ(popups[1].Amount, 30);
    EXPECT_EQ(popups[1].Delay, 0.8f);
    EXPECT_EQ(popups[2].Amount, 50);
    EXPECT_EQ(popups[2].Delay, 0);
    EXPECT_EQ(popups[3].What, HeadlessFeedback::Popup::Kind::Time);
    EXPECT_EQ(popups[3].Delay, 1.6f);
}

TEST_F(Scoring, PopupsAppearOnTheThirdFrameAfterAHitAndAtMostEveryThirdFrame) {
    Start();
    auto& popups = gm->Headless().Popups;
    // All three hits land before any frame runs, so their popups have to queue.
    for (int i = 0; i < 3; ++i)
        HitAt(1);
    std::vector<int> shownAt;
    for (int frame = 1; frame <= 9; ++frame) {
        const size_t n = popups.size();
        Frames(1);
        if (popups.size() > n) shownAt.push_back(frame);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6, 9}));
}

TEST_F(Scoring, PopupsKeepTheOrderOfTheHitsThroughALongBurst) {
    Start();
    gm->scoreStageTarget = 1000000; // the burst does not clear the stage
    auto& popups = gm->Headless().Popups;
    // Three hits at a time and one popup shown before the next three: the waiting line grows past
    // its first room while its front is being shown.
    std::vector<float> expected;
    for (int i = 0; i < 60; ++i) {
        const int before = scoring->Score();
        HitAt(1, i + 1);
        expected.push_back(static_cast<float>(scoring->Score() - before));
        if (i % 3 == 2) Frames(5);
    }
    Frames(4 * 60);
    std::vector<float> shown;
    for (const auto& p : popups)
        shown.push_back(p.Amount);
    EXPECT_EQ(shown, expected);
}

TEST_F(Scoring, CounterRunsTowardsTheScore) {
    Start();
    GameObject* text = engine->ActiveScene().CreateObject("ScoreText");
    scoring->scoreDisplay = text->AddComponent<Text>();
    HitAt(1, 100);
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        shown.push_back(scoring->DisplayScore());
    }
    // Each frame closes about a quarter of the gap, with fractions dropped: 100 / 4 gives 25, then
    // 75 / 4 = 18.75 leads to 43, and about 14 more to 57.
    EXPECT_EQ(shown, (std::vector<int>{25, 43, 57}));
    // Steps that shrink with the gap could stall just short of the goal; the text check below
    // fails unless the counter lands on exactly 100.
    FramesUntil([this] { return scoring->DisplayScore() == 100; }, 40);
    EXPECT_EQ(scoring->scoreDisplay->GetText(), "100");
}

TEST_F(Scoring, HitsOutsideAStageScoreNothingAndScoreCanPay) {
    Start();
    gm->SurvivalGameOver();
    HitAt(1);
    EXPECT_EQ(scoring->Score(), 0);
    gm->RecoverGame(15, 10);
    EXPECT_TRUE(scoring->Alive());
    // The score is still 0, so a price of 0 can be paid and a price of 1 cannot.
    EXPECT_TRUE(scoring->PayWithScore(0));
    EXPECT_FALSE(scoring->PayWithScore(1));
}

TEST_F(Scoring, StarBarFillsTowardsTheNextGrade) {
    Start("Scoring on\n0 stars: any\n1 star: P1000\n2 stars: P2000\n3 stars: P4000\nSequence start:\n\tWait "
          "1000\n");
    GameObject* bar = engine->ActiveScene().CreateObject("Stars");
    scoring->starsRating = bar->AddComponent<StarsRatingController>();
    struct Case {
        int score;
        float fill;
    };
    // Each grade owns a third of the bar, filled by the share of points between its threshold and
    // the one before. 1500 is halfway from 1000 to 2000, so the fill is one full third plus half
    // of the next, 1/3 + 1/6.
    for (const Case& c : {Case{500, 1 / 6.0f}, Case{1500, 1 / 3.0f + 1 / 6.0f},
                          Case{3000, 2 / 3.0f + 1 / 6.0f}, Case{4000, 1}}) {
        scoring->ResetScoreTo(c.score);
        // The call both returns the fill and writes it to the bar, so both are checked.
        EXPECT_NEAR(scoring->SetStarRating(), c.fill, 1e-5f) << c.score;
        EXPECT_NEAR(scoring->starsRating->FillAmount, c.fill, 1e-5f);
    }
}

TEST_F(Scoring, StarBarStaysOnTheBarWhenAGradeAsksForNoPoints) {
    // "T5" has no point term: its span from the grade before is zero.
    Start("Scoring on\n0 stars: any\n1 star: T5\n2 stars: T8 P2500\n3 stars: T11 P4500\nSequence start:\n"
          "\tWait 1000\n");
    GameObject* bar = engine->ActiveScene().CreateObject("Stars");
    scoring->starsRating = bar->AddComponent<StarsRatingController>();
    // Dividing by the zero span would give NaN for 0 points and infinity for 800, and both fail
    // the comparison. 3000 is past the second grade's 2500 points, yet the bar stays empty while
    // the first grade is not reached.
    for (int score : {0, 800, 3000}) {
        scoring->ResetScoreTo(score);
        const float fill = scoring->SetStarRating();
        EXPECT_FLOAT_EQ(fill, 0) << score; // no star reached, and no points make the first one
        EXPECT_FLOAT_EQ(scoring->starsRating->FillAmount, 0) << score;
    }
}

TEST_F(Scoring, HitBallRewardAddsRegularBallsUnlessTheStockIsInfinite) {
    Start();
    gm->SetBalls(0, 3);
    // The second argument is the ball reward: one regular ball turns 3 into 4.
    scoring->AddScore(10, 1, 1, {0, 0, 0}, 0, 0);
    EXPECT_EQ(gm->BallCounts()[0], 4);
    // Unlimited is a marker kept in the count itself, so adding a reward to it would turn it into
    // an ordinary number.
    gm->SetBalls(0, GameManager::Unlimited);
    scoring->AddScore(10, 1, 1, {0, 0, 0}, 0, 0);
    EXPECT_EQ(gm->BallCounts()[0], GameManager::Unlimited);
}
