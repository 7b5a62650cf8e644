// The panels between stages, placed from the shipped templates into a small game scene and pressed
// through pointer taps: the campaign's stage-end panel (stars one by one, the bonus count-up, the
// retry that costs a rewarded ad), survival's stage-end panel, and the game-over popup with its
// continue offer.
#include "Core/GameTestScene.h"

#include "GameUI/GameOverPopup.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/StarsRatingController.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Log.h"
#include "Platform/SceneLoader.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/MainThreadQueue.h"
#include "Platform/UI/EventSystem.h"
#include "Shop/ShopContainer.h"

#include <cmath>

namespace fs = std::filesystem;

namespace {
class EndPanels : public GameSceneTest {
protected:
    void SetUp() override {
        // Tables of cases start over inside one test: nothing of the case before stays.
        playlist.clear();
        sent.clear();
        withShop = false;
        GameSceneTest::SetUp();
        // The panels come from the shipped templates, with their sprites and sounds.
        const fs::path data = fs::path(KICKRANGE_SOURCE_DIR) / "data";
        for (const char* folder : {"templates", "textures", "sounds"})
            fs::create_directory_symlink(data / folder, dir / folder);
        AdNetwork::Reset();
        AdNetwork::Init("test-key", {"rewardedvideo"});
        MainThreadQueue::Drain();
        engine->GetInput().SetScreenSize(1280, 720);
    }
    void TearDown() override {
        AdNetwork::Reset();
        GameSceneTest::TearDown();
    }

    // Builds the scene with `templates` placed under a canvas, as the shipped scenes place them.
    void Start(GameMode mode, const std::vector<std::string>& scripts, std::vector<std::string> templates) {
        afterManager = [this, templates](Scene& s) {
            Json canvas = {
                {"name", "Canvas"},
                {"components", Json::array({{{"type", "Canvas"}, {"ReferenceResolution", {1280, 720}}}})},
                {"children", Json::array()}};
            for (const std::string& t : templates)
                canvas["children"].push_back({{"template", t}});
            SceneLoader::LoadJson(s, {{"name", "panels"}, {"objects", Json::array({canvas})}}, "panels");
            if (withShop) {
                GameObject* shopObject = s.CreateObject("Shop");
                gm->shop = shopObject->AddComponent<ShopContainer>();
                gm->shop->cameraMount = s.CreateObject("ShopMount", &shopObject->transform());
            }
        };
        useLaunchParameters = mode == GameMode::ScriptedLevels;
        Build(mode, scripts);
        Frames(1);
    }

    // A tap at the centre of the button, routed as a mouse press; the next frame delivers it.
    void Tap(Button* button) {
        ASSERT_TRUE(button);
        ScreenRect r = button->GetComponent<RectTransform>()->GetScreenRect();
        engine->GetInput().ScriptTap(0, {r.X + r.Width / 2, r.Y + r.Height / 2});
        Frames(1);
    }
    // Plays the two-target stage to its end with `shots` balls kicked.
    void Win(int shots) {
        Frames(3);
        for (int i = 0; i < shots; ++i)
            gm->NotifyBallShot(0);
        Spawner(0)->TargetWasHit();
        Spawner(1)->TargetWasHit();
        ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 20), 0);
    }
    void Lose() {
        gm->SetBalls(0, 0);
        ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 20), 0);
    }
    bool Announced(const std::string& text) const {
        const auto& a = gm->Headless().Announcements;
        return std::find(a.begin(), a.end(), text) != a.end();
    }

    StageEndPanel* EndPanel() const { return engine->ActiveScene().FindFirst<StageEndPanel>(); }
    GameOverPopup* Popup() const { return engine->ActiveScene().FindFirst<GameOverPopup>(); }
    bool withShop = false;
};

// Grades by balls: five balls for no star, two for three.
const std::string Graded =
    "Title Graded\nRegular balls 10\n0 stars: any\n1 star: B4\n2 stars: B3\n3 stars: B2\n"
    "Sequence start:\n\tHit all:\n\t\t+A.0\n\t\t+A.1\n\t\t---\n";
const std::string Bonus =
    "Title Bonus\nBonus level\nRegular balls 1\n0 stars: any\nSequence start:\n\tWait 100\n";
const std::string CampaignPanel = "ui/stage-end-panel";
} // namespace

TEST_F(EndPanels, StarsComeOneByOneAndTheTitleAfterThem) {
    struct Case {
        int shots; // -1: the stage fails
        int grade;
        const char* title;
        Color color;
    };
    const Case cases[] = {{-1, -1, "DEFEAT", Color(1, 0, 0, 1)},
                          {5, 0, "PASSABLE", Color(0.5f, 0.5f, 0.5f, 1)},
                          {4, 1, "GOOD", Color(0, 1, 1, 1)},
                          {3, 2, "GREAT!", Color(1, 235 / 255.0f, 4 / 255.0f, 1)},
                          {2, 3, "PERFECT!", Color(0, 1, 0, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        Start(GameMode::ScriptedLevels, {Graded, Graded}, {CampaignPanel});
        StageEndPanel* panel = EndPanel();
        ASSERT_TRUE(panel && panel->Panel());
        EXPECT_TRUE(panel->Panel()->IsHidden());
        AudioSystem::ClearPlayLog();
        if (c.shots < 0)
            Lose();
        else
            Win(c.shots);
        ASSERT_EQ(gm->CurrentStage()->Grade(), c.grade);
        EXPECT_TRUE(panel->Panel()->IsVisible());
        EXPECT_EQ(panel->title->GetText(), c.title);
        EXPECT_EQ(panel->title->Color, c.color);
        EXPECT_TRUE(panel->retry->Interactable);
        EXPECT_EQ(panel->next->Interactable, c.grade >= 0);
        EXPECT_FALSE(panel->adIcon->ActiveSelf());

        // When each star and the title appear, in game time and real time since the stage ended.
        const double scaled0 = Time::Now(), real0 = Time::UnscaledNow();
        std::vector<double> starAt(3, -1), starReal(3, -1);
        double titleReal = -1;
        for (int f = 0; f < 20; ++f) {
            Frames(1);
            for (size_t i = 0; i < 3; ++i)
                if (starAt[i] < 0 && panel->starAnimation[i]->IsVisible()) {
                    starAt[i] = Time::Now() - scaled0;
                    starReal[i] = Time::UnscaledNow() - real0;
                }
            if (titleReal < 0 && panel->titleAnimation->IsVisible()) titleReal = Time::UnscaledNow() - real0;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(starAt[static_cast<size_t>(i)] >= 0, i < c.grade) << "star " << i;
        int chimes = 0;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            chimes += r.Clip == "star";
        EXPECT_EQ(chimes, std::max(0, c.grade)) << "a chime for each star";
        ASSERT_GE(titleReal, 0);
        if (c.grade >= 1) {
            // The first star after a quarter second of game time, the others a quarter second of
            // real time apart (the victory spin slows the game down meanwhile).
            EXPECT_NEAR(starAt[0], StageEndPanel::StarDelay, Frame * Time::TimeScale() + 1e-6);
            for (int i = 1; i < c.grade; ++i)
                EXPECT_NEAR(starReal[static_cast<size_t>(i)] - starReal[static_cast<size_t>(i - 1)], 0.25,
                            1e-6);
            const double afterLast = titleReal - starReal[static_cast<size_t>(c.grade - 1)];
            EXPECT_NEAR(afterLast, c.grade == 3 ? 0.0 : 0.25, 1e-6);
        } else {
            // No star: the title comes as soon as the first wait is over.
            EXPECT_LE(titleReal, 0.25 / std::max(0.1f, Time::TimeScale()) + Frame + 1e-6);
        }
    }
}

// The panel says what the play came to: score, hits, balls and time, then why it failed (with RETRY
// alone where the two buttons were) or what the next star needs. A pass without a hit is not praised.
TEST_F(EndPanels, ThePanelGivesTheBreakdownAndAnHonestTitle) {
    const std::string timed =
        "Title Timed\nRegular balls 10\nTime limit 60s then grade\n0 stars: any\n1 star: B4\n"
        "2 stars: B3\n3 stars: B2\nSequence start:\n\tHit all:\n\t\t+A.0\n\t\t+A.1\n\t\t---\n";
    struct Case {
        const char* name;
        int shots; // -1: the stage fails
        const char* title;
        std::vector<std::string> lines; // parts of the breakdown
        bool next;
    };
    const Case cases[] = {
        {"out of balls",
         -1,
         "DEFEAT",
         {"Score 0 \u00B7 0 hits \u00B7 0 balls used", " left", "\nOut of balls!"},
         false},
        {"one star", 4, "GOOD", {"2 hits \u00B7 4 balls used", "\nNext star needs at most 3 balls"}, true},
        {"three stars", 2, "PERFECT!", {"2 hits \u00B7 2 balls used"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start(GameMode::ScriptedLevels, {timed, timed}, {CampaignPanel});
        StageEndPanel* panel = EndPanel();
        if (c.shots < 0)
            Lose();
        else
            Win(c.shots);
        Frames(6);
        EXPECT_EQ(panel->title->GetText(), c.title);
        ASSERT_TRUE(panel->breakdown);
        const std::string text = panel->breakdown->GetText();
        for (const std::string& part : c.lines)
            EXPECT_NE(text.find(part), std::string::npos) << text;
        EXPECT_EQ(text.find("Next star") != std::string::npos, std::string(c.title) == "GOOD") << text;
        EXPECT_EQ(panel->next->gameObject()->ActiveInHierarchy(), c.next);
        if (!c.next) {
            // RETRY alone, where a tap in the middle of the panel finds it.
            Tap(panel->retry.Get());
            EXPECT_EQ(gm->Restarts(), 1);
        }
    }
    // A pass with nothing hit (the stage's 0 stars are any play) says so.
    EXPECT_EQ(EndPanel()->TitleFor(0, 0), "NO HITS");
    EXPECT_EQ(EndPanel()->TitleFor(0, 3), "PASSABLE");
}

// The verdict sounds as the title lands: the win's sting for a pass, the loss's for a failure and for
// a pass without a single hit, once, from the panel's own source.
TEST_F(EndPanels, TheVerdictsStingComesWithTheTitle) {
    const std::string timed =
        "Title Timed\nRegular balls 10\nTime limit 60s then grade\n0 stars: any\n1 star: T2\n"
        "Sequence start:\n\tHit all:\n\t\t+A.0\n\t\t+A.1\n\t\t---\n";
    struct Case {
        const char* name;
        int shots; // -1: the stage fails; 0: nothing is hit before the clock runs out
        const char* sting;
    } cases[] = {
        {"failed", -1, "sting-loss"},
        {"passed", 4, "sting-win"},
        {"passed without a hit", 0, "sting-loss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start(GameMode::ScriptedLevels, {timed, timed}, {CampaignPanel});
        StageEndPanel* panel = EndPanel();
        ASSERT_TRUE(panel);
        AudioSystem::ClearPlayLog();
        if (c.shots < 0) {
            Lose();
        } else if (c.shots == 0) {
            for (int second = 0; second < 70 && gm->StageActive(); ++second)
                engine->RunFrames(4, 0.25f);
            ASSERT_FALSE(gm->StageActive());
        } else {
            Win(c.shots);
        }
        double titleAt = -1;
        for (int f = 0; f < 40; ++f) {
            Frames(1);
            if (titleAt < 0 && panel->titleAnimation->IsVisible()) titleAt = Time::UnscaledNow();
        }
        ASSERT_GE(titleAt, 0);
        std::vector<const AudioRecord*> stings;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            if (r.Clip.starts_with("sting-")) stings.push_back(&r);
        ASSERT_EQ(stings.size(), 1u);
        EXPECT_EQ(stings[0]->Clip, c.sting);
        EXPECT_EQ(stings[0]->Source, "Canvas/StageEndPanel");
        EXPECT_NEAR(stings[0]->Time, titleAt, 1e-6) << "with the title";
    }
}

TEST_F(EndPanels, RetryAndNextArePressedWithThePointer) {
    Start(GameMode::ScriptedLevels, {Graded, Graded}, {CampaignPanel});
    StageEndPanel* panel = EndPanel();
    Lose();
    // Pressed while the panel still grows, the button catches nothing.
    Tap(panel->retry.Get());
    EXPECT_EQ(gm->Restarts(), 0);
    Frames(4);
    ASSERT_TRUE(panel->Panel()->IsShown());
    Tap(panel->next.Get()); // disabled after a failure
    EXPECT_EQ(gm->StageID(), 0);
    EXPECT_FALSE(gm->InTransition());
    Tap(panel->retry.Get());
    EXPECT_EQ(gm->Restarts(), 1);
    EXPECT_TRUE(gm->StageActive());
    Frames(3);
    EXPECT_TRUE(panel->Panel()->IsHidden());

    Win(2);
    Frames(4);
    Tap(panel->next.Get());
    EXPECT_TRUE(panel->Panel()->IsHiding() || panel->Panel()->IsHidden());
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 100), 0);
    EXPECT_EQ(gm->StageID(), 1);
}

TEST_F(EndPanels, ABonusStageCountsUpItsDukats) {
    for (int earned : {0, 7, 250}) {
        SCOPED_TRACE(earned);
        TearDown();
        SetUp();
        Start(GameMode::ScriptedLevels, {Bonus}, {CampaignPanel});
        StageEndPanel* panel = EndPanel();
        Frames(2);
        AccountManager::SetDukats(AccountManager::Dukats() + earned);
        gm->AddBalls(0, -1);
        ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 10), 0);
        AudioSystem::ClearPlayLog();
        EXPECT_EQ(panel->title->GetText(), "YOU EARNED:");
        EXPECT_EQ(panel->title->Color, Color::White());
        EXPECT_TRUE(panel->adIcon->ActiveSelf());
        EXPECT_FALSE(panel->starsForeground->ActiveSelf());
        EXPECT_FALSE(panel->starsBackground->ActiveSelf());
        EXPECT_EQ(panel->dukatLabel->GetText(), "0");
        // Eased out over 1.5 s of real time: target * (1 - (1 - t)^2), rounded half to even.
        double t = 0;
        int previous = 0;
        for (int f = 1; f <= 12; ++f) {
            Frames(1);
            t += Frame / StageEndPanel::CountUpSeconds;
            const int shown = std::stoi(panel->dukatLabel->GetText());
            const int expected =
                t >= 1 - 1e-9 ? earned : static_cast<int>(std::nearbyint(earned * (1 - (1 - t) * (1 - t))));
            EXPECT_EQ(shown, expected) << "frame " << f;
            EXPECT_GE(shown, previous);
            previous = shown;
        }
        EXPECT_EQ(panel->dukatLabel->GetText(), std::to_string(earned));
        // The count ends on the verdict: the win's sting for Dukats earned, the loss's for none.
        Frames(2);
        std::vector<std::string> stings;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            if (r.Clip.starts_with("sting-")) stings.push_back(r.Clip);
        EXPECT_EQ(stings, std::vector<std::string>{earned > 0 ? "sting-win" : "sting-loss"});
        // The count ticks on the label's coin, rising, and never faster than its spacing.
        std::vector<const AudioRecord*> ticks;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            if (r.Source == panel->countUpAudio->gameObject()->Path()) ticks.push_back(&r);
        if (earned == 0) {
            EXPECT_TRUE(ticks.empty());
            continue;
        }
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks[0]->Clip, "coin");
        for (size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_GT(ticks[i]->Pitch, ticks[i - 1]->Pitch);
            EXPECT_GE(ticks[i]->Time - ticks[i - 1]->Time, StageEndPanel::CountTickSpacing - 1e-6);
        }
    }
}

TEST_F(EndPanels, ABonusRetryCostsARewardedAd) {
    struct Case {
        const char* name;
        AdOutcome outcome;
        bool restarts;
        int starts, completes, unavailable;
    };
    const Case cases[] = {{"watched", AdOutcome::Rewarded, true, 1, 1, 0},
                          {"skipped", AdOutcome::ClosedWithoutReward, false, 1, 0, 0},
                          {"failed", AdOutcome::ShowFailed, false, 1, 0, 0},
                          {"unavailable", AdOutcome::Unavailable, false, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start(GameMode::ScriptedLevels, {Bonus}, {CampaignPanel});
        StageEndPanel* panel = EndPanel();
        AdNetwork::SetOutcome(c.outcome);
        MainThreadQueue::Drain();
        gm->AddBalls(0, -1);
        ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 10), 0);
        Frames(4);
        LogCapture log;
        Tap(panel->retry.Get());
        Frames(2);
        EXPECT_EQ(gm->Restarts(), c.restarts ? 1 : 0);
        EXPECT_EQ(gm->StageActive(), c.restarts);
        EXPECT_EQ(panel->Panel()->IsVisible(), !c.restarts);
        EXPECT_EQ(CountSent(VAEv::AdStart), c.starts);
        EXPECT_EQ(CountSent(VAEv::AdComplete), c.completes);
        EXPECT_EQ(CountSent(VAEv::AdUnavailable), c.unavailable);
        EXPECT_EQ(Announced("No ads are available right now."), c.outcome == AdOutcome::Unavailable);
        EXPECT_EQ(log.ContainsPart("the rewarded video failed to show"), c.outcome == AdOutcome::ShowFailed);
        // Only a request of its own that ended with the reward still counts.
        EXPECT_EQ(panel->awaitingAd,
                  c.outcome == AdOutcome::ClosedWithoutReward || c.outcome == AdOutcome::ShowFailed);
    }
}

TEST_F(EndPanels, OnlyThePanelsOwnWatchedAdRestartsTheBonusStage) {
    Start(GameMode::ScriptedLevels, {Bonus}, {CampaignPanel});
    StageEndPanel* panel = EndPanel();
    AdNetwork::SetOutcome(AdOutcome::ClosedWithoutReward);
    gm->AddBalls(0, -1);
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 10), 0);
    Frames(4);
    Tap(panel->retry.Get());
    Frames(2);
    EXPECT_EQ(gm->Restarts(), 0);
    AdNetwork::SetOutcome(AdOutcome::Rewarded);
    Frames(1);
    Tap(panel->retry.Get());
    Frames(2);
    EXPECT_EQ(gm->Restarts(), 1);
    EXPECT_EQ(CountSent(VAEv::AdStart), 2);
    EXPECT_EQ(CountSent(VAEv::AdComplete), 1);
    // The next ad after that one is closed early: the reward of the last does not carry over.
    gm->AddBalls(0, -1);
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 10), 0);
    Frames(4);
    AdNetwork::SetOutcome(AdOutcome::ClosedWithoutReward);
    Frames(1);
    Tap(panel->retry.Get());
    Frames(2);
    EXPECT_EQ(gm->Restarts(), 1);
    EXPECT_TRUE(panel->Panel()->IsShown());
    // A rewarded ad that some other part of the game asked for does not restart the stage either.
    AdNetwork::SetOutcome(AdOutcome::Rewarded);
    panel->awaitingAd = false;
    Frames(1);
    AdNetwork::ShowRewardedVideo();
    Frames(3);
    EXPECT_EQ(gm->Restarts(), 1);
}

TEST_F(EndPanels, SurvivalOffersTheShopAfterTheLastRoomOfEachCycle) {
    const std::vector<std::string> rooms(4, Scripts::Survival);
    for (bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "with a shop" : "without a shop");
        TearDown();
        SetUp();
        withShop = shop;
        Start(GameMode::Survival, rooms, {"ui/survival-end-panel"});
        auto* panel = engine->ActiveScene().FindFirst<SurvivalStageEndPanel>();
        ASSERT_TRUE(panel && panel->Panel());
        for (int stage = 0; stage < 12; ++stage) {
            gm->SetSurvivalStage(stage);
            gm->stageEndedEvent.Raise();
            const bool shopOffered = shop && (stage + 1) % 4 == 0; // stages 4, 8, 12 counted from 1
            EXPECT_EQ(panel->shopButton->gameObject()->ActiveSelf(), shopOffered) << stage;
            EXPECT_EQ(panel->nextStageButton->gameObject()->ActiveSelf(), !shopOffered) << stage;
            EXPECT_TRUE(panel->Panel()->IsVisible());
        }
    }
}

TEST_F(EndPanels, SurvivalNextAndShopArePressedWithThePointer) {
    withShop = true;
    Start(GameMode::Survival, std::vector<std::string>(4, Scripts::Survival), {"ui/survival-end-panel"});
    auto* panel = engine->ActiveScene().FindFirst<SurvivalStageEndPanel>();
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 20), 0);
    gm->SetSurvivalStage(0);
    AudioSystem::ClearPlayLog();
    gm->stageEndedEvent.Raise();
    Frames(4);
    // The panel comes up with a sound of its own (short: it may have rung out already).
    Transform* showSound = panel->Panel()->gameObject()->transform().Find("ShowSound");
    ASSERT_NE(showSound, nullptr);
    auto* sound = showSound->Owner()->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    int plays = 0;
    for (const AudioRecord& r : AudioSystem::PlayLog())
        plays += r.Call == AudioCall::Play && r.Source == sound->gameObject()->Path();
    EXPECT_EQ(plays, 1) << "the panel came up in silence";
    LogCapture log;
    Tap(panel->nextStageButton.Get());
    EXPECT_TRUE(log.Contains("SURVIVAL NEXT BUTTON!"));
    EXPECT_EQ(gm->SurvivalStage(), 1);
    EXPECT_TRUE(gm->InTransition());
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 100), 0);
    EXPECT_TRUE(panel->Panel()->IsHidden());

    gm->SetSurvivalStage(3);
    gm->stageEndedEvent.Raise();
    Frames(4);
    Tap(panel->shopButton.Get());
    EXPECT_TRUE(gm->ShoppingMode());
    EXPECT_TRUE(gm->shop->IsShown());
    Frames(3);
    EXPECT_TRUE(panel->Panel()->IsHidden());
}

// --- the game-over popup ---

namespace {
class GameOver : public EndPanels {
protected:
    void StartSurvival() {
        Start(GameMode::Survival, {Scripts::Survival, Scripts::Survival}, {"ui/game-over-popup"});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 20), 0);
        popup = Popup();
        ASSERT_TRUE(popup && popup->Panel() && popup->continuePanel && popup->realGameOverPanel);
    }
    // The run ends and the popup comes up; true once it is fully shown.
    void EndRun() {
        gm->SurvivalGameOver();
        ASSERT_TRUE(popup->Panel()->IsShowing());
        ASSERT_GT(FramesUntil([this] { return popup->Panel()->IsShown(); }, 10), 0);
    }
    GameOverPopup* popup = nullptr;
};
} // namespace

TEST_F(GameOver, ThePopupSaysWhyWhereAndTheHighScore) {
    StartSurvival();
    AccountManager::CheckHighScore(5000);
    Score(1200);
    gm->SetSurvivalStage(2);
    EndRun();
    EXPECT_EQ(popup->failReason->GetText(), "Ran out of time...");
    EXPECT_EQ(popup->stageLabel->GetText(), "Stage 3");
    EXPECT_EQ(popup->highScoreLabel->GetText(), "High score: 5000");
    EXPECT_TRUE(popup->continuePanel->IsShown());
    EXPECT_TRUE(popup->realGameOverPanel->IsHidden());

    // Out of balls, with the run's score equal to the best: a new high score.
    Frames(50);
    TearDown();
    SetUp();
    StartSurvival();
    AccountManager::CheckHighScore(800);
    Score(800);
    for (int t = 0; t < 3; ++t)
        gm->SetBalls(t, 0);
    EndRun();
    EXPECT_EQ(popup->failReason->GetText(), "Ran out of balls...");
    EXPECT_EQ(popup->highScoreLabel->GetText(), "NEW HIGH SCORE!");

    // Nothing scored on a fresh save is no record.
    Frames(50);
    TearDown();
    SetUp();
    StartSurvival();
    EndRun();
    EXPECT_EQ(popup->highScoreLabel->GetText(), "High score: 0");
}

TEST_F(GameOver, TheFiveSecondsStartOnceThePopupIsUpAndRunOnRealTime) {
    StartSurvival();
    gm->SurvivalGameOver();
    // While the popup grows the offer waits at five seconds.
    EXPECT_FALSE(popup->countdownRunning);
    Frames(1);
    EXPECT_FLOAT_EQ(popup->countdown, 5);
    ASSERT_GT(FramesUntil([this] { return popup->Panel()->IsShown(); }, 10), 0);
    EXPECT_TRUE(popup->countdownRunning);
    Time::SetTimeScale(0); // a paused game does not hold the offer
    std::vector<std::string> timer;
    for (int f = 0; f < 40 && popup->continuePanel->IsShown(); ++f) {
        Frames(1);
        timer.push_back(popup->timer->GetText());
    }
    // 40 frames of 0.125 s are the five seconds.
    EXPECT_EQ(timer.front(), "5");
    EXPECT_EQ(timer[8], "4"); // 1.125 s in: 3.875 left
    EXPECT_EQ(timer.back(), "0");
    EXPECT_EQ(timer.size(), 40u);
    EXPECT_NEAR(popup->spinner->FillAmount, 0, 1e-6);
    Frames(4);
    EXPECT_TRUE(popup->continuePanel->IsHidden());
    EXPECT_TRUE(popup->realGameOverPanel->IsShown());
}

TEST_F(GameOver, EachContinueCostsMoreAndResumesTheStage) {
    StartSurvival();
    AccountManager::SetDukats(3000);
    int dukats = 3000;
    float resumedAt = -1; // the stage time when the continue lets the stage run again
    gm->stageStartedEvent.Subscribe([&] { resumedAt = gm->StageTime(); });
    for (int price : {400, 800, 1200}) {
        SCOPED_TRACE(price);
        gm->SetStageTime(29); // lost on time, one second before the limit
        EndRun();
        EXPECT_EQ(popup->Price(), price);
        EXPECT_EQ(popup->dukatAmount->GetText(), std::to_string(price));
        EXPECT_TRUE(popup->dukatButton->Interactable);
        Tap(popup->dukatButton.Get());
        dukats -= price;
        EXPECT_EQ(AccountManager::Dukats(), dukats);
        EXPECT_TRUE(Announced("Carry on!"));
        EXPECT_TRUE(gm->StageActive());
        EXPECT_GE(gm->GetBallCount(0), 10);
        EXPECT_FLOAT_EQ(resumedAt, gm->stageBonusTimeLimit * 0.5f); // half the time left, though lost on time
        // Paused at once, then back to full speed over one second of real time.
        EXPECT_LT(Time::TimeScale(), 1);
        Frames(9);
        EXPECT_EQ(Time::TimeScale(), 1);
        EXPECT_TRUE(popup->Panel()->IsHidden());
    }
    EXPECT_EQ(gm->RecoveryCount(), 3);
    // The fourth would cost 1600: more than is left.
    EndRun();
    EXPECT_EQ(popup->dukatAmount->GetText(), "1600");
    EXPECT_FALSE(popup->dukatButton->Interactable);
    Tap(popup->dukatButton.Get());
    EXPECT_EQ(AccountManager::Dukats(), dukats);
    EXPECT_FALSE(gm->StageActive());
}

TEST_F(GameOver, CannotAffordItAnymoreKeepsTheOfferRunning) {
    StartSurvival();
    AccountManager::SetDukats(400);
    EndRun();
    ASSERT_TRUE(popup->dukatButton->Interactable);
    AccountManager::SetDukats(100); // spent elsewhere while the offer is up
    const float before = popup->countdown;
    Tap(popup->dukatButton.Get());
    EXPECT_TRUE(Announced("Can't afford it!"));
    EXPECT_EQ(Haptics::Calls().Count("Vibrate"), 1);
    EXPECT_EQ(AccountManager::Dukats(), 100);
    EXPECT_FALSE(gm->StageActive());
    EXPECT_TRUE(popup->countdownRunning);
    EXPECT_LT(popup->countdown, before);
}

TEST_F(GameOver, AnAdContinuesOnlyWhenItWasWatched) {
    struct Case {
        const char* name;
        AdOutcome outcome;
        bool continues;
        int starts, completes, unavailable;
    };
    const Case cases[] = {{"watched", AdOutcome::Rewarded, true, 1, 1, 0},
                          {"skipped", AdOutcome::ClosedWithoutReward, false, 1, 0, 0},
                          {"failed", AdOutcome::ShowFailed, false, 1, 0, 0},
                          {"unavailable", AdOutcome::Unavailable, false, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartSurvival();
        AdNetwork::SetOutcome(c.outcome);
        MainThreadQueue::Drain();
        EndRun();
        LogCapture log;
        Tap(popup->adButton.Get());
        Frames(2);
        EXPECT_EQ(gm->StageActive(), c.continues);
        EXPECT_EQ(gm->RecoveryCount(), c.continues ? 1 : 0);
        EXPECT_EQ(CountSent(VAEv::AdStart), c.starts);
        EXPECT_EQ(CountSent(VAEv::AdComplete), c.completes);
        EXPECT_EQ(CountSent(VAEv::AdUnavailable), c.unavailable);
        EXPECT_EQ(Announced("No ads are available right now."), c.outcome == AdOutcome::Unavailable);
        EXPECT_EQ(log.ContainsPart("the rewarded video failed to show"), c.outcome == AdOutcome::ShowFailed);
        if (!c.continues) {
            // The offer waits for the player: the countdown stays stopped.
            EXPECT_FALSE(popup->countdownRunning);
            Frames(60);
            EXPECT_TRUE(popup->continuePanel->IsShown());
            EXPECT_TRUE(popup->realGameOverPanel->IsHidden());
        }
    }
}

TEST_F(GameOver, DeclineShowsTheFinalPanelWhoseButtonStartsANewRun) {
    StartSurvival();
    EndRun();
    Tap(popup->declineButton.Get());
    Frames(3);
    EXPECT_TRUE(popup->continuePanel->IsHidden());
    EXPECT_TRUE(popup->realGameOverPanel->IsShown());
    EXPECT_FALSE(gm->StageActive());
    std::string loaded;
    engine->SetSceneLoader([&loaded](Scene&, const std::string& name) { loaded = name; });
    engine->ActiveScene().SetName("survival");
    Tap(popup->playAgainButton.Get());
    EXPECT_EQ(loaded, "survival");
}

TEST(StarRow, OneFillIsSpreadOverTheStarsInOrder) {
    Engine engine;
    Scene& s = engine.ActiveScene();
    GameObject* row = s.CreateObject("Row");
    auto* rating = row->AddComponent<StarsRatingController>();
    std::vector<Image*> images;
    for (int i = 0; i < 3; ++i) {
        GameObject* star = s.CreateObject("Star", &row->transform());
        auto* c = star->AddComponent<StarController>();
        images.push_back(star->AddComponent<Image>());
        c->Foreground = images.back();
        rating->Stars.push_back(c);
    }
    struct Case {
        float fill;
        std::array<float, 3> stars;
    };
    for (const Case& c : {Case{0, {0, 0, 0}}, Case{0.5f, {1, 0.5f, 0}}, Case{1, {1, 1, 1}},
                          Case{0.2f, {0.6f, 0, 0}}, Case{0.9f, {1, 1, 0.7f}}}) {
        rating->FillAmount = c.fill;
        engine.RunFrames(2, 1.0f / 60);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(images[i]->FillAmount, c.stars[i], 1e-5f) << c.fill << " star " << i;
    }
}

TEST_F(EndPanels, TheMapButtonAsksForASecondPressBeforeLeaving) {
    Start(GameMode::ScriptedLevels, {Graded, Graded}, {"ui/back-to-map"});
    gm->ProgressionScene = "Map";
    std::string loaded;
    engine->SetSceneLoader([&loaded](Scene&, const std::string& name) { loaded = name; });
    GameObject* button = engine->ActiveScene().Find("Canvas/BackToMap");
    ASSERT_TRUE(button);
    gm->backToMapTooltip = engine->ActiveScene().Find("Canvas/BackToMap/Tooltip");
    ASSERT_TRUE(gm->backToMapTooltip && !gm->backToMapTooltip->ActiveSelf());
    AccountManager::SetDukats(AccountManager::Dukats() + 50); // earned in the running stage
    const int earned = AccountManager::Dukats();
    Tap(button->GetComponent<Button>());
    EXPECT_TRUE(gm->backToMapTooltip->ActiveSelf());
    EXPECT_TRUE(loaded.empty());
    // The tooltip goes after three seconds; a press that late is a first press again.
    Frames(24);
    EXPECT_FALSE(gm->backToMapTooltip->ActiveSelf());
    Tap(button->GetComponent<Button>());
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(AccountManager::Dukats(), earned);
    // A second press while "Tap again" still shows (here two seconds on) leaves, taking back the
    // Dukats of the unfinished stage.
    Frames(16);
    EXPECT_TRUE(gm->backToMapTooltip->ActiveSelf());
    EXPECT_TRUE(loaded.empty());
    Tap(button->GetComponent<Button>());
    EXPECT_EQ(loaded, "Map");
    EXPECT_EQ(AccountManager::Dukats(), earned - 50);
}
