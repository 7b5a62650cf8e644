// One frame of a busy survival scene: 10 targets shown in a room of 12 spawners, 5 balls in flight,
// automatic spawning replacing targets as they time out. Reports the median and 99th-percentile
// frame time of the game's per-frame work and the heap allocations per steady frame.
#include "AllocCounter.h"

#include "Core/GameManager.h"
#include "Platform/Animator.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"
#include "Targets/SpawnerGroup.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

static void BM_BusySurvivalFrame(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kickrange-bench-core-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Files::SetPersistentDataPath(dir);
    UserData::ResetForTests();
    Log::SetPrinting(false);
    Random::Seed(3);
    {
        Engine engine;
        Scene& s = engine.ActiveScene();
        s.BeginBatch();
        s.CreateObject("Settings")->AddComponent<SettingsManager>();
        s.CreateObject("Account")->AddComponent<AccountManager>();
        auto* camera = s.CreateObject("MainCamera")->AddComponent<Camera>();
        GameObject* spinner = s.CreateObject("CameraSpinner");
        GameObject* launcherObject = s.CreateObject("Launcher");
        auto* launcher = launcherObject->AddComponent<BallLauncher>();
        launcher->cameraPivot = s.CreateObject("Pivot", &launcherObject->transform());
        launcher->cameraMount = s.CreateObject("Mount", &launcher->cameraPivot->transform());
        GameObject* game = s.CreateObject("Game");
        auto* gm = game->AddComponent<GameManager>();
        gm->Mode = GameMode::Survival;
        gm->ballTypes.resize(3);
        gm->MainCamera = camera;
        gm->CameraSpinner = spinner;
        gm->Launcher = launcher;
        gm->playerAnimator = s.CreateObject("Player")->AddComponent<Animator>();
        gm->ShootingSpot = s.CreateObject("ShootingSpot");
        gm->StartingBalls = GameManager::Unlimited;
        gm->stageBonusTimeLimit = 1e9f; // never ends by time
        gm->targetWindowMinStart = 1;   // targets come and go, so spawning keeps working
        gm->targetWindowMaxStart = 2;
        gm->startDelay = 0.02f;
        auto* scoring = s.CreateObject("Scoring", &game->transform())->AddComponent<ScoringSystem>();
        GameObject* roomObject = s.CreateObject("Room");
        auto* room = roomObject->AddComponent<SpawnerRoom>();
        room->StageAsset =
            std::make_shared<TextAsset>(TextAsset{"bench", "Sequence start:\n\tWait 100000\n"});
        GameObject* group = s.CreateObject("A", &roomObject->transform());
        group->AddComponent<SpawnerGroup>();
        for (int i = 0; i < 12; ++i)
            s.CreateObject("S", &group->transform())->AddComponent<TargetSpawner>();
        gm->SurvivalData.push_back(room);
        s.CreateObject("Aim")->AddComponent<AimPanel>();
        s.EndBatch();

        constexpr float frame = 1.0f / 60;
        engine.RunFrames(120, frame); // the stage starts after one second
        for (int i = 0; i < 5; ++i)
            scoring->NotifyBallLaunch();
        engine.RunFrames(600, frame); // spawning settles at its limit, buffers reach their size

        std::vector<double> times;
        times.reserve(1 << 20);
        long shownSum = 0;
        const long before = AllocsNow();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.Step(frame);
            const auto t1 = std::chrono::steady_clock::now();
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            shownSum += gm->ActiveTargets();
        }
        const long allocs = AllocsNow() - before;
        std::sort(times.begin(), times.end());
        auto pct = [&](double p) {
            return times.empty() ? 0.0 : times[static_cast<size_t>(p * (times.size() - 1))];
        };
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
        state.counters["p50_us"] = pct(0.5);
        state.counters["p99_us"] = pct(0.99);
        state.counters["targets"] = static_cast<double>(shownSum) / state.iterations();
        state.counters["flying"] = scoring->FlyingBalls();
        state.counters["spawned"] = gm->GlobalTargetsSpawned();
    }
    UserData::ResetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BusySurvivalFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);
