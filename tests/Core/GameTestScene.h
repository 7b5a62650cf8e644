/*
 * Resets state that outlives a single test, then assembles a playable scene on request and steps
 * it in fixed frames. SetUp prepares the storage, analytics and an empty engine; the test then
 * sets its options and hooks and calls Build, which does nothing with options changed later. Build
 * writes each script to a file in the test's own folder and wires the rooms to the manager for the
 * chosen mode. Afterwards tests drive the game through Frames and FramesUntil and read results
 * from the raw pointers, which are valid until TearDown.
 */
#pragma once
// A small headless game scene built in code: a manager with its scoring system, an aim panel, a
// launcher with its camera mount, the main camera, the player, and rooms with four spawners each and
// their own stage scripts (in the scene for survival, as templates in stage containers for the
// campaign). Every test gets a fresh data folder, store and SDK record.
#include "Analytics/AnalyticsBackend.h"
#include "Analytics/Vornlytics.h"
#include "Core/ContainerCollection.h"
#include "Core/GameManager.h"
#include "Core/StageContainer.h"
#include "Platform/Animator.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Random.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "ProgressionScene/PlayTracking.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerGroup.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Keeps every event the hub delivers.
class RecordingBackend : public AnalyticsBackend {
public:
    // A copy of a delivered event, so tests can inspect it after the call that sent it has
    // returned.
    struct Sent {
        VAEv Type;
        EventData Data;
    };
    // The list is borrowed and must outlive this backend. The fixture owns it and shuts the hub
    // down in TearDown, before its members are destroyed.
    explicit RecordingBackend(std::vector<Sent>* out) : out(out) {}
    bool Initialize(const std::string&, const std::string&, const std::string&, int) override { return true; }
    bool LogEvent(VAEv type, const EventData& data) override {
        out->push_back({type, data});
        return true;
    }
    void SetUserID(const std::string&) override {}
    void SetCustomUserProperty(const std::string&, const std::string&) override {}
    std::string Name() const override { return "Recording"; }
    // Always on, and SetEnabled is ignored, so recording goes on even if the code under test
    // switches analytics off.
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}

private:
    std::vector<Sent>* out;
};

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr float Frame = 0.125f; // exact in binary, so sums of frames are exact

    // Clears what an earlier test in the same process may have left behind, much of it static and
    // therefore untouched by destroying the engine. Any further static state that tests change
    // should be reset here as well.
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders,
        // and the test's name separates tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("kickrange-core-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Files::SetPersistentDataPath(dir);
        UserData::ResetForTests();
        GameAnalyticsSdk::Reset();
        GameAnalyticsSdk::Initialize();
        Haptics::Reset();
        // Drops backends from before, so that events go to this test's recorder alone.
        Vornlytics::Shutdown();
        Vornlytics::AddBackend(std::make_unique<RecordingBackend>(&sent));
        Random::Seed(7);
        // Launch parameters are static; preparing an empty campaign keeps a playlist from an
        // earlier test out of this one.
        GameManager::PrepareCampaign("", {}, {}, -1, -1, false, false);
        GameManager::LastGADukats = 0;
        PlayTracking::LastInGameplay = -1;
        PlayTracking::LeaveViaNext = false;
        // Saved before the redirection so that TearDown can put it back. The cache is cleared
        // after each switch, or assets loaded from the other folder could still be found.
        originalDataDir = Assets::DataDir();
        Assets::SetDataDir(dir);
        Assets::Clear();
        engine = std::make_unique<Engine>();
    }

    void TearDown() override {
        // The engine goes first, so that scene objects are destroyed while the room templates, the
        // analytics hub and the data folder still exist. The folder is removed last.
        engine.reset();
        templates.reset();
        Vornlytics::Shutdown();
        UserData::ResetForTests();
        Assets::SetDataDir(originalDataDir);
        Assets::Clear();
        std::filesystem::remove_all(dir);
    }

    static std::string Script(const std::string& body) { return body; }

    // A room with four spawners "A.0" .. "A.3" and a shooting spot, in `scene`.
    GameObject* MakeRoom(Scene& scene, int index, const std::string& script) {
        GameObject* room = scene.CreateObject("Room" + std::to_string(index));
        // Rooms stand 40 units apart along x: room 2 is at x = 80.
        room->transform().SetPosition({index * 40.0f, 0, 0});
        auto* r = room->AddComponent<SpawnerRoom>();
        // Scripts live in files, as in the game: room copies find them through stageData.
        const std::string relative = "stages/room" + std::to_string(index) + ".stage";
        std::filesystem::create_directories(dir / "stages");
        // The temporary stream closes at the end of this statement, so the script is completely
        // written before anything reads it.
        std::ofstream(dir / relative) << script;
        // Relative to the data folder, which SetUp pointed at this test's own directory.
        r->stageData = relative;
        GameObject* spot = scene.CreateObject("Spot", &room->transform());
        spot->transform().SetLocalPosition({0, 0, -5});
        r->ShootingSpot = spot;
        GameObject* group = scene.CreateObject("A", &room->transform());
        group->AddComponent<SpawnerGroup>();
        // Stage scripts address these by group and index, so the first is "A.0" although its
        // object is called S0. Change spawnersPerRoom before Build to get another number.
        for (int i = 0; i < spawnersPerRoom; ++i)
            scene.CreateObject("S" + std::to_string(i), &group->transform())->AddComponent<TargetSpawner>();
        GameObject* marker = scene.CreateObject("Overlook", &room->transform());
        marker->transform().SetLocalPosition({0, 8, 0});
        GameObject* door = scene.CreateObject("Door", &room->transform());
        auto* slider = door->AddComponent<PositionSlider>();
        slider->States = {{"Closed", {0, 0, 0}, Rotations::Identity()},
                          {"Open", {0, 3, 0}, Rotations::Identity()}};
        slider->DefaultState = "Closed";
        return room;
    }

    // Builds the scene; `scripts` gives the rooms (one each). Hooks run at the end of the build.
    void Build(GameMode mode, const std::vector<std::string>& scripts) {
        // Call once per test, after setting the options and hooks.
        Scene& s = engine->ActiveScene();
        // The batch stays open until the end of the build, so both hooks and the aim panel are
        // part of it.
        s.BeginBatch();
        s.CreateObject("Settings")->AddComponent<SettingsManager>();
        s.CreateObject("Account")->AddComponent<AccountManager>();
        camera = s.CreateObject("MainCamera")->AddComponent<Camera>();
        camera->gameObject()->transform().SetPosition({0, 1.5f, -7});
        spinner = s.CreateObject("CameraSpinner");
        GameObject* launcherObject = s.CreateObject("Launcher");
        launcher = launcherObject->AddComponent<BallLauncher>();
        GameObject* pivot = s.CreateObject("Pivot", &launcherObject->transform());
        GameObject* mount = s.CreateObject("Mount", &pivot->transform());
        mount->transform().SetLocalPosition({0, 1.5f, -2});
        launcher->cameraPivot = pivot;
        launcher->cameraMount = mount;
        animator = s.CreateObject("Player")->AddComponent<Animator>();
        stand = s.CreateObject("ShootingSpot");
        GameObject* gameObject = s.CreateObject("Game");
        // The camera, launcher, animator and stand exist at this point, but gm and scoring don't
        // yet.
        if (beforeManager) beforeManager(s);
        gm = gameObject->AddComponent<GameManager>();
        gm->Mode = mode;
        gm->ballTypes.resize(3);
        for (int t = 0; t < 3; ++t) {
            // Each id equals its index: 0 is the regular ball, 1 the bomb and 2 the electro ball.
            // Tests rely on these numbers.
            gm->ballTypes[static_cast<size_t>(t)].ID = t;
            gm->ballTypes[static_cast<size_t>(t)].Name = t == 0 ? "Ball" : t == 1 ? "Bomb" : "Electro";
        }
        gm->ballTypes[1].Price = 50;
        gm->MainCamera = camera;
        gm->CameraSpinner = spinner;
        gm->Launcher = launcher;
        gm->playerAnimator = animator;
        gm->ShootingSpot = stand;
        scoring = s.CreateObject("Scoring", &gameObject->transform())->AddComponent<ScoringSystem>();
        // Survival plays the rooms directly in the active scene, so the manager gets pointers to
        // their components.
        if (mode == GameMode::Survival) {
            for (size_t i = 0; i < scripts.size(); ++i)
                gm->SurvivalData.push_back(
                    MakeRoom(s, static_cast<int>(i), scripts[i])->GetComponent<SpawnerRoom>());
        } else {
            // Campaign rooms live in a separate scene that belongs to no engine and serve as
            // templates. The active scene holds one container per script instead.
            templates = std::make_unique<Scene>(nullptr, "templates");
            GameObject* collection = s.CreateObject("Stages");
            auto* containers = collection->AddComponent<ContainerCollection>();
            for (size_t i = 0; i < scripts.size(); ++i) {
                GameObject* slot = s.CreateObject("Slot" + std::to_string(i), &collection->transform());
                slot->transform().SetPosition({static_cast<float>(i) * 40, 0, 0});
                auto* container = slot->AddComponent<StageContainer>();
                container->roomOrigin = s.CreateObject("Origin", &slot->transform());
                // Gives the origin a child from the start, so the slot isn't empty before a room
                // is put there.
                s.CreateObject("Placeholder", &container->roomOrigin->transform());
                auto* gate = s.CreateObject("Gate", &slot->transform())->AddComponent<PositionSlider>();
                gate->States = {{"Closed", {0, 0, 0}, Rotations::Identity()},
                                {"Open", {0, 4, 0}, Rotations::Identity()}};
                container->gates.push_back(gate);
                containers->containers.push_back(container);
                // Added in the same order as the containers, so room i and container i come from
                // script i.
                playlist.push_back(MakeRoom(*templates, static_cast<int>(i), scripts[i]));
            }
            // Launches the way a menu would, through the static parameters, when a test needs a
            // start index, levels or the shop. Otherwise the playlist is set directly on the
            // manager. Survival uses none of these options.
            if (useLaunchParameters)
                GameManager::PrepareCampaign("Meadow", playlist, levels, launchStart, 10, launchFirstTime,
                                             shopAtEnd);
            else
                gm->CampaignPlaylist = playlist;
        }
        // The manager, scoring and rooms are in place here, so this hook can attach objects to the
        // launcher or change the manager's fields. The aim panel is still to come.
        if (afterManager) afterManager(s);
        s.CreateObject("Aim")->AddComponent<AimPanel>();
        s.EndBatch();
    }

    void Frames(int n) { engine->RunFrames(n, Frame); }
    // Runs frames until `done` holds; the number of frames, or -1 after `limit`.
    template <class F> int FramesUntil(F done, int limit = 2000) {
        // Runs at least one frame before asking, so a condition that already holds gives 1, and
        // any success is greater than 0. The default limit of 2000 frames is 250 seconds.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (done()) return i;
        }
        return -1;
    }
    TargetSpawner* Spawner(int i) const {
        // Throws for an index outside the room instead of reading past the end.
        return gm->CurrentRoom()->AllSpawners().at(static_cast<size_t>(i));
    }
    // Scores `points` at once (a stage must be running).
    void Score(int points) { scoring->AddScore(points, 0, 1, {0, 0, 0}, 0, 0); }
    int CountSent(VAEv type) const {
        int n = 0;
        for (auto& e : sent)
            n += e.Type == type;
        return n;
    }

    std::filesystem::path dir;
    std::filesystem::path originalDataDir;
    std::unique_ptr<Engine> engine;
    // Keeps the campaign's template rooms alive for as long as the playlist refers to them.
    std::unique_ptr<Scene> templates;
    std::vector<Handle<GameObject>> playlist;
    std::vector<RecordingBackend::Sent> sent;
    // This and the options below are read by Build, so they have to be set before it.
    int spawnersPerRoom = 4;
    bool useLaunchParameters = false;
    int launchStart = 0;
    bool launchFirstTime = true;
    bool shopAtEnd = false;
    std::vector<LevelData> levels;
    std::function<void(Scene&)> beforeManager, afterManager;

    // Set by Build and owned by the scene; null until then.
    GameManager* gm = nullptr;
    ScoringSystem* scoring = nullptr;
    BallLauncher* launcher = nullptr;
    Camera* camera = nullptr;
    Animator* animator = nullptr;
    GameObject* spinner = nullptr;
    GameObject* stand = nullptr;
};

// Scripts used by several tests.
namespace Scripts {
// A survival room: the manager spawns; the script only needs a main sequence.
inline const std::string Survival = "Sequence start:\n\tWait 1000\n";
// A campaign stage won by hitting "A.0" and "A.1"; three stars for at most two balls.
inline const std::string TwoTargets =
    "Title Two\nRegular balls 10\n0 stars: any\n3 stars: B2\nSequence start:\n"
    "\tHit all:\n\t\t+A.0\n\t\t+A.1\n\t\t---\n";
} // namespace Scripts
