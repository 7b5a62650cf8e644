// The automatic player on the shipped scenes: with a fixed seed it clears every campaign stage with
// at least one star within a bounded play time, a survival run ends in game over, and the same seed
// plays the same game.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class Autoplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kickrange-autoplay-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Json Play(const std::string& args, const std::string& saveName = "save") {
        const fs::path report = dir / (saveName + ".json");
        ProgramResult r = RunProgram("kickrange", "--headless --autoplay --seed 7 --save-dir '" +
                                                      (dir / saveName).string() + "' --report '" +
                                                      report.string() + "' " + args);
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        output = r.Output;
        std::ifstream in(report);
        std::stringstream s;
        s << in.rdbuf();
        return s.str().empty() ? Json::object() : Json::parse(s.str());
    }
    // Plays the same run twice from fresh saves; both reports must agree but for the wall time.
    Json PlayTwice(const std::string& args) {
        Json first = Play(args, "first");
        Json second = Play(args, "second");
        first.erase("wallSeconds");
        second.erase("wallSeconds");
        EXPECT_EQ(first, second) << "the same seed played another game";
        return first;
    }
    fs::path dir;
    std::string output;
};
} // namespace

TEST_F(Autoplay, ClearsEveryCampaignStageWithAtLeastOneStar) {
    constexpr double PlayLimit = 600; // simulated seconds; the four stages' clocks add up to far less
    Json report = Play("--scene range --seconds 600");
    ASSERT_TRUE(report.contains("stages")) << output;
    EXPECT_LT(report["simulatedSeconds"].get<double>(), PlayLimit)
        << "the player did not reach the campaign's end";
    ASSERT_EQ(report["stages"].size(), 6u) << report.dump(2); // the range's six stages
    for (int i = 0; i < 6; ++i) {
        const Json& stage = report["stages"][i];
        SCOPED_TRACE(stage.dump());
        EXPECT_EQ(stage["stageID"], i);
        EXPECT_EQ(stage["outcome"], "Success");
        EXPECT_GE(stage["grade"].get<int>(), 1);
        EXPECT_GT(stage["targetsHit"].get<int>(), 0);
        const std::string key = stage["stageKey"];
        EXPECT_EQ(report["storedGrades"][key], stage["grade"]);
    }
}

TEST_F(Autoplay, SurvivalPlaysOnUntilGameOverOrTheEndOfTheRun) {
    // A good player may clear survival stages for ever; the run then stops at --seconds. Either way
    // every stage but a game-over one is reported cleared, and the run stops right at a game over.
    Json report = Play("--scene survival --seconds 120");
    ASSERT_TRUE(report.contains("gameOver")) << output;
    EXPECT_EQ(report["mode"], "survival");
    ASSERT_FALSE(report["stages"].empty());
    const Json& last = report["stages"].back();
    if (report["gameOver"]) {
        EXPECT_EQ(last["outcome"], "GameOver");
        EXPECT_LT(report["simulatedSeconds"].get<double>(), 120.0);
    } else {
        EXPECT_NEAR(report["simulatedSeconds"].get<double>(), 120.0, 0.05);
        EXPECT_GE(report["survivalStage"].get<int>(), 1) << report.dump(2);
    }
    for (size_t i = 0; i + 1 < report["stages"].size(); ++i)
        EXPECT_EQ(report["stages"][i]["outcome"], "Success");
    // A stage still running at the end may have begun a moment before it (the shop takes its time
    // between cycles); the last one played out shows the kicks then.
    const bool cutShort = !report["gameOver"] && last["outcome"] == "Running" && report["stages"].size() > 1;
    const Json& played = cutShort ? report["stages"][report["stages"].size() - 2] : last;
    EXPECT_GT(played["ballShots"].get<int>(), 0) << "the player never kicked";
}

// The player keeps the stage-end panel it found; stage end after stage end, and again after a trip
// to the shop, it must still read that panel and leave each cleared stage by one press on it.
TEST_F(Autoplay, EachClearedSurvivalStageIsLeftByOnePressOnItsPanel) {
    Json report = Play("--scene survival --seconds 150");
    ASSERT_TRUE(report.contains("stages")) << output;
    int cleared = 0;
    for (const Json& stage : report["stages"])
        cleared += stage["outcome"] == "Success";
    ASSERT_GE(cleared, 7) << report["stages"].dump(); // past the sixth stage, whose end leads to the shop
    const std::string prefix = "Canvas/SurvivalStageEndPanel/Panel/";
    int presses = 0;
    bool shop = false, nextAfterShop = false;
    for (const Json& press : report["uiPresses"]) {
        const std::string element = press["element"];
        if (element.rfind(prefix, 0) != 0) continue;
        ++presses;
        if (element == prefix + "Shop") shop = true;
        if (element == prefix + "Next" && shop) nextAfterShop = true;
    }
    // The run may stop while the last cleared stage's panel is being read.
    const bool lastCleared = report["stages"].back()["outcome"] == "Success";
    EXPECT_LE(presses, cleared);
    EXPECT_GE(presses, cleared - (lastCleared ? 1 : 0)) << report["uiPresses"].dump();
    EXPECT_TRUE(shop) << "no stage end led to the shop";
    EXPECT_TRUE(nextAfterShop) << "the panel was not pressed again after the shop";
}

TEST_F(Autoplay, TheSameSeedPlaysTheSameGame) {
    Json first = PlayTwice("--scene range --seconds 40");
    ASSERT_TRUE(first.contains("stages")) << output;
    EXPECT_GT(first["stages"][0]["ballShots"].get<int>(), 0) << "the player never kicked";
}

TEST_F(Autoplay, NeedsAGameScene) {
    // Its own save folder: one game runs per folder, and the default one may be in use.
    ProgramResult r = RunProgram("kickrange", "--headless --autoplay --scene demo --save-dir '" +
                                                  (dir / "save").string() + "'");
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("needs a game scene"), std::string::npos) << r.Output;
}

TEST_F(Autoplay, AnAimErrorMissesSometimesAndStillRepeatsWithTheSeed) {
    Json first = PlayTwice("--scene range --seconds 40 --aim-error 2");
    ASSERT_TRUE(first.contains("stages")) << output;
    int shots = 0, hits = 0;
    for (const Json& stage : first["stages"]) {
        shots += stage["ballShots"].get<int>();
        hits += stage["targetsHit"].get<int>();
    }
    EXPECT_GT(shots, hits) << "an aim error of two degrees never missed";
    EXPECT_GT(hits, 0);
}

// The player goes from stage to stage only through the end panels' buttons, and the report shows it.
TEST_F(Autoplay, EveryStageEndsOnAPanelWhoseButtonThePlayerPresses) {
    Json report = Play("--scene range --seconds 900");
    ASSERT_TRUE(report.contains("uiPresses")) << output;
    ASSERT_EQ(report["stages"].size(), 6u) << report.dump(2);
    for (const Json& stage : report["stages"])
        EXPECT_EQ(stage["endPanel"], "StageEndPanel") << stage.dump();
    std::vector<int64_t> nextPresses;
    int64_t lastFrame = -1;
    for (const Json& press : report["uiPresses"]) {
        EXPECT_EQ(press["scene"], "range");
        EXPECT_GE(press["frame"].get<int64_t>(), lastFrame) << "presses out of order";
        lastFrame = press["frame"].get<int64_t>();
        if (press["element"] == "Canvas/StageEndPanel/Panel/Next") nextPresses.push_back(lastFrame);
    }
    EXPECT_EQ(nextPresses.size(), 6u) << report["uiPresses"].dump();
    EXPECT_EQ(report["uiPresses"][0]["element"], "HUD/MessagePanel/Box/Inner/Dismiss");
    EXPECT_EQ(report["restarts"], 0);
    EXPECT_EQ(report["continues"], 0);
    // The range is not the campaign's last scene, so no shop comes after it.
    EXPECT_EQ(report["shopVisits"], 0);
    EXPECT_NE(output.find("Autoplay: the campaign's last stage is done; its next button leaves for the map"),
              std::string::npos)
        << output;
}

TEST_F(Autoplay, AFailedStageIsRetriedThreeTimesThenThePlayGivesUp) {
    // Six degrees of aim error fail the first stage every time with this seed.
    Json report = Play("--scene range --seconds 900 --aim-error 6");
    ASSERT_TRUE(report.contains("restarts")) << output;
    ASSERT_EQ(report["stages"].size(), 4u) << report.dump(2);
    for (const Json& stage : report["stages"]) {
        EXPECT_EQ(stage["stageID"], 0);
        EXPECT_EQ(stage["outcome"], "Fail");
        EXPECT_EQ(stage["endPanel"], "StageEndPanel");
    }
    EXPECT_EQ(report["restarts"], 3);
    int retries = 0;
    for (const Json& press : report["uiPresses"])
        retries += press["element"] == "Canvas/StageEndPanel/Panel/Retry";
    EXPECT_EQ(retries, 3);
    EXPECT_NE(output.find("Autoplay: stage 0 failed 4 times in a row and its panel offers no way on"),
              std::string::npos)
        << output;
}

TEST_F(Autoplay, ASurvivalRunEndsOnTheFinalGameOverPanel) {
    Json report = Play("--scene survival --seconds 900 --aim-error 3");
    ASSERT_TRUE(report.contains("gameOver")) << output;
    EXPECT_TRUE(report["gameOver"]);
    EXPECT_LT(report["simulatedSeconds"].get<double>(), 900.0);
    const Json& stages = report["stages"];
    ASSERT_FALSE(stages.empty());
    for (size_t i = 0; i + 1 < stages.size(); ++i)
        EXPECT_EQ(stages[i]["endPanel"], "SurvivalStageEndPanel");
    EXPECT_EQ(stages.back()["outcome"], "GameOver");
    EXPECT_EQ(stages.back()["endPanel"], "GameOverPopup");
    // Without the Dukats for a continue the player declines the offer.
    const Json& lastPress = report["uiPresses"].back();
    EXPECT_EQ(lastPress["element"], "Canvas/GameOverPopup/Popup/Box/Continue/Decline")
        << report["uiPresses"].dump();
    EXPECT_EQ(report["continues"], 0);
    EXPECT_NE(output.find("the final game-over panel is up"), std::string::npos) << output;
}

TEST_F(Autoplay, TheAdsFlagTakesOnlyItsThreeAnswers) {
    ProgramResult r = RunProgram("kickrange", "--headless --scene survival --frames 1 --ads sometimes");
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("--ads"), std::string::npos) << r.Output;
    for (const char* ads : {"available", "unavailable", "fail"}) {
        ProgramResult ok =
            RunProgram("kickrange", std::string("--headless --scene survival --frames 1 --save-dir '") +
                                        (dir / ads).string() + "' --ads " + ads);
        EXPECT_EQ(ok.ExitCode, 0) << ads << ok.Output;
    }
}

TEST_F(Autoplay, WithTheDukatsThePlayerPaysToContinueAndTheStagePlaysOn) {
    fs::create_directories(dir / "rich");
    std::ofstream(dir / "rich" / "player-data.json") << R"({"dataVersion": 2, "account.dukats": 1500})";
    Json report = Play("--scene survival --seconds 900 --aim-error 3", "rich");
    ASSERT_TRUE(report.contains("continues")) << output;
    // 400 for the first continue, 800 for the second; the third (1200) is more than is left.
    EXPECT_EQ(report["continues"], 2);
    int pays = 0;
    for (const Json& press : report["uiPresses"])
        pays += press["element"] == "Canvas/GameOverPopup/Popup/Box/Continue/Pay";
    EXPECT_EQ(pays, 2);
    // A continued stage keeps its one record; only the run's last stage is lost.
    const Json& stages = report["stages"];
    for (size_t i = 0; i + 1 < stages.size(); ++i) {
        EXPECT_EQ(stages[i]["outcome"], "Success") << stages.dump();
        EXPECT_EQ(stages[i]["stageID"], static_cast<int>(i) % 4);
    }
    EXPECT_EQ(stages.back()["outcome"], "GameOver");
    EXPECT_TRUE(report["gameOver"]);
}

TEST_F(Autoplay, DebrisNeverChangesTheGame) {
    // The pieces of broken targets only decorate: with them or without, a seed plays the same game.
    // The long survival run once met a blast whose overlap query found its targets in an order the
    // pieces lying about had shaped; it only showed after four minutes.
    const std::string runs[] = {"--scene survival --seconds 120 --aim-error 1.5",
                                "--scene range --seconds 120 --aim-error 1",
                                "--scene survival --seconds 300 --aim-error 1"};
    int n = 0;
    for (const std::string& args : runs) {
        SCOPED_TRACE(args);
        Json without = Play(args, "plain" + std::to_string(n));
        Json with = Play(args + " --debris", "debris" + std::to_string(n++));
        ASSERT_TRUE(without.contains("stages")) << output;
        without.erase("wallSeconds");
        with.erase("wallSeconds");
        EXPECT_EQ(without, with);
        int hits = 0;
        for (const Json& stage : without["stages"])
            hits += stage["targetsHit"].get<int>();
        EXPECT_GT(hits, 0) << "nothing broke, so there was no debris to compare";
    }
    ProgramResult r = RunProgram("kickrange", "--debris --scene survival");
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("--debris needs --headless"), std::string::npos) << r.Output;
}

TEST_F(Autoplay, FromAFreshSaveTheMapLeadsThroughTheWholeCampaign) {
    // No --scene: the game starts at the map, which on the first run goes straight to the first stage.
    Json report = Play("--seconds 1800");
    ASSERT_TRUE(report.contains("scenes")) << output;
    EXPECT_NE(output.find("First run, going straight to the stage..."), std::string::npos);
    const Json& scenes = report["scenes"];
    ASSERT_GE(scenes.size(), 3u) << scenes.dump();
    for (size_t i = 0; i < scenes.size(); ++i)
        EXPECT_EQ(scenes[i] == "map", i % 2 == 0) << scenes.dump();
    EXPECT_EQ(scenes[1], "range");
    EXPECT_EQ(scenes.back(), "survival") << "the completed campaign opens the survival entrance";
    EXPECT_TRUE(report["campaign"]["completed"]) << report["campaign"].dump();
    // Three scenes of six stages each, and every stage played on the way.
    EXPECT_EQ(report["campaign"]["totalStages"], 18);
    EXPECT_EQ(report["campaign"]["unlockedStage"], 17);
    for (const char* scene : {"range", "harbor", "foundry"})
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end())
            << scene << " " << scenes.dump();
    ASSERT_EQ(report["storedGrades"].size(), 18u);
    // Every scene ends on a bonus level, whose stars count apart.
    const std::set<std::string> bonus{"progression.levels.range_5", "progression.levels.harbor_5",
                                      "progression.levels.foundry_5"};
    int stars = 0;
    for (auto& [key, grade] : report["storedGrades"].items()) {
        EXPECT_GE(grade.get<int>(), 1) << key;
        if (!bonus.count(key)) stars += grade.get<int>();
    }
    EXPECT_EQ(report["campaign"]["starsCollected"], stars);
    // On a first run the campaign's last scene ends in the shop (survival's cycles add theirs).
    EXPECT_GE(report["shopVisits"].get<int>(), 1);

    // The next start with the same save shows the map and stays there.
    ProgramResult again =
        RunProgram("kickrange", "--headless --seconds 3 --save-dir '" + (dir / "save").string() +
                                    "' --report '" + (dir / "again.json").string() + "'");
    ASSERT_EQ(again.ExitCode, 0) << again.Output;
    EXPECT_EQ(again.Output.find("First run"), std::string::npos) << again.Output;
    std::ifstream in(dir / "again.json");
    EXPECT_EQ(Json::parse(in)["scenes"], Json::array({"map"}));
}

TEST_F(Autoplay, OnTheMapAMarkerOffScreenIsDraggedIntoViewAndTapped) {
    // Every stage of the range passed with one star, too few for its gate: the camera starts at its
    // last stage and the weakest (the first) is far behind it, off the screen.
    fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "player-data.json")
        << R"({"dataVersion": 2, "account.firstRun": 0, "progression.levels.range_0": 1,
              "progression.levels.range_1": 1, "progression.levels.range_2": 1, "progression.levels.range_3": 1,
              "progression.levels.range_4": 1, "progression.levels.range_5": 1})";
    Json report = Play("--seconds 20");
    ASSERT_TRUE(report.contains("scenes")) << output;
    EXPECT_NE(output.find("Autoplay: dragging the map towards StageMarker"), std::string::npos) << output;
    EXPECT_NE(output.find("Clicked on: StageMarker"), std::string::npos);
    EXPECT_EQ(report["scenes"], Json::array({"map", "range"}));
    ASSERT_FALSE(report["stages"].empty());
    EXPECT_EQ(report["stages"][0]["stageID"], 0);
}
