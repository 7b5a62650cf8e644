// Every shipped scene started by the game program without a window: it loads, plays 120 frames
// without logging an error and writes its report; the campaign is launched stage by stage as the
// progression map launches it; options that do not fit the scene are refused naming the flag.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Each test gets a directory of its own that holds both the save data and the report. Runs within
// one test share it, so whatever one call of Play leaves there is what the next one starts from,
// and a report stays until a later run overwrites it.
class SceneRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests apart when several test processes
        // run at once.
        dir = fs::temp_directory_path() / ("kickrange-content-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that never reached TearDown may have left under the same name; old
        // player data or an old report would otherwise leak into this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The seed is fixed so that runs are comparable. The caller's args go in unquoted at the end,
    // so one string can carry several options, while the quotes keep a path with spaces in one
    // piece.
    ProgramResult Play(const std::string& args) {
        return RunProgram("kickrange", "--headless --seed 7 --save-dir '" + dir.string() + "' --report '" +
                                           (dir / "report.json").string() + "' " + args);
    }
    // Parsing throws on a missing or empty file, so a run that wrote no report at all fails the
    // test here instead of yielding an empty object.
    Json Report() const {
        std::ifstream in(dir / "report.json");
        std::stringstream s;
        s << in.rdbuf();
        return Json::parse(s.str());
    }
    // Name and kind of each scene, read from the shipped list itself, so a scene added there is
    // covered without a change here.
    static std::vector<std::pair<std::string, std::string>> Scenes() {
        std::ifstream in(DataDir() / "scenes.json");
        Json list = Json::parse(in);
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& s : list["scenes"])
            out.emplace_back(s["name"], s["kind"]);
        return out;
    }
    static std::vector<std::string> ErrorLines(const std::string& output) {
        std::vector<std::string> out;
        std::istringstream lines(output);
        std::string line;
        // Searching backwards from position 0 can match only at the start of the line: "error: no
        // clip" is kept, "an error: no clip" is not.
        while (std::getline(lines, line))
            if (line.rfind("error: ", 0) == 0) out.push_back(line);
        return out;
    }
    fs::path dir;
};
} // namespace

TEST_F(SceneRun, EveryShippedSceneRuns120FramesWithoutErrors) {
    auto scenes = Scenes();
    std::set<std::string> kinds;
    for (auto& [name, kind] : scenes) {
        SCOPED_TRACE(name);
        kinds.insert(kind);
        ProgramResult r = Play("--scene " + name + " --frames 120");
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_TRUE(ErrorLines(r.Output).empty()) << r.Output;
        Json report = Report();
        EXPECT_EQ(report["frames"], 120);
        // Also shows that the report belongs to this run, since the previous scene's report lies
        // at the same path until it is replaced.
        EXPECT_EQ(report["scene"], name);
        if (kind == "campaign") {
            EXPECT_EQ(report["mode"], "campaign");
            // An assertion rather than an expectation, because the next line indexes the first
            // stage. A failure here ends the whole test, leaving the remaining scenes unplayed.
            ASSERT_EQ(report["stages"].size(), 1u); // the first stage starts after the first frame
            EXPECT_EQ(report["stages"][0]["outcome"], "Running");
        } else if (kind == "survival") {
            EXPECT_EQ(report["mode"], "survival");
            ASSERT_EQ(report["stages"].size(), 1u); // one second after start-up
        }
    }
    // Without these two checks an empty scene list, or a kind spelled differently, would skip the
    // branches above and still pass.
    EXPECT_TRUE(kinds.count("campaign"));
    EXPECT_TRUE(kinds.count("survival"));
}

TEST_F(SceneRun, TheReportHoldsEveryKey) {
    ProgramResult r = Play("--scene survival --seconds 3");
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    Json report = Report();
    std::set<std::string> keys, stageKeys;
    for (auto it = report.begin(); it != report.end(); ++it)
        keys.insert(it.key());
    // Compared as whole sets, so an extra key fails as well as a missing one: a key added to the
    // report has to be added here too.
    EXPECT_EQ(keys, (std::set<std::string>{
                        "scene",       "mode",          "seed",      "frames",     "simulatedSeconds",
                        "wallSeconds", "score",         "dukats",    "gameOver",   "survivalStage",
                        "stages",      "storedGrades",  "uiPresses", "continues",  "restarts",
                        "effects",     "withoutEffect", "scenes",    "campaign",   "purchases",
                        "shopVisits",  "keys",          "pauses",    "fullscreen", "window"}));
    EXPECT_EQ(report["scenes"], Json::array({"survival"}));
    std::set<std::string> campaignKeys;
    for (auto it = report["campaign"].begin(); it != report["campaign"].end(); ++it)
        campaignKeys.insert(it.key());
    EXPECT_EQ(campaignKeys,
              (std::set<std::string>{"totalStages", "starsCollected", "completed", "unlockedStage"}));
    EXPECT_EQ(report["seed"], 7);
    // Seconds are turned into frames at 60 a second: 3 * 60 = 180.
    EXPECT_EQ(report["frames"], 180);
    EXPECT_NEAR(report["simulatedSeconds"].get<double>(), 3.0, 1e-3);
    EXPECT_FALSE(report["gameOver"]);
    EXPECT_EQ(report["purchases"], Json::array());
    EXPECT_EQ(report["shopVisits"], 0);
    ASSERT_EQ(report["stages"].size(), 1u);
    for (auto it = report["stages"][0].begin(); it != report["stages"][0].end(); ++it)
        stageKeys.insert(it.key());
    EXPECT_EQ(stageKeys, (std::set<std::string>{"stageID", "stageKey", "title", "outcome", "grade",
                                                "stageScore", "ballShots", "targetsShown", "targetsHit",
                                                "endPanel", "seconds", "ballsLeft"}));
    EXPECT_TRUE(report["stages"][0]["endPanel"].is_null()); // still being played
    EXPECT_EQ(report["uiPresses"], Json::array());
    EXPECT_EQ(report["stages"][0]["stageKey"], "SURVIVAL");
    EXPECT_EQ(report["stages"][0]["title"], "The dock");
    // Survival spawns targets on its own from its first second.
    EXPECT_GT(report["stages"][0]["targetsShown"].get<int>(), 0);
}

TEST_F(SceneRun, EveryCampaignStageLaunchesAsTheMapLaunchesIt) {
    // Indexed by stage number, so the order here must be that of the campaign's stages.
    const char* titles[] = {"The warehouse",   "The hedge garden", "The ice hall",
                            "The neon arcade", "The conveyor",     "The vault"};
    for (int stage = 0; stage < 6; ++stage) {
        SCOPED_TRACE(stage);
        ProgramResult r = Play("--scene range --seconds 2 --stage " + std::to_string(stage));
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_TRUE(ErrorLines(r.Output).empty()) << r.Output;
        EXPECT_NE(
            r.Output.find("Using launch parameters: 6 stage(s), starting from " + std::to_string(stage)),
            std::string::npos)
            << r.Output;
        Json report = Report();
        ASSERT_EQ(report["stages"].size(), 1u);
        EXPECT_EQ(report["stages"][0]["stageID"], stage);
        EXPECT_EQ(report["stages"][0]["stageKey"], "progression.levels.range_" + std::to_string(stage));
        EXPECT_EQ(report["stages"][0]["title"], titles[stage]);
        // Grades are listed for all six stages, whichever one the run started from.
        EXPECT_EQ(report["storedGrades"].size(), 6u);
        // From a fresh save only the first stage is open on the map; a designer may start any.
        const std::string locked =
            "stage " + std::to_string(stage) + " of 'range' is still locked on the map";
        // Compares two truths, so the message must appear for stages 1 to 5 and must be absent for
        // stage 0. The six runs share one save directory, so this also needs the earlier short
        // runs to leave the later stages locked.
        EXPECT_EQ(r.Output.find(locked) != std::string::npos, stage > 0) << r.Output;
    }
}

TEST_F(SceneRun, StoredGradesComeFromThePlayerData) {
    // A stage completed before: its grade is read back and reported, and the file keeps it.
    {
        // The enclosing block closes the stream, which puts the text on disk before the program
        // starts and reads it.
        std::ofstream out(dir / "player-data.json");
        out << R"({"dataVersion": 2, "progression.levels.range_1": 2})";
    }
    ProgramResult r = Play("--scene range --seconds 1 --stage 1");
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    Json report = Report();
    // A stage with no stored grade is reported as -1, which keeps it apart from any grade read
    // from the file.
    EXPECT_EQ(report["storedGrades"]["progression.levels.range_0"], -1);
    EXPECT_EQ(report["storedGrades"]["progression.levels.range_1"], 2);
    std::ifstream in(dir / "player-data.json");
    // The default of -1 makes a key that was dropped from the file fail the comparison.
    EXPECT_EQ(Json::parse(in).value("progression.levels.range_1", -1), 2);
}

TEST_F(SceneRun, ThePlaylistPlaysTheScenesOwnRooms) {
    ProgramResult r = Play("--scene range --seconds 1 --playlist");
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    // That line is logged when a stage is picked with --stage; its absence shows the run took the
    // playlist path instead.
    EXPECT_EQ(r.Output.find("Using launch parameters"), std::string::npos) << r.Output;
    Json report = Report();
    ASSERT_EQ(report["stages"].size(), 1u);
    EXPECT_EQ(report["stages"][0]["title"], "The warehouse");
}

TEST_F(SceneRun, OptionsThatDoNotFitTheSceneAreRefused) {
    // Message is a fragment that must occur somewhere in the output, so the shorter ones pin down
    // only the flag or the key phrase. The first case takes 6, the nearest number past the valid 0
    // to 5.
    struct Case {
        const char* Args;
        const char* Message;
    } cases[] = {
        {"--scene range --stage 6", "--stage 6 is out of range: scene 'range' has stages 0 to 5"},
        {"--scene survival --stage 1", "--stage needs a campaign scene; 'survival' is a survival scene"},
        {"--scene survival --playlist", "--playlist needs a campaign scene"},
        {"--scene range --playlist --stage 1", "use one of them"},
        {"--scene nowhere", "no scene 'nowhere'"},
        {"--scene range --seconds -1", "--seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        ProgramResult r = Play(c.Args);
        EXPECT_EQ(r.ExitCode, 2) << r.Output;
        EXPECT_NE(r.Output.find(c.Message), std::string::npos) << r.Output;
        // No report may exist after a refusal. This works across the loop because the directory
        // starts empty and each case is expected to be refused.
        EXPECT_FALSE(fs::exists(dir / "report.json"));
    }
}
