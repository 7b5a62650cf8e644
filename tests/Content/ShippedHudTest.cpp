// The heads-up display in the shipped game scenes, played headless with pointer taps: every widget
// is there, the menu stops and resumes the game and saves the settings, the clock counts in
// survival, and a double tap restarts a campaign stage.
#include "ShippedGame.h"

#include "Core/GameManager.h"
#include "GameUI/GameMenu.h"
#include "GameUI/StageSlider.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Time.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Runs every test below once per scene name. SetUp brings the scene to a running stage with no
// message showing, so each test body starts from live play and can tap the HUD straight away.
class ShippedHud : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The save folder is set before the scene loads, so the scene starts from empty player
        // data, and UseShippedData installs the loader that LoadSceneNow needs to find a scene by
        // name.
        save = FreshShippedSave(
            "shipped-hud-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + GetParam());
        UseShippedData(engine);
        engine.LoadSceneNow(GetParam());
        game = GameManager::Existing();
        // A fatal failure in SetUp skips the test body, so the tests can use the pointer without
        // checking it again.
        ASSERT_TRUE(game);
        PlayUntilTheFirstStageRuns(engine, *game);
        ASSERT_TRUE(game->StageActive());
        ASSERT_FALSE(game->IsMessageVisible());
    }
    void TearDown() override {
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // ScriptTap only queues the tap and the next step delivers it, so one frame runs here before
    // the caller looks at the result.
    void Tap(const std::string& path) {
        ASSERT_TRUE(TapElement(engine, path)) << path;
        Frame();
    }
    fs::path save;
    Engine engine;
    // Looked up once after SetUp's load; a test that loads the scene again must fetch the manager
    // anew before using it.
    GameManager* game = nullptr;
};

TEST_P(ShippedHud, EveryWidgetIsPlacedAndTheMenuPausesAndSaves) {
    for (const char* path :
         {"HUD/SafeArea/Dukats", "HUD/SafeArea/StageClock", "HUD/SafeArea/BallSwitcher",
          "HUD/SafeArea/RestartButton", "HUD/SafeArea/MenuButton", "HUD/GameMenu", "HUD/OffscreenIndicator"})
        EXPECT_TRUE(engine.ActiveScene().Find(path)) << path;
    Tap("HUD/SafeArea/MenuButton/Panel/Button");
    Frames(40);
    auto* menu = engine.ActiveScene().FindFirst<GameMenu>();
    ASSERT_TRUE(menu && menu->IsOpen());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    Tap("HUD/GameMenu/Panel/Settings/InvertY/Box");
    Tap("HUD/GameMenu/Panel/Resume");
    Frames(120);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    // Read from disk only after the menu has closed, since closing is what writes the settings.
    // They are stored as strings, hence "True" and not a JSON boolean.
    std::ifstream in(save / "player-data.json");
    ASSERT_TRUE(in);
    Json data = Json::parse(in);
    EXPECT_EQ(data["settings.InvertY"], "True");
}

// The graphics quality is a menu slider too: a tap at the bar's ends picks low or high, and closing
// the menu hands it to the renderer and stores it.
TEST_P(ShippedHud, TheMenuSetsTheGraphicsQuality) {
    Tap("HUD/SafeArea/MenuButton/Panel/Button");
    Frames(40);
    GameObject* bar = engine.ActiveScene().Find("HUD/GameMenu/Panel/Settings/Quality/Bar");
    ASSERT_TRUE(bar);
    Vec2 c[4];
    bar->GetComponent<RectTransform>()->GetScreenCorners(c);
    // Corners 0 and 2 are diagonal opposites, so min and max give the bar's ends whichever corner
    // comes first.
    const float left = std::min(c[0].x, c[2].x), right = std::max(c[0].x, c[2].x);
    const float middle = (c[0].y + c[2].y) * 0.5f;
    struct Case {
        float x;
        GraphicsQuality quality;
        const char* stored;
    };
    // One pixel inside each end keeps the tap on the bar while still landing at the extreme of its
    // range.
    for (const Case& k :
         {Case{right - 1, GraphicsQuality::High, "2"}, Case{left + 1, GraphicsQuality::Low, "0"}}) {
        // The first pass ends with Resume, so the second has to open the menu again.
        if (!engine.ActiveScene().FindFirst<GameMenu>()->IsOpen()) {
            Tap("HUD/SafeArea/MenuButton/Panel/Button");
            Frames(40);
        }
        engine.GetInput().ScriptTap(0, Vec2(k.x, middle));
        Frames(2);
        Tap("HUD/GameMenu/Panel/Resume");
        Frames(120);
        EXPECT_EQ(Shadows::Quality(), k.quality);
        std::ifstream in(save / "player-data.json");
        ASSERT_TRUE(in);
        EXPECT_EQ(Json::parse(in)["settings.GraphicsQuality"], k.stored);
    }
    // The quality is static and outlives this fixture's engine, so it is set to Medium for the
    // tests that follow.
    Shadows::SetQuality(GraphicsQuality::Medium);
}

TEST_P(ShippedHud, SurvivalCountsDownAndACampaignStageRestartsOnADoubleTap) {
    if (game->Mode == GameMode::Survival) {
        auto* label =
            engine.ActiveScene().Find("HUD/SafeArea/StageClock/Panel/Countdown")->GetComponent<Text>();
        // The cast drops the fraction: with a limit of 60 and 12.4 seconds played, 47.6 left is
        // shown as 47.
        EXPECT_EQ(label->GetText(),
                  StageSlider::Countdown(static_cast<int>(game->stageBonusTimeLimit - game->StageTime())));
        return;
    }
    // One second of play puts the clock past 0.5, so a reading below 0.5 later can only come from
    // a restart.
    Frames(60);
    const float before = game->StageTime();
    ASSERT_GT(before, 0.5f);
    Tap("HUD/SafeArea/RestartButton/Panel/Button");
    // With the frame inside Tap, the two taps land six frames apart, a tenth of a second, close
    // enough to count as a double tap.
    Frames(5);
    Tap("HUD/SafeArea/RestartButton/Panel/Button");
    Frames(2);
    EXPECT_LT(game->StageTime(), 0.5f) << "the stage started over";
}

// Every game scene's manager registers the debug console's commands; loading the scene again (a
// retry from the map, a new run) must leave one working set, without warnings.
TEST_P(ShippedHud, ASceneLoadedAgainKeepsOneSetOfConsoleCommands) {
    // The capture starts before the reload, as the warning would be logged while the commands are
    // registered a second time; SetUp's load was the first.
    LogCapture log;
    engine.LoadSceneNow(GetParam());
    Frames(5);
    EXPECT_FALSE(log.ContainsPart("registered again"));
    int ours = 0;
    for (const DebugConsole::Command& c : DebugConsole::Commands())
        for (const char* name : {"addBalls", "addDukats", "loadScene", "advanceSurvival", "clearData"})
            ours += c.Name == name;
    // One match for each of the five names; a second full set left behind would make ten.
    EXPECT_EQ(ours, 5);
    // Compared with the balance beforehand, so a command that ran twice would show as 14 more
    // instead of 7.
    const int dukats = AccountManager::Dukats();
    EXPECT_TRUE(DebugConsole::Execute("addDukats 7"));
    EXPECT_EQ(AccountManager::Dukats(), dukats + 7);
}

// Both scenes are needed: the countdown check runs only in survival mode and the double tap only
// outside it.
INSTANTIATE_TEST_SUITE_P(GameScenes, ShippedHud, ::testing::Values("range", "survival"));
} // namespace
