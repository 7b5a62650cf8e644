// Game effects in the shipped game, played by the automatic player: the example stage starts all
// twelve from its script, the ice hall's and survival's effect targets start theirs through the
// pick, and the report's figures show what Double Score and Slow Motion do.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Effect durations in game seconds, as the player meets them.
const std::map<std::string, double> durations = {
    {"DoubleScore", 10},  {"DukatsGalore", 15},   {"FastForward", 20}, {"HideAll", 3},
    {"InfiniteBombs", 7}, {"InfiniteElectro", 5}, {"LowGravity", 20},  {"MoreTargets", 1},
    {"RapidFire", 10},    {"ReverseGravity", 20}, {"SlowMotion", 10},  {"Wind", 20},
};

class EffectsRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kickrange-effects-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    ProgramResult Run(const std::string& args) {
        return RunProgram("kickrange", "--headless --seed 7 --save-dir '" + (dir / "save").string() +
                                           "' --report '" + (dir / "report.json").string() + "' " + args);
    }
    Json Play(const std::string& args) {
        ProgramResult r = Run("--autoplay " + args);
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        std::ifstream in(dir / "report.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str().empty() ? Json::object() : Json::parse(s.str());
    }
    static std::string Example() {
        return (DataDir() / "stages" / "examples" / "twelve-effects.stage").string();
    }
    fs::path dir;
};

const Json* Find(const Json& effects, const std::string& name, const std::string& how) {
    for (const Json& e : effects)
        if (e["effect"] == name && e["how"] == how) return &e;
    return nullptr;
}
} // namespace

TEST_F(EffectsRun, TheExampleStageStartsEveryEffectInTurn) {
    Json report = Play("--scene range --stage-script '" + Example() + "'");
    ASSERT_TRUE(report.contains("effects")) << report.dump(2);
    ASSERT_EQ(report["stages"][0]["title"], "Twelve effects");
    EXPECT_EQ(report["stages"][0]["outcome"], "Success");
    const Json& effects = report["effects"];
    std::set<std::string> scripted;
    for (const Json& e : effects)
        if (e["how"] == "script") {
            scripted.insert(e["effect"].get<std::string>());
            // Each ran until the script started the next one, past a duration if need be.
            ASSERT_FALSE(e["seconds"].is_null()) << e.dump();
            EXPECT_GT(e["seconds"].get<double>(), 0) << e.dump();
        }
    EXPECT_EQ(scripted.size(), durations.size()) << effects.dump(2);

    // The same pair of targets earns twice the points per hit under Double Score.
    const Json* moon = Find(effects, "LowGravity", "script");
    const Json* doubled = Find(effects, "DoubleScore", "script");
    ASSERT_TRUE(moon && doubled);
    ASSERT_GT((*moon)["hits"].get<int>(), 0);
    ASSERT_GT((*doubled)["hits"].get<int>(), 0);
    EXPECT_DOUBLE_EQ((*doubled)["score"].get<double>() / (*doubled)["hits"].get<int>(),
                     2 * (*moon)["score"].get<double>() / (*moon)["hits"].get<int>());
    // Slow motion: game time runs at half the real time; fast forward at twice.
    struct Speed {
        const char* Effect;
        double Factor;
    };
    for (const Speed s : {Speed{"SlowMotion", 0.5}, Speed{"FastForward", 2}, Speed{"Wind", 1}}) {
        const Json* e = Find(effects, s.Effect, "script");
        ASSERT_TRUE(e) << s.Effect;
        EXPECT_NEAR((*e)["seconds"].get<double>(), s.Factor * (*e)["realSeconds"].get<double>(), 0.05)
            << e->dump();
    }

    // The campaign goes on to the ice hall, whose slow-motion target starts its effect on the first play.
    const Json* iceHall = Find(effects, "SlowMotion", "target");
    ASSERT_TRUE(iceHall) << effects.dump(2);
    EXPECT_GT((*iceHall)["seconds"].get<double>(), 0);
}

TEST_F(EffectsRun, SurvivalTargetsStartTimedEffects) {
    // A stage's effect target comes late in its clock and a strong player (with the bombs it buys in
    // the shop between cycles) clears most stages before then: the automatic player's whole run.
    Json report = Play("--scene survival --seconds 900");
    ASSERT_TRUE(report.contains("effects")) << report.dump(2);
    int byTarget = 0;
    for (const Json& e : report["effects"]) {
        SCOPED_TRACE(e.dump());
        EXPECT_EQ(e["how"], "target");
        ++byTarget;
        // Timed: no longer than the duration (a stage end stops it sooner), a frame's slack.
        if (!e["seconds"].is_null()) {
            EXPECT_LE(e["seconds"].get<double>(), durations.at(e["effect"].get<std::string>()) + 0.05);
        }
    }
    EXPECT_GT(byTarget, 0);
}

TEST_F(EffectsRun, AStageScriptThatCannotPlayIsRefused) {
    fs::path broken = dir / "broken.stage", unknown = dir / "unknown.stage";
    std::ofstream(broken) << "Title Broken\nTime limit sixty\n";
    std::ofstream(unknown) << "0 stars: any\nSequence start:\n\tFrobnicate\n";
    struct Case {
        std::string Args, Message;
    };
    const Case cases[] = {
        {"--scene range --stage-script '" + (dir / "missing.stage").string() + "'",
         "missing.stage: cannot read"},
        {"--scene range --stage-script '" + broken.string() + "'", "Time limit 'sixty' is malformed."},
        {"--scene range --stage-script '" + unknown.string() + "'", "Line 3: Frobnicate"},
        {"--scene survival --stage-script '" + Example() + "'", "needs a campaign scene"},
        {"--scene range --playlist --stage-script '" + Example() + "'", "needs a campaign scene"},
    };
    for (const Case& c : cases) {
        ProgramResult r = Run(c.Args + " --frames 10");
        EXPECT_EQ(r.ExitCode, 2) << c.Args << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Message), std::string::npos) << c.Args << "\n" << r.Output;
    }
}
