// The ball switcher and the ball counter as shipped in the HUD: one button per type with its count,
// picks by pointer taps, survival's stored bombs and electro balls, and what the counter shows.
#include "../GameUI/HudScene.h"

#include "GameUI/DynamicUI.h"
#include "Platform/UI/Button.h"
#include "Shooting/BallCounter.h"
#include "Shooting/BallSwitcherButton.h"
#include "Shooting/BallSwitcherPanel.h"

namespace {
// Holds a long wait and no targets, so ball counts change through the calls of the tests alone.
const std::string Waiting = "Sequence start:\n\tWait 1000\n";

// Reads the switcher through the HUD's object paths, as the player sees it: count texts, selection
// marks and whether a button can be pressed.
class BallSwitcher : public HudSceneTest {
protected:
    void Play(GameMode mode, const std::string& script) {
        StartWithHud(mode, {script});
        // Taps and the panel depend on the player being in control, so this waits up to 400 frames
        // for it. A failed assertion leaves this helper but not the calling test.
        ASSERT_GT(FramesUntil([this] { return gm->PlayerInControl() && !gm->InTransition(); }, 400), 0);
        Frames(4);
        panel = Hud<BallSwitcherPanel>("SafeArea/BallSwitcher");
        ASSERT_TRUE(panel);
    }
    // Ball types are 0 regular, 1 bomb and 2 electro; the id indexes the array directly and must
    // stay in that range.
    static std::string ButtonPath(int id) {
        const char* names[] = {"Regular", "Bomb", "Electro"};
        return std::string("SafeArea/BallSwitcher/Panel/") + names[id];
    }
    std::string CountShown(int id) const { return Hud<Text>(ButtonPath(id) + "/Count")->GetText(); }
    bool SelectedShown(int id) const { return HudObject(ButtonPath(id) + "/Selected")->ActiveSelf(); }
    bool Interactable(int id) const { return Hud<::Button>(ButtonPath(id))->IsInteractable(); }
    Text* Counter() const { return Hud<Text>("SafeArea/BallSwitcher/Panel/Counter"); }
    BallSwitcherPanel* panel = nullptr;
};

TEST_F(BallSwitcher, SurvivalStocksOfBombsAndElectroBallsArePickedByTapsAndCounted) {
    // The stocks are stored before the stage starts. Nothing is stored for regular balls, which
    // survival starts at 15.
    UserData::SetInt("account.balls_1", 2);
    UserData::SetInt("account.balls_2", 1);
    Play(GameMode::Survival, Waiting);
    ASSERT_EQ(panel->Buttons().size(), 3u);
    EXPECT_TRUE(Hud<DynamicUI>("SafeArea/BallSwitcher/Panel")->IsShown());
    struct Shown {
        const char* Count;
        bool Selected, Interactable;
    };
    // Checks all three buttons in one go, since picking one type must also clear the mark on the
    // one picked before.
    auto expect = [&](std::array<Shown, 3> want, const char* when) {
        for (int id = 0; id < 3; ++id) {
            EXPECT_EQ(CountShown(id), want[id].Count) << when << ", type " << id;
            EXPECT_EQ(SelectedShown(id), want[id].Selected) << when << ", type " << id;
            EXPECT_EQ(Interactable(id), want[id].Interactable) << when << ", type " << id;
        }
    };
    expect({{{"15", true, true}, {"2", false, true}, {"1", false, true}}}, "at the start");
    // The counter follows the selected type, so it moves from x15 to x2 once bombs are picked.
    EXPECT_EQ(Counter()->GetText(), "x15");

    Tap(ButtonPath(1));
    EXPECT_EQ(gm->SelectedBallID(), 1);
    EXPECT_EQ(Haptics::Calls().Count("Selection"), 1);
    // The selection is already changed by the tap; the extra frame lets the buttons and the
    // counter catch up.
    Frames(1);
    expect({{{"15", false, true}, {"2", true, true}, {"1", false, true}}}, "bomb picked");
    EXPECT_EQ(Counter()->GetText(), "x2");

    // A bomb kicked: one left. The last one kicked: the button goes dead in the same frame and the
    // game falls back to regular balls.
    gm->AddBalls(1, -1);
    Frames(1);
    expect({{{"15", false, true}, {"1", true, true}, {"1", false, true}}}, "one bomb kicked");
    gm->AddBalls(1, -1);
    Frames(1);
    // Selection returns to type 0 without a tap, while the electro button keeps its count.
    expect({{{"15", true, true}, {"0", false, false}, {"1", false, true}}}, "bombs gone");
    Tap(ButtonPath(1));
    EXPECT_EQ(gm->SelectedBallID(), 0) << "a type without balls stays unselected";

    Tap(ButtonPath(2));
    EXPECT_EQ(gm->SelectedBallID(), 2);
    EXPECT_EQ(AccountManager::GetBallCount(2), 1) << "survival plays the stored stock";
}

TEST_F(BallSwitcher, ATemporarilyUnlimitedTypeReadsInfinity) {
    Play(GameMode::Survival, Waiting);
    // Holds the id of a ball type, here bombs. The type gets selected without a tap and is usable
    // though no bombs were stored.
    gm->TemporaryBallInfinity = 1;
    Frames(1);
    EXPECT_EQ(CountShown(1), "\u221E");
    EXPECT_TRUE(SelectedShown(1));
    EXPECT_TRUE(Interactable(1));
    EXPECT_EQ(Counter()->GetText(), "x\u221E");
}

TEST_F(BallSwitcher, TapsOnlyCountWhileThePlayerIsInControl) {
    UserData::SetInt("account.balls_1", 3);
    Play(GameMode::Survival, Waiting);
    gm->InputEnabled = false;
    // The tap falls on a hidden panel while input is off, so the regular balls must stay selected.
    Tap(ButtonPath(1));
    EXPECT_EQ(gm->SelectedBallID(), 0);
    EXPECT_FALSE(Hud<DynamicUI>("SafeArea/BallSwitcher/Panel")->IsShown())
        << "hidden out of the player's control";
    gm->InputEnabled = true;
    // Gives the panel time to show again before the same tap is repeated, which now has to work.
    Frames(4);
    Tap(ButtonPath(1));
    EXPECT_EQ(gm->SelectedBallID(), 1);
}

TEST_F(BallSwitcher, ThePanelHidesWhileAimingAndComesBackAfterTheRelease) {
    Play(GameMode::Survival, Waiting);
    auto* body = Hud<DynamicUI>("SafeArea/BallSwitcher/Panel");
    InputSystem& in = engine->GetInput();
    in.PointerPressed(0, {Height / 2, Height * 0.6f});
    Frames(1);
    // The press alone is not checked; it is this sideways move of 30 pixels that turns it into
    // aiming and must hide the panel.
    in.PointerMoved(0, {Height / 2 + 30, Height * 0.6f});
    Frames(1);
    EXPECT_FALSE(body->IsShown());
    in.PointerMoved(0, {Height / 2, 1});
    Frames(1);
    in.PointerReleased(0, {Height / 2, 1});
    // The panel gets a few frames after the release to come back.
    Frames(4);
    EXPECT_TRUE(body->IsShown());
}

TEST_F(BallSwitcher, ACampaignStageWithOnlyUnlimitedRegularBallsHasNoSwitcherAndNoCounter) {
    Play(GameMode::ScriptedLevels, Waiting);
    // The script has no line for regular balls, which makes them unlimited: there is nothing to
    // choose between and nothing to count.
    EXPECT_FALSE(HudObject("SafeArea/BallSwitcher/Panel")->ActiveSelf());
    EXPECT_FALSE(Counter()->Enabled());
}

TEST_F(BallSwitcher, TheCounterTurnsRedAtZeroAndPulsesWithEachChange) {
    // The added line limits regular balls to 2, which is enough to bring up the panel and its
    // counter.
    Play(GameMode::ScriptedLevels, "Regular balls 2\n" + Waiting);
    EXPECT_TRUE(HudObject("SafeArea/BallSwitcher/Panel")->ActiveSelf());
    auto* counter = Hud<BallCounter>("SafeArea/BallSwitcher/Panel/Counter");
    Text* label = Counter();
    EXPECT_EQ(label->GetText(), "x2");
    // Remembered to show that the colour is unchanged at 1 ball and turns red at 0.
    const Color regular = label->Color;
    gm->AddBalls(0, 1);
    Frames(1);
    EXPECT_EQ(label->GetText(), "x3");
    EXPECT_NEAR(counter->Pulse(), 0.27f, 1e-5f) << "a gain grows it";
    // The label's scale is 1 plus the pulse, so 0.27 gives 1.27.
    EXPECT_NEAR(label->transform()->LocalScale().x, 1.27f, 1e-5f);
    Frames(60);
    EXPECT_NEAR(label->transform()->LocalScale().x, 1, 1e-3f) << "and it settles";
    // Two balls are taken at once, yet the pulse is as large as for the single ball gained: its
    // size follows the direction of the change, not the amount.
    gm->AddBalls(0, -2);
    Frames(1);
    EXPECT_EQ(label->GetText(), "x1");
    EXPECT_NEAR(counter->Pulse(), -0.27f, 1e-5f) << "a loss shrinks it";
    EXPECT_EQ(label->Color, regular);
    gm->AddBalls(0, -1);
    Frames(1);
    EXPECT_EQ(label->GetText(), "x0");
    EXPECT_EQ(label->Color, Color(1, 0, 0, 1));
}
} // namespace
