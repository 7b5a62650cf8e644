/*
 * Builds a small campaign as JSON and stage files in a scratch folder, points the asset and save
 * paths there, and runs a real engine over the result. A test calls WriteCampaign first, sets
 * records and play tracking next, then calls LoadMap and steps time with Frames or Seconds. The
 * lookups work on the scene active at that moment, so they need a loaded map. Assets, the scene
 * list, stored data and play tracking are shared by the whole process, which is why SetUp and
 * TearDown both reset them.
 */
#pragma once
// The shipped progression map with a campaign of the test's own: the map scene file and its
// templates from data/, with the scene list replaced by small campaign scenes whose rooms carry
// short stage scripts. Every test gets a fresh data folder, save folder and play tracking.
#include "Core/GameManager.h"
#include "GameUI/Clapperboard.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/UI/Text.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionData.h"
#include "ProgressionScene/ProgressionManager.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/CameraDragger.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// The length of Bonus sets the number of stages. StarsDelta lowers the scene's star requirement:
// four plain stages hold 12 stars, so a delta of 2 makes it 10.
struct CampaignPlan {
    std::string Name;
    std::vector<bool> Bonus; // one per stage
    int StarsDelta = 0;
    std::vector<std::string> LeftWall, RightWall;
    std::string GameScene; // default: "game-" + Name

    CampaignPlan(std::string name, std::vector<bool> bonus, int delta = 0,
                 std::vector<std::string> left = {"map-wall-brick"},
                 std::vector<std::string> right = {"map-wall-brick"}, std::string game = "")
        : Name(std::move(name)), Bonus(std::move(bonus)), StarsDelta(delta), LeftWall(std::move(left)),
          RightWall(std::move(right)), GameScene(std::move(game)) {}
};

class MapTest : public ::testing::Test {
protected:
    // Whole frames add up without rounding: 2.5 s and then 0.5625 s are 40 and 9 frames, exactly
    // 3.0625 s.
    static constexpr float Frame = 1.0f / 16.0f; // exact in binary

    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("kickrange-map-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data" / "scenes");
        fs::create_directories(dir / "data" / "stages");
        fs::create_directories(dir / "save");
        const fs::path shipped = fs::path(KICKRANGE_SOURCE_DIR) / "data";
        // Copied, not linked like the sounds and models: WriteCampaign writes room templates into
        // this folder, and through a link they would land in the source tree.
        fs::copy(shipped / "templates", dir / "data" / "templates", fs::copy_options::recursive);
        fs::create_directory_symlink(shipped / "sounds", dir / "data" / "sounds");
        fs::create_directory_symlink(shipped / "models", dir / "data" / "models");
        originalDataDir = Assets::DataDir();
        Assets::SetDataDir(dir / "data");
        Assets::Clear();
        SceneList::Reload();
        Files::SetPersistentDataPath(dir / "save");
        UserData::ResetForTests();
        PlayTracking::Reset();
        ProgRoomGenerator::firstStart = true;
        // The prepared stage is static state and would otherwise carry over from an earlier test.
        GameManager::PrepareCampaign("", {}, {}, -1, -1, false, false);
        engine = std::make_unique<Engine>();
        engine->SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    }

    void TearDown() override {
        // The engine goes first, so whatever its objects still write while being destroyed is
        // wiped by the resets below.
        engine.reset();
        UserData::ResetForTests();
        PlayTracking::Reset();
        ProgRoomGenerator::firstStart = true;
        Assets::SetDataDir(originalDataDir);
        Assets::Clear();
        SceneList::Reload();
        // Removes the links to sounds and models, not the shipped folders behind them.
        fs::remove_all(dir);
    }

    // The map parses script bodies as well as headers, so a sequence is included.
    static std::string StageScript(const std::string& title, bool bonus) {
        return "Title " + title + "\n" + (bonus ? "Bonus level\n" : "") +
               "Regular balls 10\nTime limit 60s then grade\n0 stars: any\nSequence start:\n\tWait 1\n";
    }

    // Writes the campaign's rooms, the scene list and the map scene, as the map would ship them.
    void WriteCampaign(const std::vector<CampaignPlan>& campaign, const std::string& extraSceneJson = "",
                       bool skipBonusLevels = false) {
        Json sceneList = Json::array();
        sceneList.push_back({{"name", "map"}, {"file", "scenes/map.json"}, {"kind", "map"}});
        sceneList.push_back({{"name", "survival"}, {"file", "scenes/empty.json"}, {"kind", "survival"}});
        Json scenes = Json::array();
        for (const CampaignPlan& c : campaign) {
            const std::string game = c.GameScene.empty() ? "game-" + c.Name : c.GameScene;
            // A plan that names its own game scene gets no list entry, which lets a test refer to
            // a scene that does not exist.
            if (c.GameScene.empty())
                sceneList.push_back({{"name", game}, {"file", "scenes/empty.json"}, {"kind", "campaign"}});
            Json levels = Json::array();
            for (size_t j = 0; j < c.Bonus.size(); ++j) {
                const std::string room = "room-" + c.Name + "-" + std::to_string(j);
                const std::string stage = "stages/" + room + ".stage";
                // A script already there is kept, so a test can plant a broken one before calling
                // this. A second call with the same names also keeps the earlier bonus flags.
                if (!fs::exists(dir / "data" / stage))
                    std::ofstream(dir / "data" / stage) << StageScript(room, c.Bonus[j]);
                Json t = {{"name", room},
                          {"components", Json::array({{{"type", "SpawnerRoom"}, {"stageData", stage}}})}};
                std::ofstream(dir / "data" / "templates" / (room + ".json")) << t.dump(2);
                // The "@" refers to a template by name: "@room-A-0" is templates/room-A-0.json.
                levels.push_back("@" + room);
            }
            auto walls = [](const std::vector<std::string>& names) {
                Json list = Json::array();
                for (const std::string& n : names)
                    list.push_back({{"SegmentTemplate", "@" + n}});
                return list;
            };
            scenes.push_back({{"Name", c.Name},
                              {"GameScene", game},
                              {"StarsDelta", c.StarsDelta},
                              {"ProgressionRoom",
                               {{"LeftWall", walls(c.LeftWall)},
                                {"RightWall", walls(c.RightWall)},
                                {"GateTemplate", "@map-gate"},
                                {"GateLength", 8},
                                {"GroundTexture", "map-grass"}}},
                              {"Levels", levels}});
        }
        std::ofstream(dir / "data" / "scenes.json") << Json{{"scenes", sceneList}}.dump(2);
        std::ofstream(dir / "data" / "scenes" / "empty.json") << R"({"name": "empty", "objects": []})";
        // Read from the source tree each time, so extra objects from an earlier call do not pile
        // up.
        std::ifstream in(fs::path(KICKRANGE_SOURCE_DIR) / "data" / "scenes" / "map.json");
        Json map = Json::parse(in);
        for (Json& o : map["objects"])
            if (o.value("name", "") == "Progression")
                for (Json& c : o["components"]) {
                    if (c["type"] == "ProgressionData") c["scenes"] = scenes;
                    if (c["type"] == "ProgRoomGenerator") c["skipBonusLevels"] = skipBonusLevels;
                }
        if (!extraSceneJson.empty()) map["objects"].push_back(Json::parse(extraSceneJson));
        std::ofstream(dir / "data" / "scenes" / "map.json") << map.dump(2);
        SceneList::Reload();
    }

    // Keys are scene name and stage index, such as "A_0". Records already stored stay unless
    // overwritten, and a value of 0 still counts as a passed stage.
    void Records(const std::vector<std::pair<std::string, int>>& records) {
        for (auto& [key, value] : records)
            UserData::SetInt("progression.levels." + key, value);
        UserData::Save();
    }
    // Not the very first run of the game: the map shows itself.
    void Returning() { AccountManager::SetFirstRun(false); }

    void LoadMap() { engine->LoadSceneNow("map"); }
    void Frames(int n) { engine->RunFrames(n, Frame); }
    // Rounds to the nearest frame: 0.4 s is 6.4 frames, so 6 run, which is 0.375 s.
    void Seconds(float s) { Frames(static_cast<int>(s / Frame + 0.5f)); }

    ProgRoomGenerator& Map() { return *engine->ActiveScene().FindFirst<ProgRoomGenerator>(); }
    ProgressionData& Data() { return *ProgressionData::Instance(); }
    CameraDragger& Dragger() { return *engine->ActiveScene().FindFirst<CameraDragger>(); }
    ProgressionStageMarker* Marker(int id) { return Map().MarkerAt(id); }
    // Finds inactive objects too, so tests can check that one is hidden.
    GameObject* Find(const std::string& path) { return engine->ActiveScene().Find(path); }
    float MarkerZ(int id) { return Marker(id)->transform()->Position().z; }

    // A finger's tap on the object, through the map's camera and picking.
    void Tap(GameObject& target) {
        Camera* camera = Dragger().camera.Get();
        Vec3 lo, hi;
        target.GetComponent<Collider>()->GetBounds(lo, hi);
        // Aims at the middle of the collider's bounds. The tap is only scripted here; callers run
        // a frame afterwards for it to take effect.
        const Vec3 p = camera->WorldToScreenPoint((lo + hi) * 0.5f);
        // A point behind the camera has no meaningful screen position. A failure leaves only this
        // helper, and the calling test runs on.
        ASSERT_GT(p.z, 0) << target.Name() << " is behind the camera";
        engine->GetInput().ScriptTap(0, {p.x, p.y});
    }

    fs::path dir;
    fs::path originalDataDir;
    std::unique_ptr<Engine> engine;
};
