// The pause menu as shipped: opened from its button it slows the game to a stop behind a touch
// blocker, its controls change the player's settings at once, closing it saves them and lets the
// game speed up again; its hidden direction buttons open the debug console.
#include "HudScene.h"

#include "GameUI/GameMenu.h"
#include "GameUI/MenuButton.h"
#include "Platform/Log.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Time.h"
#include "Storage/SettingsManager.h"

namespace {
const std::string Waiting = "Sequence start:\n\tWait 1000\n";

class HudMenu : public HudSceneTest {
protected:
    void SetUp() override {
        HudSceneTest::SetUp();
        DebugConsole::Reset();
    }
    void Play() {
        StartWithHud(GameMode::ScriptedLevels, {Waiting});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive() && !gm->InTransition(); }, 400), 0);
        Frames(4);
        menu = Hud<GameMenu>("GameMenu");
        ASSERT_TRUE(menu);
    }
    void OpenMenu() {
        Tap("SafeArea/MenuButton/Panel/Button");
        ASSERT_TRUE(menu->IsOpen());
        Frames(6); // the panel's show and the pause ramp
    }
    // A press at `x` (0 left end, 1 right end) along a settings slider's bar.
    void SlideTo(const std::string& row, float x) {
        Vec2 c[4];
        HudObject("GameMenu/Panel/Settings/" + row + "/Bar")
            ->GetComponent<RectTransform>()
            ->GetScreenCorners(c);
        const Vec2 at = c[0] + (c[3] - c[0]) * x + (c[1] - c[0]) * 0.5f;
        engine->GetInput().ScriptTap(0, at);
        Frames(1);
    }
    Json PlayerData() const {
        std::ifstream in(dir / "player-data.json");
        return in ? Json::parse(in) : Json();
    }
    GameMenu* menu = nullptr;
};

TEST_F(HudMenu, OpeningStopsTimeBehindABlockerAndClosingSavesAndResumes) {
    Play();
    const Vec2 middle{Height / 10, Height / 2}; // beside the menu's panel
    EXPECT_EQ(EventSystem::Get().HitTest(middle), nullptr) << "nothing over the aim area while playing";
    Tap("SafeArea/MenuButton/Panel/Button");
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_GT(Time::TimeScale(), 0) << "the game slows down over half a second";
    Frames(4);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    const float stopped = gm->StageTime();
    Frames(20);
    EXPECT_FLOAT_EQ(gm->StageTime(), stopped) << "the stage clock stands still";
    EXPECT_EQ(EventSystem::Get().HitTest(middle), HudObject("GameMenu")) << "the blocker takes every touch";

    // The controls change the settings at once, the file only when the menu closes.
    Tap("GameMenu/Panel/Settings/InvertX/Box");
    Tap("GameMenu/Panel/Settings/Mute/Box");
    SlideTo("SensitivityX", 0);
    SlideTo("Volume", 1);
    EXPECT_TRUE(SettingsManager::Get(Pref::InvertX).BoolValue());
    EXPECT_TRUE(SettingsManager::Get(Pref::SoundMasterMute).BoolValue());
    EXPECT_FLOAT_EQ(SettingsManager::Get(Pref::SensitivityX).FloatValue(), 50);
    EXPECT_FLOAT_EQ(AudioSystem::GroupVolume("Effects"), 0) << "muted while the menu is still open";
    EXPECT_FALSE(PlayerData().contains("settings.InvertX"));

    Tap("GameMenu/Panel/Resume");
    EXPECT_FALSE(menu->IsOpen());
    Json saved = PlayerData();
    EXPECT_EQ(saved["settings.InvertX"], "True");
    EXPECT_EQ(saved["settings.SoundMasterMute"], "True");
    EXPECT_EQ(saved["settings.SensitivityX"], "50");
    EXPECT_EQ(saved["settings.SoundMasterVolume"], "1");
    EXPECT_EQ(saved["settings.InvertY"], "False");

    // Once the panel is gone the game speeds up again over a second and a half.
    ASSERT_GT(FramesUntil([this] { return Time::TimeScale() > 0; }, 10), 0);
    EXPECT_LT(Time::TimeScale(), 0.2f);
    ASSERT_GT(FramesUntil([] { return Time::TimeScale() == 1; }, 20), 8);
    EXPECT_EQ(EventSystem::Get().HitTest(middle), nullptr);
    EXPECT_GT(gm->StageTime(), stopped);

    // The next start plays with them.
    UserData::ResetForTests();
    SettingsManager::SettingsValue invert(Pref::InvertX), sensitivity(Pref::SensitivityX);
    EXPECT_TRUE(invert.BoolValue());
    EXPECT_FLOAT_EQ(sensitivity.FloatValue(), 50);
}

TEST_F(HudMenu, TheMenuButtonStepsAsideWhileThePlayerAims) {
    Play();
    auto* panel = Hud<DynamicUI>("SafeArea/MenuButton/Panel");
    EXPECT_TRUE(panel->IsShown());
    InputSystem& in = engine->GetInput();
    in.PointerPressed(0, {Height / 2, Height * 0.6f});
    Frames(1);
    in.PointerMoved(0, {Height / 2 + 30, Height * 0.6f});
    Frames(1);
    ASSERT_TRUE(Hud<MenuButton>("SafeArea/MenuButton"));
    EXPECT_FALSE(Hud<MenuButton>("SafeArea/MenuButton")->Wanted());
    EXPECT_TRUE(panel->IsHiding() || panel->IsHidden());
    in.PointerMoved(0, {Height / 2, 1});
    Frames(1);
    in.PointerReleased(0, {Height / 2, 1}); // over the cancel zone: no kick
    Frames(4);
    EXPECT_TRUE(panel->IsShown() || panel->IsShowing());
}

TEST_F(HudMenu, TheHiddenDirectionButtonsOpenTheDebugConsole) {
    Play();
    OpenMenu();
    LogCapture log;
    for (char c : menu->cheatSequence) {
        const char* name = c == 'U' ? "Up" : c == 'D' ? "Down" : c == 'L' ? "Left" : "Right";
        Tap(std::string("GameMenu/Panel/") + name);
    }
    EXPECT_TRUE(DebugConsole::IsPopupShown());
    EXPECT_TRUE(HudObject("GameMenu/Panel/DebugBadge")->ActiveSelf());
    EXPECT_TRUE(log.ContainsPart("debug sequence entered"));
}

TEST_F(HudMenu, TheSequenceMatchesStepByStepAndAWrongStepStartsOver) {
    Play();
    struct Case {
        const char* Steps;
        bool Opens;
    } cases[] = {
        {"UUDDLRLR", true},  {"UUDDLRL", false},  {"UUUDDLRLR", false}, // a wrong U is no first step
        {"LUUDDLRLR", true}, {"UUDDRLRL", false}, {"UUDDLRLRUUDDLRLR", true},
    };
    for (const Case& c : cases) {
        DebugConsole::Reset();
        GameObject* badge = HudObject("GameMenu/Panel/DebugBadge");
        badge->SetActive(false);
        for (const char* p = c.Steps; *p; ++p)
            menu->FeedSequence(*p);
        EXPECT_EQ(DebugConsole::IsPopupShown(), c.Opens) << c.Steps;
        const bool twice = std::string(c.Steps).size() == 16;
        EXPECT_EQ(badge->ActiveSelf(), c.Opens && !twice) << c.Steps << ": the badge toggles each time";
        if (c.Opens) {
            EXPECT_EQ(menu->SequenceStep(), 0) << c.Steps << ": a match starts over";
        }
        for (int i = 0; i < 8; ++i)
            menu->FeedSequence('X'); // back to the start for the next case
    }
}
} // namespace
