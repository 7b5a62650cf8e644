// What a newcomer meets in the first minutes of the shipped game, played headless in process from a
// fresh save: the controls tutorial of the first stage costs neither clock nor balls.
#include "ShippedGame.h"

#include "Core/GameManager.h"
#include "GameEffects/EffectKind.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/GoalLine.h"
#include "Logic/Grade.h"
#include "Logic/Stage.h"
#include "Platform/Animator.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Time.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Text.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/BallLauncher.h"
#include "Shooting/BallProjectile.h"
#include "Storage/UserData.h"
#include "Targets/BallTarget.h"
#include "Targets/TargetSpawner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string ScriptText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the shipped data under `dir` whose `script` has an unknown command after `after`.
fs::path DataWithABrokenBody(const fs::path& dir, const std::string& script, const std::string& after) {
    const fs::path copy = dir / "data";
    fs::remove_all(copy);
    fs::create_directories(dir);
    fs::copy(DataDir(), copy, fs::copy_options::recursive);
    std::string text = ScriptText(copy / script);
    const size_t at = text.find(after);
    EXPECT_NE(at, std::string::npos) << script << " has no " << after;
    if (at != std::string::npos) text.insert(at + after.size(), "\tWobble the scenery\n");
    std::ofstream(copy / script, std::ios::binary | std::ios::trunc) << text;
    return copy;
}

class FirstMinutes : public ::testing::Test {
protected:
    void Load(const std::string& scene) {
        save = FreshShippedSave("first-minutes-" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        UseShippedData(engine);
        engine.LoadSceneNow(scene);
        game = GameManager::Existing();
        ASSERT_TRUE(game);
    }
    void TearDown() override {
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    template <class F> int FramesUntil(F&& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done()) return i;
        }
        return -1;
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(TapElement(engine, path)) << path;
        Frame();
    }
    fs::path save;
    Engine engine;
    GameManager* game = nullptr;
};

TEST_F(FirstMinutes, TheControlsTutorialCostsNeitherClockNorBalls) {
    Load("range");
    PlayUntilTheFirstStageRuns(engine, *game);
    BallLauncher* launcher = game->Launcher.Get();
    ASSERT_TRUE(launcher);
    ASSERT_GT(FramesUntil([&] { return launcher->IsTutorialRunning(); }, 60), 0)
        << "the warehouse's first play shows the controls";
    const int stock = game->GetBallCount(0);
    EXPECT_EQ(stock, 15);
    ASSERT_GT(FramesUntil([&] { return !launcher->IsTutorialRunning(); }, 60 * 10), 0);
    // The demonstration kick leaves the foot a moment after the tutorial lets go.
    const int kicks = launcher->Kicks();
    ASSERT_GT(FramesUntil([&] { return launcher->Kicks() > kicks; }, 60), 0) << "the tutorial kicks";
    Frame();
    Stage* stage = game->CurrentStage();
    ASSERT_TRUE(stage);
    EXPECT_LT(stage->TimeElapsed(), 0.5f) << "the stage clock ran during the tutorial";
    EXPECT_EQ(game->GetBallCount(0), 15) << "the tutorial's kick came out of the stock";
    EXPECT_EQ(stage->BallShots, 0);

    // From here the clock and the stock are the player's.
    const float clock = stage->TimeElapsed();
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(stage->TimeElapsed(), clock + 2.0f, 0.05f);
}

// The menu opened while the camera swings round the player after a win: the game stands still under
// the menu until it closes, and then runs at normal speed, not at the spin's.
TEST_F(FirstMinutes, TheMenuHoldsTheGameThroughAWinsCameraSpin) {
    Load("range");
    PlayUntilTheFirstStageRuns(engine, *game);
    const Vec3 player = game->playerAnimator ? game->playerAnimator->transform()->Position() : Vec3{0, 0, 0};
    game->StartRoutine(game->DoCameraSpin(player, 3, 0.5f, 0.3f, false));
    for (int i = 0; i < 30; ++i)
        Frame();
    Tap("HUD/SafeArea/MenuButton/Panel/Button");
    for (int i = 0; i < 60; ++i)
        Frame();
    for (int i = 0; i < 60 * 5; ++i) {
        Frame();
        ASSERT_EQ(Time::TimeScale(), 0) << "the game ran under the open menu " << i << " frames on";
    }
    Tap("HUD/GameMenu/Panel/Resume");
    for (int i = 0; i < 180; ++i)
        Frame();
    EXPECT_EQ(Time::TimeScale(), 1);
}
// A stage whose script fails in its body is not started: the screen names the file and line, and
// once the player has read it the game is back on the map, where the stage's marker is broken.
TEST_F(FirstMinutes, AStageWhoseScriptFailsSaysWhereAndGoesBackToTheMap) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-broken-body-" + std::to_string(getpid()));
    const fs::path data =
        DataWithABrokenBody(dir, "stages/range/01-warehouse.stage", "Announce #FFCC00 Go!\n");
    Load("range");
    Assets::SetDataDir(data);
    engine.LoadSceneNow("range");
    game = GameManager::Existing();
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->ScriptErrorOf(0));
    EXPECT_EQ(game->ScriptErrorOf(0)->Line, 19);
    for (int i = 0; i < 60 && !game->IsMessageVisible(); ++i)
        Frame();
    ASSERT_TRUE(game->IsMessageVisible()) << "the player is told why the stage does not start";
    EXPECT_FALSE(game->StageActive());
    auto* text = engine.ActiveScene().Find("HUD/MessagePanel/Box/Inner/Message")->GetComponent<Text>();
    EXPECT_NE(text->GetText().find("stages/range/01-warehouse.stage, line 19"), std::string::npos)
        << text->GetText();
    EXPECT_NE(text->GetText().find("Wobble the scenery"), std::string::npos) << text->GetText();
    // Read and dismissed as a player would, once the scene has been revealed.
    for (int i = 0; i < 600 && engine.ActiveScene().Name() != "map"; ++i) {
        Frame();
        if (i % 30 == 29 && GameManager::Existing() && game->IsMessageVisible())
            Tap("HUD/MessagePanel/Box/Inner/Dismiss");
    }
    ASSERT_EQ(engine.ActiveScene().Name(), "map");
    bool broken = false;
    std::vector<ProgressionStageMarker*> markers;
    engine.ActiveScene().FindAll(markers, true);
    for (ProgressionStageMarker* m : markers)
        if (m->Level().Key == "progression.levels.range_0") broken = m->Broken();
    EXPECT_TRUE(broken) << "the map marks the stage broken";
    Assets::SetDataDir(DataDir());
    fs::remove_all(dir);
}

// Played from the map with the automatic player: the first stage is won, the next one's script fails
// in its body; the report lists it as failed with its error, the run is back on the map and exits 1.
TEST(FirstMinutesRun, ABrokenStageMetFromTheMapIsReportedWithItsErrorAndTheRunFails) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-broken-run-" + std::to_string(getpid()));
    const fs::path data =
        DataWithABrokenBody(dir, "stages/range/02-garden.stage", "Announce #7CFC00 Into the garden!\n");
    const fs::path report = dir / "report.json";
    const ProgramResult r = RunProgram(
        "kickrange", "--headless --autoplay --scene map --seconds 300 --seed 3 --data '" + data.string() +
                         "' --save-dir '" + (dir / "save").string() + "' --report '" + report.string() + "'");
    EXPECT_EQ(r.ExitCode, 1) << r.Output;
    const Json j = Json::parse(ScriptText(report));
    ASSERT_EQ(j["stages"].size(), 2u) << j["stages"].dump(1);
    EXPECT_EQ(j["stages"][0]["outcome"], "Success");
    const Json& failed = j["stages"][1];
    EXPECT_EQ(failed["stageKey"], "progression.levels.range_1");
    EXPECT_EQ(failed["outcome"], "Fail");
    EXPECT_EQ(failed["error"]["file"], "stages/range/02-garden.stage");
    EXPECT_EQ(failed["error"]["line"], 15);
    EXPECT_EQ(failed["error"]["message"], "Uknown command 'Wobble the scenery'.");
    EXPECT_EQ(j["scenes"], Json::array({"map", "range", "map"}));
    fs::remove_all(dir);
}
// A designer's runs try scripts and playlists with the player's save folder: they play on a copy, say
// so, and leave the player's file as it was, byte for byte.
TEST(FirstMinutesRun, DesignerRunsLeaveThePlayersDataAsItWas) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-designer-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string save = (dir / "save").string();
    const std::string common = " --headless --save-dir '" + save + "'";
    // The player has played: a grade, Dukats and the first run behind them.
    ProgramResult played = RunProgram("kickrange", "--scene map --autoplay --seconds 60 --seed 2" + common);
    ASSERT_EQ(played.ExitCode, 0) << played.Output;
    const std::string before = ScriptText(dir / "save" / "player-data.json");
    ASSERT_NE(before.find("progression.levels.range_0"), std::string::npos) << before;
    const std::string example = (DataDir() / "stages" / "examples" / "double-wall.stage").string();
    for (const std::string& args :
         {std::string("--scene range --playlist --autoplay --seconds 40"),
          "--scene range --stage 1 --stage-script '" + example + "' --autoplay --seconds 40"}) {
        SCOPED_TRACE(args);
        const ProgramResult r = RunProgram("kickrange", args + common);
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find("Designer run: playing on a copy of the player data"), std::string::npos)
            << r.Output;
        EXPECT_EQ(ScriptText(dir / "save" / "player-data.json"), before) << "the player's own data changed";
    }
    fs::remove_all(dir);
}
// Rapid fire makes regular balls unlimited for a while: the switcher stays, reads ∞ for them, and the
// buttons of the other types cannot be pressed, since the game kicks regular balls whatever is picked.
TEST_F(FirstMinutes, UnderRapidFireTheSwitcherReadsInfinityAndOffersNoUselessButton) {
    Load("range");
    PlayUntilTheFirstStageRuns(engine, *game);
    auto find = [&](const std::string& path) {
        return engine.ActiveScene().Find("HUD/SafeArea/BallSwitcher/" + path);
    };
    auto frames = [&] {
        for (int i = 0; i < 4; ++i)
            Frame();
    };
    game->StartEffect(EffectId::RapidFire, true);
    frames();
    EXPECT_TRUE(find("Panel")->ActiveInHierarchy()) << "the switcher went away under rapid fire";
    EXPECT_EQ(find("Panel/Regular/Count")->GetComponent<Text>()->GetText(), "\u221E");
    game->SetBalls(1, 3);
    frames();
    EXPECT_EQ(find("Panel/Bomb/Count")->GetComponent<Text>()->GetText(), "3");
    EXPECT_FALSE(find("Panel/Bomb")->GetComponent<Button>()->Interactable) << "a bomb cannot be picked now";
    game->StopEffect();
    frames();
    EXPECT_TRUE(find("Panel/Bomb")->GetComponent<Button>()->Interactable);
    EXPECT_EQ(find("Panel/Regular/Count")->GetComponent<Text>()->GetText(), "15");
}

// The automatic player holding bombs under rapid fire kicks on and never presses a button that
// cannot change anything.
TEST(FirstMinutesRun, TheAutomaticPlayerPressesNoUselessSwitcherButtonUnderRapidFire) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-rapid-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "rapid.stage";
    std::ofstream(script)
        << "Title Rapid\nRegular balls 20\nBomb balls 3\nTime limit 30s then grade\n0 stars: any\n"
           "Setup:\n\tMove camera to ROOM_START over 0\n\tTransition Shutter to Open over 0.1\n"
           "Sequence start:\n\tActivate effect RapidFire\n\tHit all:\n\t\t+A.0\n\t\t+A.1\n"
           "\t\t+A.2\n\t\t---\n";
    const fs::path report = dir / "report.json";
    const ProgramResult r = RunProgram(
        "kickrange", "--headless --autoplay --scene range --stage 0 --seconds 30 --seed 5 --stage-script '" +
                         script.string() + "' --save-dir '" + (dir / "save").string() + "' --report '" +
                         report.string() + "'");
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    const Json j = Json::parse(ScriptText(report));
    int switcherPresses = 0;
    for (const Json& p : j["uiPresses"])
        switcherPresses += p["element"].get<std::string>().find("BallSwitcher") != std::string::npos;
    EXPECT_EQ(switcherPresses, 0) << j["uiPresses"].dump(1);
    ASSERT_FALSE(j["stages"].empty());
    EXPECT_GT(j["stages"][0]["ballShots"].get<int>(), 2) << "the player kicked";
    fs::remove_all(dir);
}
// The garden's first wave needs two hits of three within twelve seconds: a player who misses them is
// told so when the wave fails, not only at the end of the stage.
TEST(FirstMinutesRun, AFailedWaveSaysWhyWhenItFails) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-wave-" + std::to_string(getpid()));
    fs::remove_all(dir);
    for (const auto& [seconds, told] : {std::pair{10, false}, std::pair{16, true}, std::pair{90, true}}) {
        SCOPED_TRACE(seconds);
        const fs::path report = dir / (std::to_string(seconds) + ".json");
        const ProgramResult r = RunProgram("kickrange", "--headless --scene range --stage 1 --seconds " +
                                                            std::to_string(seconds) + " --save-dir '" +
                                                            (dir / std::to_string(seconds)).string() +
                                                            "' --report '" + report.string() + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_EQ(r.Output.find("DISPLAY: Too slow! 2 of 3 needed") != std::string::npos, told) << r.Output;
        if (seconds < 90) continue;
        // The stage fails at its time limit; the end panel's reason is the wave that lost it, the first.
        const Json j = Json::parse(ScriptText(report));
        ASSERT_EQ(j["stages"].size(), 1u);
        EXPECT_EQ(j["stages"][0]["outcome"], "Fail");
        EXPECT_EQ(j["stages"][0]["failReason"], "Too slow! 2 of 3 needed");
    }
    fs::remove_all(dir);
}
// A stage says what it wants at its start: the stock, the clock and each star's requirement, made
// from the shipped script's header.
TEST(FirstMinutesGoal, TheGoalLineReadsTheShippedScriptsHeaders) {
    struct Case {
        const char* script;
        const char* line;
    };
    const Case cases[] = {
        {"range/01-warehouse.stage",
         "15 balls \u00B7 60 s\n\u2605 4 hits   \u2605\u2605 all but 1, at most 12 misses   "
         "\u2605\u2605\u2605 every target, at most 7 misses, 1500 points"},
        {"range/02-garden.stage",
         "16 balls \u00B7 80 s\n\u2605 4 hits   \u2605\u2605 all but 2, at most 12 misses   "
         "\u2605\u2605\u2605 all but 1, at most 8 misses, 2500 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string text = ScriptText(DataDir() / "stages" / c.script);
        const Stage stage(nullptr, c.script, text);
        EXPECT_EQ(GoalLine::Describe(stage), c.line);
    }
    struct Term {
        const char* grade;
        const char* words;
    };
    for (const Term& t :
         {Term{"any", ""}, Term{"impossible", ""}, Term{"T1", "1 hit"}, Term{"B5", "at most 5 balls"},
          Term{"B+0", "no miss"}, Term{"B+1", "at most 1 miss"}, Term{"T+2", "every target and 2 more"},
          Term{"B-2", "2 fewer balls than targets"}, Term{"P300 T3", "3 hits, 300 points"}}) {
        Grade g;
        g.Parse(t.grade);
        EXPECT_EQ(GoalLine::Requirement(g), t.words) << t.grade;
    }
    EXPECT_EQ(GoalLine::DescribeSurvival(5000, 30), "Beat 5000 points in 30 s");
}

TEST_F(FirstMinutes, TheGoalLineShowsUnderTheTitleAtTheStageStartAndGoes) {
    Load("range");
    for (int i = 0; i < 20 && !game->StageActive(); ++i)
        Frame();
    ASSERT_TRUE(game->StageActive());
    auto* panel = engine.ActiveScene().Find("HUD/GoalLine/Panel")->GetComponent<DynamicUI>();
    auto* text = engine.ActiveScene().Find("HUD/GoalLine/Panel/Text")->GetComponent<Text>();
    // The first play opens with the controls message: the goal waits until it is read.
    for (int i = 0; i < 30 && !game->IsMessageVisible(); ++i)
        Frame();
    ASSERT_TRUE(game->IsMessageVisible());
    EXPECT_FALSE(panel->IsVisible());
    PlayUntilTheFirstStageRuns(engine, *game);
    Frame();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(text->GetText(), GoalLine::Describe(*game->CurrentStage()));
    for (int i = 0; i < 60 * 7; ++i)
        Frame();
    EXPECT_FALSE(panel->IsVisible()) << "the line goes after a few seconds";
}
// A campaign stage won is not a game over: no shipped stage's win or first lines speak of a game over
// or a high score, which only survival has.
TEST(FirstMinutesGoal, NoShippedCampaignStageCallsAWinAGameOver) {
    int read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(DataDir() / "stages")) {
        if (entry.path().extension() != ".stage" || entry.path().parent_path().filename() == "survival")
            continue;
        ++read;
        std::string lower = ScriptText(entry.path());
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const char* wrong : {"game over", "high score"})
            EXPECT_EQ(lower.find(wrong), std::string::npos) << entry.path() << " says '" << wrong << "'";
    }
    EXPECT_GT(read, 10);
}
// The controls tutorial names the device: a finger on a phone, no finger with a desktop's mouse.
TEST(FirstMinutesRun, TheTutorialNamesTheInputDeviceInUse) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-wording-" + std::to_string(getpid()));
    fs::remove_all(dir);
    for (const auto& [platform, hint] : {std::pair{"other", "DISPLAY: Drag to aim.\n"},
                                         std::pair{"android", "DISPLAY: Drag your finger to aim.\n"}}) {
        SCOPED_TRACE(platform);
        const ProgramResult r = RunProgram(
            "kickrange", std::string("--headless --autoplay --scene range --seconds 12 --platform ") +
                             platform + " --save-dir '" + (dir / platform).string() + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find(hint), std::string::npos) << r.Output;
        EXPECT_EQ(r.Output.find("finger") == std::string::npos, std::string(platform) == "other") << r.Output;
    }
    fs::remove_all(dir);
}
// With --ads the automatic player takes the rewarded ad a continue offer makes when it cannot pay, so
// each answer of the ad network can be measured headless: watched, unavailable, failed; without
// --ads it declines.
TEST(FirstMinutesRun, TheAutomaticPlayerTakesTheRewardedAdsOfferedWithAds) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-ads-" + std::to_string(getpid()));
    fs::remove_all(dir);
    struct Case {
        const char* ads; // "" for none given
        bool adPressed, continued;
    };
    for (const Case& c : {Case{"available", true, true}, Case{"unavailable", true, false},
                          Case{"fail", true, false}, Case{"", false, false}}) {
        SCOPED_TRACE(c.ads);
        const fs::path report = dir / (std::string(c.ads) + "report.json");
        const ProgramResult r = RunProgram(
            "kickrange",
            std::string("--headless --autoplay --scene survival --aim-error 40 --seconds 150 --seed 4 ") +
                (*c.ads ? std::string("--ads ") + c.ads : std::string()) + " --save-dir '" +
                (dir / (std::string(c.ads) + "save")).string() + "' --report '" + report.string() + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        const Json j = Json::parse(ScriptText(report));
        int adPresses = 0;
        for (const Json& p : j["uiPresses"])
            adPresses += p["element"].get<std::string>().ends_with("WatchAd");
        EXPECT_EQ(adPresses > 0, c.adPressed);
        EXPECT_EQ(j["continues"].get<int>() > 0, c.continued);
    }
    // The vault, a bonus stage: its retry costs an ad; with --ads it is played once more for one.
    for (const bool ads : {true, false}) {
        SCOPED_TRACE(ads);
        const fs::path report = dir / (ads ? "bonus-ads.json" : "bonus.json");
        const ProgramResult r = RunProgram(
            "kickrange", std::string("--headless --autoplay --scene range --stage 5 --seconds 120 ") +
                             (ads ? "--ads available" : "") + " --save-dir '" +
                             (dir / (ads ? "bonus-ads" : "bonus")).string() + "' --report '" +
                             report.string() + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        const Json j = Json::parse(ScriptText(report));
        EXPECT_EQ(j["restarts"].get<int>(), ads ? 1 : 0);
        EXPECT_EQ(j["stages"].size(), ads ? 2u : 1u);
    }
    fs::remove_all(dir);
}
} // namespace

// The demonstration kick of the first play breaks the board the tutorial turned to (the warehouse's
// A.0, on the left), and none other.
TEST_F(FirstMinutes, TheControlsTutorialsKickHitsTheTargetItAimsAt) {
    Load("range");
    PlayUntilTheFirstStageRuns(engine, *game);
    BallLauncher* launcher = game->Launcher.Get();
    ASSERT_TRUE(launcher);
    ASSERT_GT(FramesUntil([&] { return launcher->IsTutorialRunning(); }, 60), 0);
    ASSERT_GT(FramesUntil([&] { return !launcher->IsTutorialRunning(); }, 60 * 10), 0);
    std::vector<TargetSpawner*> spawners; // every room's; the warehouse's A0 is the one with a board up
    engine.ActiveScene().FindAll<TargetSpawner>(spawners);
    std::vector<BallTarget*> targets;
    engine.ActiveScene().FindAll<BallTarget>(targets);
    BallTarget* shown = nullptr;
    for (TargetSpawner* s : spawners)
        for (BallTarget* t : targets)
            if (s->gameObject()->Name() == "A0" &&
                glm::length(t->transform()->Position() - s->transform()->Position()) < 0.01f)
                shown = t;
    ASSERT_TRUE(shown) << "A.0's board stands while the tutorial aims at it";
    ASSERT_FALSE(shown->dead);
    FramesUntil([&] { return shown->dead; }, 120);
    EXPECT_TRUE(shown->dead) << "the demonstration kick missed the board it aimed at";
    for (BallTarget* t : targets) {
        if (t == shown) continue;
        EXPECT_FALSE(t->dead) << "the kick broke another board";
    }
}
