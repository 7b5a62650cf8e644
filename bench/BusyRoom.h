#pragma once
// The busy survival room the frame benches share: settings and account, a camera rig, the launcher
// (under `launcherParent` when given), the game manager in survival mode with unlimited balls and no
// time limit, the scoring system, one room of 12 spawners whose script never ends, and the aim panel.
// The caller adds what its bench needs between BeginBatch and EndBatch.
#include "Core/GameManager.h"
#include "Platform/Animator.h"
#include "Platform/Assets.h"
#include "Platform/Files.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"
#include "Targets/SpawnerGroup.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A fresh player-data folder for one bench, removed at the end.
struct BenchSaveDir {
    std::filesystem::path dir;
    explicit BenchSaveDir(const std::string& name, uint32_t seed)
        : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir);
        Files::SetPersistentDataPath(dir);
        UserData::ResetForTests();
        Log::SetPrinting(false);
        Random::Seed(seed);
    }
    ~BenchSaveDir() {
        UserData::ResetForTests();
        std::filesystem::remove_all(dir);
    }
};

struct BusyRoom {
    GameManager* gm = nullptr;
    ScoringSystem* scoring = nullptr;
    BallLauncher* launcher = nullptr;
    SpawnerRoom* room = nullptr;
    std::vector<TargetSpawner*> spawners;

    // Targets stay between `windowMin` and `windowMax` seconds, so spawning keeps working.
    BusyRoom(Scene& s, GameObject* launcherParent, float windowMin, float windowMax) {
        s.CreateObject("Settings")->AddComponent<SettingsManager>();
        s.CreateObject("Account")->AddComponent<AccountManager>();
        auto* camera = s.CreateObject("MainCamera")->AddComponent<Camera>();
        GameObject* spinner = s.CreateObject("CameraSpinner");
        GameObject* launcherObject =
            s.CreateObject("Launcher", launcherParent ? &launcherParent->transform() : nullptr);
        launcher = launcherObject->AddComponent<BallLauncher>();
        launcher->cameraPivot = s.CreateObject("Pivot", &launcherObject->transform());
        launcher->cameraMount = s.CreateObject("Mount", &launcher->cameraPivot->transform());
        GameObject* game = s.CreateObject("Game");
        gm = game->AddComponent<GameManager>();
        gm->Mode = GameMode::Survival;
        gm->ballTypes.resize(3);
        gm->MainCamera = camera;
        gm->CameraSpinner = spinner;
        gm->Launcher = launcher;
        gm->playerAnimator = s.CreateObject("Player")->AddComponent<Animator>();
        gm->ShootingSpot = launcherParent ? launcherParent : s.CreateObject("ShootingSpot");
        gm->StartingBalls = GameManager::Unlimited;
        gm->stageBonusTimeLimit = 1e9f; // never ends by time
        gm->targetWindowMinStart = windowMin;
        gm->targetWindowMaxStart = windowMax;
        gm->startDelay = 0.02f;
        scoring = s.CreateObject("Scoring", &game->transform())->AddComponent<ScoringSystem>();
        GameObject* roomObject = s.CreateObject("Room");
        room = roomObject->AddComponent<SpawnerRoom>();
        room->StageAsset = std::make_shared<TextAsset>(TextAsset{"bench", "Sequence start:\n\tWait 100000\n"});
        GameObject* group = s.CreateObject("A", &roomObject->transform());
        group->AddComponent<SpawnerGroup>();
        for (int i = 0; i < 12; ++i)
            spawners.push_back(s.CreateObject("S", &group->transform())->AddComponent<TargetSpawner>());
        gm->SurvivalData.push_back(room);
        s.CreateObject("Aim")->AddComponent<AimPanel>();
    }
};

// The value below which a fraction `p` of the sorted samples lie.
inline double Percentile(const std::vector<double>& sorted, double p) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
}
