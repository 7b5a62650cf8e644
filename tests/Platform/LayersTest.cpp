// Layer names and collision rules from data/layers.json: the shipped rules keep debris away from
// balls and targets, every new physics world starts from them, and a broken file names itself.
#include "Platform/Layers.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Fields.h"
#include "Platform/Physics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Points Assets at a data folder, loads the layer table from it and checks the result. The first
// test asks Physics which layer pairs the repository's own rules ignore. The second writes
// malformed tables to a temporary folder and reads the SceneError text. Folder and table are
// reached through static calls, so each test sets its folder before it loads.
TEST(Layers, ShippedDebrisTouchesOnlySceneryAndDebris) {
    Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
    Layers::LoadFromDataDir();
    const int debris = Layers::NameToLayer("Debris");
    ASSERT_GE(debris, 0);
    // Must come after the load, because a physics world starts from the rules loaded by then.
    Engine engine;
    // True means the pair is ignored, so these layers never touch debris.
    for (const char* other : {"Balls", "Targets", "UI"})
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(debris, Layers::NameToLayer(other))) << other;
    for (const char* other : {"Default", "Debris"})
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(debris, Layers::NameToLayer(other))) << other;
    EXPECT_FALSE(
        Physics::GetIgnoreLayerCollision(Layers::NameToLayer("Balls"), Layers::NameToLayer("Targets")));
}

TEST(Layers, BrokenCollisionRulesNameTheFileAndTheLayer) {
    const fs::path dir = fs::temp_directory_path() / ("kickrange-layers-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Assets::SetDataDir(dir);
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"Debris": 10, "collisions": []})", "'collisions' must be an object"},
        {R"({"Debris": 10, "collisions": {"Dust": ["Default"]}})", "no layer named 'Dust'"},
        {R"({"Debris": 10, "collisions": {"Debris": ["Walls"]}})",
         "collisions of 'Debris': no layer named 'Walls'"},
        {R"({"Debris": 10, "collisions": {"Debris": "Default"}})", "must be a list of layer names"},
        {R"({"Debris": 10, "collisions": {"Debris": [0]}})", "must be a list of layer names"},
    };
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // load reads it.
        std::ofstream(dir / "layers.json") << c.json;
        try {
            Layers::LoadFromDataDir();
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const SceneError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find((dir / "layers.json").string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    fs::remove_all(dir);
}
