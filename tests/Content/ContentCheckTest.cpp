// kickrange-check --content over small data folders that each carry one fault, and over the shipped
// data. Each fault folder holds only the files that differ from the sound base folder.
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// The tests read these folders in the source tree and write only to copies of them, so the tree
// has to be present when the tests run. `base` is one complete data folder, and `faults` holds one
// subfolder per fault name.
const fs::path Fixtures = fs::path(KICKRANGE_SOURCE_DIR) / "tests" / "Content" / "data" / "content-check";

// Gives each test a scratch folder of its own: SetUp picks the name and clears it, Make fills it,
// and TearDown deletes it even when an ASSERT ended the test early.
class ContentCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // does the same for tests within one program, as in
        // `kickrange-content-4242-TheSoundBaseFolderPasses`.
        folder =
            fs::temp_directory_path() / ("kickrange-content-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was killed may have left a folder of the same
        // name. Removing a path that does not exist is no error.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The base folder with the fault's files laid over it.
    fs::path Make(const std::string& fault) {
        // The path is the same on every call, so a second Make replaces what the first one
        // returned. Run the checker on one fault before making the next.
        const fs::path data = folder / "data";
        // Laying files over a folder replaces and adds but deletes nothing, so a file added by the
        // previous fault would otherwise stay and be reported under the next one.
        fs::remove_all(data);
        fs::create_directories(data);
        fs::copy(Fixtures / "base", data, fs::copy_options::recursive);
        // An empty name means the base alone; without this test the path would be `faults` itself
        // and every fault folder would be copied in. The overwrite option is needed because a
        // fault file usually has the name of a base file, and copy would otherwise fail on it. A
        // fault can therefore change or add a file, but not take one away.
        if (!fault.empty())
            fs::copy(Fixtures / "faults" / fault, data,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return data;
    }

    fs::path folder;
};

TEST_F(ContentCheckTest, TheSoundBaseFolderPasses) {
    const fs::path data = Make("");
    const ProgramResult r = RunProgram("kickrange-check", "--content '" + data.string() + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    // The whole output is compared, so one extra line fails the test, and adding a scene,
    // template, script or room to the base folder means changing these counts.
    EXPECT_EQ(r.Output, data.string() + ": ok (1 scenes, 2 templates, 1 scripts, 1 rooms)\n");
}

struct FaultCase {
    const char* Fault;
    const char* Finding; // the finding's text after the data folder
    // Rows that leave this out get 1. A fault with consequences counts them too: `layers-not-json`
    // expects 4, one for the table and the rest for templates that name its layers.
    int Findings = 1;    // how many findings the one fault makes
};

TEST_F(ContentCheckTest, EachFaultIsFoundWithItsLineOrObjectAndField) {
    // Each Fault is also the name of a folder under `faults`. Finding is matched as a part of the
    // output, so a row may stop before the message ends, as `missing-sound` does right after
    // "error: ".
    const FaultCase cases[] = {
        // scripts: file and line
        {"missing-spawner", "/stages/arena.stage:10: error: target 'A.9' names no spawner of room 'Arena'"},
        {"missing-tutorial-target", "/stages/arena.stage:7: error: tutorial target 'B.0' names no spawner"},
        {"missing-camera-target",
         "/stages/arena.stage:4: error: camera target 'Balcony' is no object of room"},
        {"missing-transition-object", "/stages/arena.stage:5: error: transition object 'Door' is no object"},
        {"missing-slider-state", "/stages/arena.stage:5: error: transition object 'Gate' of room 'Arena' ("},
        {"transition-without-slider", "/stages/arena.stage:5: error: transition object 'View' of room"},
        {"unknown-effect", "/stages/arena.stage:10: error: There's no effect named 'Slowmo'"},
        {"parse-error",
         "/stages/arena.stage:11: error: Error parsing headers: Uknown command 'Jump around'."},
        {"no-main-sequence", "/stages/arena.stage:1: error: no 'Sequence start:' section"},
        // scenes and templates: file, object path and field
        {"target-untagged",
         "/templates/target.json: object 'Target': field 'tag': error: no collider of this "
         "target is tagged \"Target\": electro balls never strike it"},
        {"target-off-layer", "/templates/target.json: object 'Target': field 'layer': error: no collider of "
                             "this target is on the layer \"Targets\" (9)"},
        {"ball-untagged",
         "/templates/ball.json: object 'Ball': field 'tag': error: the ball's collider is not "
         "tagged \"BALL\""},
        {"broken-object-reference",
         "/templates/ball.json: object 'Ball': field 'rigidBody': error: no object "
         "'Bal' in this file"},
        // a broken template also keeps the scene that copies it from loading
        {"missing-sound", "/templates/target.json: object 'Target': field 'Clip': error: ", 2},
        {"missing-template", "/scenes/arena.json: object 'Arena/A/A0': field 'targetTemplates[0]': error: "
                             "template 'targe' cannot be used: "},
        {"unknown-mixer-group",
         "/templates/target.json: object 'Target': field 'MixerGroup': error: the mixer group \"effects\" is "
         "none the sound settings reach"},
        {"missing-sound-in-list",
         "/templates/target.json: object 'Target': field 'shatterClips[1]': error: ", 2},
        {"unknown-duck-group", "/templates/target.json: object 'Target': field 'DuckGroup': error: the group "
                               "\"music\" to duck is no "
                               "mixer group"},
        {"missing-texture",
         "/scenes/arena.json: object 'Canvas/Dot': field 'Sprite': error: no texture 'spot'"},
        {"missing-normal-map", "/scenes/arena.json: object 'Arena/Wall': field 'Material.NormalMap': error: "
                               "no texture 'dot-normal'"},
        {"spawner-without-template",
         "/scenes/arena.json: object 'Arena/A/A0': field 'targetTemplates': error: "
         "the spawner has no target template"},
        {"room-without-spot",
         "/scenes/arena.json: object 'Arena': field 'ShootingSpot': error: the room has no "
         "shooting spot"},
        {"missing-script", "/scenes/arena.json: object 'Arena': field 'stageData': error: no stage script "
                           "'stages/arena2.stage'"},
        // models: the file, a material, a clip or a joint a template names
        {"missing-model", "/templates/prop.json: object 'Prop': field 'Model': error: missing model 'crate'"},
        {"missing-model-material",
         "/templates/prop.json: object 'Prop': field 'Model.Materials.Gold': error: "
         "model 'figure' has no material 'Gold'"},
        {"missing-clip", "/templates/prop.json: object 'Prop': field 'Clips[0].Clip': error: model 'figure' "
                         "has no clip 'Run'"},
        {"missing-model-texture",
         "/templates/prop.json: object 'Prop': field 'Model.Materials.Paint.Texture': "
         "error: no texture 'plank'"},
        {"missing-bonus-model",
         "/templates/target.json: object 'Target': field 'bonusIcons[0].Model': error: missing model 'clok'",
         2},
        {"missing-joint",
         "/templates/prop.json: object 'Prop': field 'AimJoint': error: model 'figure' has no joint 'Tail'"},
        // the layer table itself, and the target the moved layer leaves behind
        {"targets-layer-moved", "/layers.json: field 'Targets': error: the layer \"Targets\" is 7", 2},
        // content the checker once passed or stopped on: a layer table that is not JSON (the templates
        // that name its layers fail too), an image that does not decode, prices and room lists
        {"layers-not-json", "/layers.json: error: expected an object of layer names to numbers", 4},
        {"corrupt-texture",
         "/scenes/arena.json: object 'Canvas/Dot': field 'Sprite': error: the texture 'dot' "
         "(textures/dot.png) is not an image the game can read"},
        {"negative-price", "/scenes/arena.json: object 'Game': field 'ballTypes[0].Price': error: the price "
                           "-2147483648 is below 0"},
        {"empty-survival-list",
         "/scenes/arena.json: object 'Game': field 'SurvivalData': error: the survival room list is empty"},
        {"script-not-utf8",
         "/stages/arena.stage:1: error: the line is not valid UTF-8 (byte 11 of the line)"},
    };
    for (const FaultCase& c : cases) {
        // All rows share the same checks below, so the trace is what tells which fault a failure
        // belongs to.
        SCOPED_TRACE(c.Fault);
        const fs::path data = Make(c.Fault);
        const ProgramResult plain = RunProgram("kickrange-check", "--content '" + data.string() + "'");
        // 1 means that the content has findings; a wrong call gives 2, as UsageErrors checks.
        EXPECT_EQ(plain.ExitCode, 1) << plain.Output;
        // Joining the folder and the text also pins the file's path, since each Finding starts
        // with the slash that follows the data folder.
        EXPECT_NE(plain.Output.find(data.string() + c.Finding), std::string::npos) << plain.Output;

        // The second run reads the same untouched folder. The plain run shows that the expected
        // finding is there, and this one that no others came with it.
        const ProgramResult json = RunProgram("kickrange-check", "--content --json '" + data.string() + "'");
        EXPECT_EQ(json.ExitCode, 1);
        // With `false` as the last argument a malformed report gives a discarded value instead of
        // an exception, so the output can be printed with the failure.
        const auto report = nlohmann::json::parse(json.Output, nullptr, false);
        // A failed ASSERT leaves the whole test, so later rows are not tried; the EXPECT checks
        // let the loop go on.
        ASSERT_FALSE(report.is_discarded()) << json.Output;
        EXPECT_EQ(report["ok"], false);
        // The exact count catches follow-on findings that the text search above would miss.
        EXPECT_EQ(report["findings"].size(), static_cast<size_t>(c.Findings)) << json.Output;
    }
}

// A script finding has a line and a null object, while a scene finding has an object and field and
// a null line. One fault of each kind covers both shapes.
TEST_F(ContentCheckTest, JsonFindingsCarryTheirPartsApart) {
    const fs::path data = Make("missing-spawner");
    const ProgramResult r = RunProgram("kickrange-check", "--content --json '" + data.string() + "'");
    const auto report = nlohmann::json::parse(r.Output);
    // Index 0 is the only finding, since this fault keeps the default count of 1 in the table
    // above.
    const auto& f = report["findings"][0];
    EXPECT_EQ(f["file"], (data / "stages" / "arena.stage").string());
    EXPECT_EQ(f["line"], 10);
    EXPECT_TRUE(f["object"].is_null());

    // This empties and refills the folder that `data` names. The first report is already in memory
    // and checked, so nothing is lost.
    const fs::path scene = Make("missing-texture");
    const auto sceneReport = nlohmann::json::parse(
        RunProgram("kickrange-check", "--content --json '" + scene.string() + "'").Output);
    const auto& g = sceneReport["findings"][0];
    EXPECT_EQ(g["file"], (scene / "scenes" / "arena.json").string());
    EXPECT_TRUE(g["line"].is_null());
    EXPECT_EQ(g["object"], "Canvas/Dot");
    EXPECT_EQ(g["field"], "Sprite");
}

TEST(ContentCheck, TheShippedDataPasses) {
    const ProgramResult r = RunProgram("kickrange-check", "--content '" + DataDir().string() + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    // Only the start of the line is compared, so the shipped data can grow without a change here;
    // exact counts are checked on the base folder.
    EXPECT_NE(r.Output.find(DataDir().string() + ": ok ("), std::string::npos) << r.Output;
}

TEST(ContentCheck, UsageErrors) {
    EXPECT_EQ(RunProgram("kickrange-check", "--content /no/such/folder").ExitCode, 2);
    // The folder given is the real one, so the exit code comes from combining the two options and
    // not from a missing folder.
    EXPECT_EQ(RunProgram("kickrange-check", "--content --header-only '" + DataDir().string() + "'").ExitCode,
              2);
    EXPECT_EQ(RunProgram("kickrange-check", "--content a b").ExitCode, 2);
}

// Without `--content` the checker takes a single script and words the error differently: "The
// script has no" comes first here, and the folder check leaves it out. A change to either wording
// touches its own test.
TEST(ContentCheck, AFullScriptWithoutMainSequenceIsAnErrorOnItsOwnToo) {
    // The fixture is used where it lies, without Make, because a script checked alone needs no
    // scenes or templates around it.
    const fs::path script = Fixtures / "faults" / "no-main-sequence" / "stages" / "arena.stage";
    const ProgramResult full = RunProgram("kickrange-check", "'" + script.string() + "'");
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_NE(full.Output.find(script.string() + ":1: error: The script has no 'Sequence start:' section"),
              std::string::npos)
        << full.Output;
    // The progression map reads headers only, and a header needs no main sequence.
    EXPECT_EQ(RunProgram("kickrange-check", "--header-only '" + script.string() + "'").ExitCode, 0);
}
} // namespace
