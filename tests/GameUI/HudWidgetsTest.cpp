// The heads-up display as shipped, over a small game scene: the Dukat counter, the stage clock with
// its last-ten-seconds beep, the survival score bar and the double-tap restart.
#include "HudScene.h"

#include "GameUI/DukatPanel.h"
#include "GameUI/RestartButton.h"
#include "GameUI/StageSlider.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"

namespace {
// A stage script that does nothing but wait, so the stage stays active while a test steps the HUD.
// Directive lines such as a time limit go in front of it by plain string concatenation.
const std::string Waiting = "Sequence start:\n\tWait 1000\n";

// The lookups search the scene by path on each call, so they work only after StartWithHud has
// placed the HUD. A wrong path records a failed expectation and returns null.
class HudWidgets : public HudSceneTest {
protected:
    DukatPanel* Dukats() const { return Hud<DukatPanel>("SafeArea/Dukats"); }
    Text* Label(const std::string& path) const { return Hud<Text>(path); }
    // Pitches of the coin records in the order they were logged. StartWithHud empties the log
    // last, so the list begins with the test's own sounds.
    std::vector<float> CoinPitches() const {
        std::vector<float> p;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            if (r.Clip == "coin") p.push_back(r.Pitch);
        return p;
    }
};

// Drives the panel through Step with a chosen total and time step and runs no frames after the
// setup, so the counting depends only on the calls made here.
TEST_F(HudWidgets, AGainShowsInGreenWaitsHalfASecondThenCountsUpWithRisingCoins) {
    StartWithHud(GameMode::ScriptedLevels, {Waiting});
    DukatPanel* panel = Dukats();
    ASSERT_TRUE(panel);
    Text* change = Label("SafeArea/Dukats/Panel/Change");
    Text* amount = Label("SafeArea/Dukats/Panel/Amount");
    EXPECT_EQ(amount->GetText(), "0");
    EXPECT_FALSE(change->Enabled()) << "no change shown at the start";

    // The change label reacts on the very first step, while the counted amount holds still. This
    // step and the four below add up to 0.5 s, and the display must still read 0 after them.
    panel->Step(100, 0.1f);
    EXPECT_EQ(change->GetText(), "+100");
    EXPECT_EQ(change->Color, Color(0, 1, 0, 1));
    EXPECT_TRUE(change->Enabled());
    for (int i = 0; i < 4; ++i)
        panel->Step(100, 0.1f);
    EXPECT_EQ(panel->DisplayAmount(), 0) << "half a second passes before counting";
    EXPECT_TRUE(CoinPitches().empty());

    std::vector<int> shown;
    // The cap of 40 steps may end the loop before the count reaches 100, so the amount label is
    // compared further down with the panel's own count and not with a fixed number.
    for (int i = 0; i < 40 && panel->DisplayAmount() < 100; ++i) {
        panel->Step(100, 0.05f);
        shown.push_back(panel->DisplayAmount());
    }
    // Steps of max(1, remaining / 30): 100 -> 3 a step until 30 remain, then 1 a step.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], 0) << "the last cooldown frame";
    // Whole-number division: 100 / 30 gives 3, then 97 / 30 gives 3 again, so the display goes 0,
    // 3, 6.
    EXPECT_EQ(shown[1], 3);
    EXPECT_EQ(shown[2], 6);
    EXPECT_EQ(amount->GetText(), std::to_string(panel->DisplayAmount()));
    const std::vector<float> pitches = CoinPitches();
    // Stops the test here if too few coins were played, since front() and back() are undefined on
    // an empty vector.
    ASSERT_GE(pitches.size(), 3u);
    EXPECT_GT(pitches.back(), pitches.front()) << "the coins rise in pitch as the count goes on";
    EXPECT_LT(change->Color.a, 1) << "the change fades";
}

// Counts up to 1000 first, then drops the total to 600. Counting up plays coins, so the log has to
// be cleared between the two halves or the silence check at the end would fail.
TEST_F(HudWidgets, APurchaseShowsInRedAndCountsDownSilentlyByATenth) {
    StartWithHud(GameMode::ScriptedLevels, {Waiting});
    DukatPanel* panel = Dukats();
    for (int i = 0; i < 400 && panel->DisplayAmount() < 1000; ++i)
        panel->Step(1000, 0.1f);
    AudioSystem::ClearPlayLog();
    EXPECT_EQ(Label("SafeArea/Dukats/Panel/Amount")->GetText(), "1000");
    panel->Step(600, 0.1f);
    Text* change = Label("SafeArea/Dukats/Panel/Change");
    // The label shows the whole difference, 600 - 1000, and not the part counted in this step.
    EXPECT_EQ(change->GetText(), "-400");
    EXPECT_EQ(change->Color, Color(1, 0, 0, 1));
    EXPECT_EQ(panel->DisplayAmount(), 960) << "no wait: 1000 - 400 / 10";
    panel->Step(600, 0.1f);
    // The tenth is taken from what is left, not from the original change: 960 - 360 / 10 = 924.
    EXPECT_EQ(panel->DisplayAmount(), 924);
    // Ten more seconds, enough for the count to land exactly on 600 and for the label to fade out.
    for (int i = 0; i < 100; ++i)
        panel->Step(600, 0.1f);
    EXPECT_EQ(panel->DisplayAmount(), 600);
    EXPECT_TRUE(CoinPitches().empty());
    EXPECT_FALSE(change->Enabled()) << "faded out after two seconds";
}

// Here nothing calls Step directly: the account is changed and ordinary frames must carry the new
// total to the panel.
TEST_F(HudWidgets, TheDukatCounterFollowsTheAccountInPlay) {
    StartWithHud(GameMode::ScriptedLevels, {Waiting});
    Frames(2);
    AccountManager::SetDukats(45);
    ASSERT_GT(FramesUntil([this] { return Dukats()->DisplayAmount() == 45; }, 200), 0);
    EXPECT_EQ(Label("SafeArea/Dukats/Panel/Amount")->GetText(), "45");
}

// Seconds are padded to two digits and minutes are not: 65 is one minute and five seconds, so
// 1:05. A negative time reads as 0:00.
TEST(HudCountdown, ShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        int Seconds;
        const char* Text;
    } cases[] = {{70, "1:10"}, {65, "1:05"}, {9, "0:09"}, {0, "0:00"}, {-1, "0:00"}, {600, "10:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(StageSlider::Countdown(c.Seconds), c.Text) << c.Seconds;
}

TEST_F(HudWidgets, TheClockCountsDownAndBeepsInEachOfTheLastTenSeconds) {
    StartWithHud(GameMode::Survival, {Waiting});
    // Set before the stage becomes active. The countdown shows this limit less the stage time,
    // rounded down to whole seconds.
    gm->stageBonusTimeLimit = 70;
    StageSlider* clock = Hud<StageSlider>("SafeArea/StageClock");
    Text* label = Label("SafeArea/StageClock/Panel/Countdown");
    GameObject* warning = HudObject("SafeArea/StageClock/Panel/Warning");
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 100), 0);
    Frames(2);
    EXPECT_TRUE(clock->Enabled());
    EXPECT_EQ(label->GetText(), "1:09") << "70 s less the first frames";
    // The next frame adds 0.125 s, giving 0.625 s played and 69.375 s left, which shows as 1:09.
    gm->SetStageTime(0.5f);
    Frames(1);
    EXPECT_EQ(label->GetText(), "1:09");
    // The frame brings the time to -0.01 s, so 70.01 s are left and the label reads 1:10. Taking
    // off one Frame beforehand lets the checks below land on exact times too, such as 35 of 70 s
    // for a half-full bar.
    gm->SetStageTime(-Frame - 0.01f);
    Frames(1);
    EXPECT_EQ(label->GetText(), "1:10");
    EXPECT_EQ(Played("beep"), 0);
    auto* bar = Hud<Slider>("SafeArea/StageClock/Panel/TimeBar");
    gm->SetStageTime(35 - Frame);
    Frames(1);
    EXPECT_FLOAT_EQ(bar->Value, 0.5f) << "the bar fills as time passes";

    gm->SetStageTime(60 - Frame);
    Frames(1);
    EXPECT_EQ(label->GetText(), "0:10");
    EXPECT_EQ(Played("beep"), 0) << "ten seconds left is not yet the last ten";
    // Time goes from 60 to 60.125 s, leaving 9.875 s: the label drops to 0:09 and the first beep
    // sounds.
    Frames(1);
    EXPECT_EQ(label->GetText(), "0:09");
    EXPECT_EQ(Played("beep"), 1);
    EXPECT_NEAR(warning->transform().LocalScale().x, 0.95f, 1e-5f) << "the warning pops and shrinks";
    // Seven frames reach 61 s with exactly 9 s left, still 0:09. The eighth leaves 8.875 s and
    // brings the second beep.
    Frames(7);
    EXPECT_EQ(Played("beep"), 1) << "one beep per second";
    EXPECT_LT(warning->transform().LocalScale().x, 0.95f);
    Frames(1);
    EXPECT_EQ(label->GetText(), "0:08");
    EXPECT_EQ(Played("beep"), 2);
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 200), 0);
    EXPECT_EQ(Played("beep"), 10) << "0:09 down to 0:00";
    EXPECT_EQ(label->GetText(), "0:00");
}

TEST_F(HudWidgets, TheClockShowsOnlyInTimedStagesAndTheScoreBarOnlyInSurvival) {
    StartWithHud(GameMode::ScriptedLevels, {Waiting, "Time limit 30 then grade\n" + Waiting});
    StageSlider* clock = Hud<StageSlider>("SafeArea/StageClock");
    auto* panel = Hud<DynamicUI>("SafeArea/StageClock/Panel");
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 100), 0);
    Frames(10);
    EXPECT_FALSE(clock->Enabled());
    EXPECT_TRUE(panel->IsHidden());
    // Ends the untimed first stage without sitting through its long wait, so that OnNextStage can
    // move on to the timed one.
    gm->CurrentStage()->GradeNow();
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 100), 0);
    gm->OnNextStage();
    ASSERT_GT(FramesUntil([this] { return gm->StageActive() && !gm->InTransition(); }, 400), 0);
    Frames(10);
    EXPECT_TRUE(clock->Enabled());
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(HudObject("SafeArea/StageClock/Panel/TimeBar")->ActiveSelf());
    EXPECT_FALSE(HudObject("SafeArea/StageClock/Panel/ScoreBar")->ActiveSelf());
    // Compares only the tens of seconds, so the check does not depend on how many frames the
    // transition took out of the 30 s.
    EXPECT_EQ(Label("SafeArea/StageClock/Panel/Countdown")->GetText().substr(0, 3), "0:2");
}

TEST_F(HudWidgets, TheSurvivalScoreBarEasesTowardsTheTargetAndGlowsOnAGain) {
    StartWithHud(GameMode::Survival, {Waiting});
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 100), 0);
    gm->scoreStageTarget = 1000; // the stage sets its own at its start
    Frames(1);
    ASSERT_TRUE(HudObject("SafeArea/StageClock/Panel/ScoreBar")->ActiveSelf());
    auto* bar = Hud<Slider>("SafeArea/StageClock/Panel/ScoreBar");
    auto* glow = Hud<Image>("SafeArea/StageClock/Panel/ScoreBar/Glow");
    const float before = bar->Value;
    Score(500);
    Frames(1);
    // Each frame closes a tenth of the gap to score / target, here 500 / 1000 = 0.5. From an empty
    // bar the first frame would give 0.05.
    EXPECT_NEAR(bar->Value, before + 0.1f * (0.5f - before), 1e-5f);
    EXPECT_FLOAT_EQ(glow->Color.a, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(glow->Color.a, 0.9f);
    // After 62 frames in all, about 0.9^62 = 0.0015 of the gap is left, which is inside the
    // tolerance below.
    Frames(60);
    EXPECT_NEAR(bar->Value, 0.5f, 1e-3f);
}

// --- restart ---

TEST_F(HudWidgets, ADoubleTapRestartsTheStageAndTwoSlowTapsOnlyShowTheHint) {
    StartWithHud(GameMode::ScriptedLevels, {Waiting});
    ASSERT_GT(FramesUntil([this] { return gm->StageActive() && !gm->InTransition(); }, 400), 0);
    Frames(4);
    auto* tip = Hud<DynamicUI>("SafeArea/RestartButton/Tip");
    EXPECT_EQ(Label("SafeArea/RestartButton/Tip/Text")->GetText(), "Double-tap to restart stage.");
    const int restartsBefore = CountSent(VAEv::CampaignStageRetry);

    // 0.625 s apart (five frames): two single taps.
    Tap("SafeArea/RestartButton/Panel/Button");
    EXPECT_TRUE(tip->IsShowing() || tip->IsShown());
    // Tap itself runs one frame, so these four make the five between the two taps.
    Frames(4);
    Tap("SafeArea/RestartButton/Panel/Button");
    EXPECT_EQ(CountSent(VAEv::CampaignStageRetry), restartsBefore);
    EXPECT_TRUE(tip->IsVisible());
    ASSERT_GT(FramesUntil([&] { return tip->IsHidden(); }, 60), 0) << "the hint goes 3 s after the last tap";
    // The 0.625 s between the taps plus the 3 s hint have passed on the stage clock, which shows
    // that the slow taps did not reset it. After the real restart it must read under a second.
    EXPECT_GE(gm->StageTime(), 3.5f);

    // 0.25 s apart: a restart.
    Tap("SafeArea/RestartButton/Panel/Button");
    Frames(1);
    Tap("SafeArea/RestartButton/Panel/Button");
    EXPECT_EQ(CountSent(VAEv::CampaignStageRetry), restartsBefore + 1);
    EXPECT_LT(gm->StageTime(), 1.0f);

    // The restarted stage offers the button again, and a later double tap restarts once more.
    Frames(8);
    auto* panel = Hud<DynamicUI>("SafeArea/RestartButton/Panel");
    EXPECT_TRUE(panel->IsShown()) << "RESTART must stay on screen after a restart";
    // Being shown is not enough: a press at the button's centre must also reach the button and not
    // something lying over it.
    EXPECT_EQ(HitAt("SafeArea/RestartButton/Panel/Button"), HudObject("SafeArea/RestartButton/Panel/Button"));
    Tap("SafeArea/RestartButton/Panel/Button");
    Frames(1);
    Tap("SafeArea/RestartButton/Panel/Button");
    EXPECT_EQ(CountSent(VAEv::CampaignStageRetry), restartsBefore + 2);
}

TEST_F(HudWidgets, NoRestartInABonusStageOrWhileTheCameraTravels) {
    StartWithHud(GameMode::ScriptedLevels, {"Bonus level\n" + Waiting});
    // Waiting for the transition to end leaves the bonus stage as the reason for the button being
    // off.
    ASSERT_GT(FramesUntil([this] { return gm->StageActive() && !gm->InTransition(); }, 400), 0);
    Frames(2);
    auto* restart = Hud<RestartButton>("SafeArea/RestartButton");
    EXPECT_FALSE(restart->ShouldBeInteractable());
    EXPECT_FALSE(Hud<Button>("SafeArea/RestartButton/Panel/Button")->Interactable);
    const int before = CountSent(VAEv::CampaignStageRetry);
    // The same 0.25 s spacing that restarts an ordinary stage, so the refusal cannot come from
    // slow taps.
    Tap("SafeArea/RestartButton/Panel/Button");
    Frames(1);
    Tap("SafeArea/RestartButton/Panel/Button");
    EXPECT_EQ(CountSent(VAEv::CampaignStageRetry), before);
}

TEST_F(HudWidgets, ADoubleTapInSurvivalStartsANewRunByReloadingTheScene) {
    std::string loaded;
    StartWithHud(GameMode::Survival, {Waiting});
    // This loader only records the requested name, so the current scene and its HUD stay in place
    // for the rest of the test.
    engine->SetSceneLoader([&](Scene&, const std::string& name) { loaded = name; });
    const std::string scene = engine->ActiveScene().Name();
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }, 100), 0);
    Frames(2);
    EXPECT_EQ(Label("SafeArea/RestartButton/Tip/Text")->GetText(), "Double-tap to start new run.");
    Tap("SafeArea/RestartButton/Panel/Button");
    EXPECT_TRUE(loaded.empty());
    Tap("SafeArea/RestartButton/Panel/Button");
    // The second tap only has to ask for the reload; the extra frame gives the engine time to pass
    // it to the loader.
    Frames(1);
    EXPECT_EQ(loaded, scene);
}
} // namespace
