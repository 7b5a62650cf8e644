// Frames of the shipped survival scene, headless, with its real rooms, targets, balls and debris.
// - BM_BusyKickFrame: the automatic player kicks through the pointer as a player does (spawns, kicks,
//   flights, breaks into pooled pieces, stage clears and room changes, shop visits and purchases),
//   debris on as in the window, after 100 s of warm-up play.
//   Median and 99th percentile of a frame, and heap allocations per frame on the frame's thread
//   (the player's own thinking between frames is left out of both). `kick_allocs` counts only the frames of play
//   (a stage running before and after the frame, nobody in the shop); the rest, stage ends and
//   starts and shop visits with their saves, reports and log lines, is in `allocs`.
// - BM_BusySurvivalFrame: the same scene with nobody kicking and every spawner of the room showing a
//   real target that pops up, wobbles and hides (the count is of target objects in the scene).
// - BM_SurvivalScaling/N: N extra targets, N loose pieces and N flying balls in the first room; the
//   cost per added item should stay flat from 10 to 200.
// - BM_HundredBallsFrame: 100 live balls bouncing about the first room (against its floor, walls and
//   targets, and each other) while the stage runs; median and 99th percentile of a frame.
#include "AllocCounter.h"
#include "AutoPlayer.h"
#include "BusyRoom.h"

#include "Core/GameManager.h"
#include "Platform/Assets.h"
#include "Platform/Cosmetics.h"
#include "Platform/Engine.h"
#include "Platform/Layers.h"
#include "Platform/Physics.h"
#include "Platform/SaveWriter.h"
#include "Platform/SceneList.h"
#include "Shooting/BallProjectile.h"
#include "Targets/BallTarget.h"
#include "Targets/RBIndex.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace {
constexpr float Frame = 1.0f / 60;

// Saves go to the background writer, as they do in the game (switching it off waits for them).
struct BackgroundSaves {
    BackgroundSaves() { SaveWriter::SetBackground(true); }
    ~BackgroundSaves() { SaveWriter::SetBackground(false); }
};

struct ShippedSurvival {
    BenchSaveDir save;
    BackgroundSaves saves;
    std::unique_ptr<Engine> engine;
    GameManager* game = nullptr;
    explicit ShippedSurvival(const char* name) : save(name, 11) {
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        Assets::Clear();
        Layers::LoadFromDataDir();
        SceneList::Reload();
        Cosmetics::SetDebrisEnabled(true);
        engine = std::make_unique<Engine>();
        engine->SetSceneLoader([](Scene& s, const std::string& scene) { SceneList::Load(s, scene); });
        engine->LoadSceneNow("survival");
        game = GameManager::Existing();
    }
};

struct FrameStats {
    std::vector<double> times;
    long allocs = 0;
    long playFrames = 0, playAllocs = 0; // frames of play only (see BM_BusyKickFrame)
    FrameStats() { times.reserve(1 << 16); }
    [[gnu::noinline]] void Step(Engine& engine, const GameManager* game = nullptr) {
        // one frame, a clear boundary for profilers
        const bool playingBefore = game && game->StageActive() && !game->ShoppingMode();
        const int stageBefore = game ? game->SurvivalStage() : 0;
        // The frame's own: a save it hands over is made into text on the writer's thread beside it.
        const long a0 = AllocsNowOnThisThread();
        const auto t0 = std::chrono::steady_clock::now();
        engine.Step(Frame);
        const auto t1 = std::chrono::steady_clock::now();
        const long made = AllocsNowOnThisThread() - a0;
        allocs += made;
        if (playingBefore && game->StageActive() && !game->ShoppingMode() &&
            game->SurvivalStage() == stageBefore) {
            ++playFrames;
            playAllocs += made;
        }
        if (times.size() < times.capacity())
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    void Report(benchmark::State& state) {
        std::sort(times.begin(), times.end());
        state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
        state.counters["p50_us"] = Percentile(times, 0.5);
        state.counters["p99_us"] = Percentile(times, 0.99);
    }
};

void BM_BusyKickFrame(benchmark::State& state) {
    ShippedSurvival run("kickrange-bench-shipped-kick");
    if (!run.game) {
        state.SkipWithError("the survival scene has no GameManager");
        return;
    }
    AutoPlayer player(*run.engine, *run.game, 0, 11);
    // The first 100 s of play: the first stages and room changes, the first Dukat save of the new
    // account, the first shop visits. Pools, caches and buffers reach their size. The counts say
    // what that took: `start_allocs` in the first second (the pools build their copies), and
    // `warmup_allocs` in the rest.
    constexpr int StartFrames = 60, WarmupFrames = 6000;
    long counted = AllocsNow();
    for (int i = 0; i < WarmupFrames; ++i) {
        if (i == StartFrames) {
            state.counters["start_allocs"] = static_cast<double>(AllocsNow() - counted);
            counted = AllocsNow();
        }
        run.engine->Step(Frame);
        player.Tick(Frame);
    }
    state.counters["warmup_allocs"] = static_cast<double>(AllocsNow() - counted);
    const int kicksBefore = player.Kicks();
    FrameStats stats;
    for (auto _ : state) {
        stats.Step(*run.engine, run.game);
        player.Tick(Frame);
    }
    stats.Report(state);
    state.counters["kick_allocs"] =
        stats.playFrames > 0 ? static_cast<double>(stats.playAllocs) / static_cast<double>(stats.playFrames)
                             : 0;
    state.counters["play_frames"] = static_cast<double>(stats.playFrames);
    state.counters["kicks"] = player.Kicks() - kicksBefore;
    state.counters["stage"] = run.game->SurvivalStage();
}
BENCHMARK(BM_BusyKickFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_BusySurvivalFrame(benchmark::State& state) {
    ShippedSurvival run("kickrange-bench-shipped-idle");
    run.engine->RunFrames(600, Frame);
    SpawnerRoom* room = run.game ? run.game->CurrentRoom() : nullptr;
    if (!room) {
        state.SkipWithError("the survival scene has no current room");
        return;
    }
    Scene& scene = run.engine->ActiveScene();
    std::vector<BallTarget*> live;
    live.reserve(64);
    FrameStats stats;
    long shown = 0;
    int frame = 0;
    for (auto _ : state) {
        // Between frames (outside the timing): every empty spawner of the room shows a target again
        // that hides by itself after a while, so the room is full of real targets popping up,
        // wobbling and hiding; the count is of the target objects in the scene.
        state.PauseTiming();
        ++frame;
        for (TargetSpawner* spawner : room->AllSpawners())
            if (!spawner->HasTarget())
                spawner->SpawnTarget(run.game, 0, 2.0f + static_cast<float>(frame % 7) * 0.25f, false, false,
                                     0, std::nullopt);
        live.clear();
        scene.FindAll(live);
        shown += static_cast<long>(live.size());
        state.ResumeTiming();
        stats.Step(*run.engine);
    }
    stats.Report(state);
    state.counters["targets"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusySurvivalFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_SurvivalScaling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ShippedSurvival run("kickrange-bench-shipped-scaling");
    Scene& scene = run.engine->ActiveScene();
    run.engine->RunFrames(120, Frame); // the first stage has started
    SpawnerRoom* room = run.game ? run.game->CurrentRoom() : nullptr;
    GameObject* target = Assets::Template("target");
    GameObject* ball = Assets::Template("ball");
    GameObject* fractured = Assets::Template("fractured-target-strong");
    if (!room || !target || !ball || !fractured) {
        state.SkipWithError("the survival scene or its templates are missing");
        return;
    }
    const Vec3 origin = room->ShootingSpot ? room->ShootingSpot->transform().Position() : Vec3{0, 0, 0};
    const Quat facing = room->ShootingSpot ? room->ShootingSpot->transform().Rotation() : Quat{1, 0, 0, 0};
    // Three blocks side by side, so balls, pieces and targets do not meet: the bench measures the
    // cost of each item, not of more and more of them running into each other.
    auto inFront = [&](int block, int i, float y) {
        return origin +
               facing * Vec3{-9.0f + 6.0f * static_cast<float>(block) + 1.2f * static_cast<float>(i % 5), y,
                             8.0f + 1.2f * static_cast<float>(i / 5)};
    };
    run.game->BallTTL = 1e9f; // the balls fly for the whole bench
    std::vector<Rigidbody*> thrown;
    for (int i = 0; i < n; ++i) {
        scene.Instantiate(*target, inFront(0, i, 0), facing);
        GameObject* b = scene.Instantiate(*ball, inFront(1, i, 1.5f), facing);
        if (auto* projectile = b->GetComponent<BallProjectile>()) projectile->Launch({0, 5, 0}, run.game);
        if (auto* body = b->GetComponent<Rigidbody>()) thrown.push_back(body);
    }
    for (int made = 0; made < n;) {
        GameObject* set = scene.Instantiate(*fractured, inFront(2, made, 2.5f), facing);
        for (auto& handle : set->GetComponent<RBIndex>()->bodies)
            if (Rigidbody* body = handle.Get(); body && made < n) {
                body->transform()->SetParent(nullptr, true);
                body->transform()->SetPosition(inFront(2, made, 2.5f));
                body->SetKinematic(false);
                thrown.push_back(body);
                ++made;
            }
    }
    run.engine->RunFrames(60, Frame);
    FrameStats stats;
    int frame = 0;
    for (auto _ : state) {
        // Every two seconds everything is thrown up again (outside the timing), so nothing rests.
        if (++frame % 120 == 0) {
            state.PauseTiming();
            for (Rigidbody* body : thrown)
                if (body->IsAlive()) body->AddForce({0, 5, 0}, ForceMode::VelocityChange);
            state.ResumeTiming();
        }
        stats.Step(*run.engine);
    }
    stats.Report(state);
    state.counters["items"] = 3 * n;
}
BENCHMARK(BM_SurvivalScaling)
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

void BM_HundredBallsFrame(benchmark::State& state) {
    ShippedSurvival run("kickrange-bench-shipped-balls");
    Scene& scene = run.engine->ActiveScene();
    run.engine->RunFrames(120, Frame); // the first stage has started
    SpawnerRoom* room = run.game ? run.game->CurrentRoom() : nullptr;
    GameObject* ball = Assets::Template("ball");
    if (!room || !ball) {
        state.SkipWithError("the survival scene or its ball template is missing");
        return;
    }
    const Vec3 origin = room->ShootingSpot ? room->ShootingSpot->transform().Position() : Vec3{0, 0, 0};
    const Quat facing = room->ShootingSpot ? room->ShootingSpot->transform().Rotation() : Quat{1, 0, 0, 0};
    run.game->BallTTL = 1e9f; // the balls live for the whole bench
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 100; ++i) {
        // A loose grid in front of the player, each ball kicked off into the room its own way.
        const Vec3 at =
            origin + facing * Vec3{-4.5f + static_cast<float>(i % 10), 1.0f + static_cast<float>(i / 50),
                                   4.0f + static_cast<float>(i / 10 % 5)};
        GameObject* b = scene.Instantiate(*ball, at, facing);
        const Vec3 kick = facing * Vec3{static_cast<float>(i % 7) - 3.0f, 3.0f + static_cast<float>(i % 3),
                                        6.0f + static_cast<float>(i % 5)};
        if (auto* projectile = b->GetComponent<BallProjectile>()) projectile->Launch(kick, run.game);
        if (auto* body = b->GetComponent<Rigidbody>()) balls.push_back(body);
    }
    run.engine->RunFrames(30, Frame);
    FrameStats stats;
    int frame = 0, alive = 0;
    for (auto _ : state) {
        // Every two seconds the resting ones are kicked up again (outside the timing), so they keep
        // flying and bouncing.
        if (++frame % 120 == 0) {
            state.PauseTiming();
            alive = 0;
            for (Rigidbody* body : balls)
                if (body->IsAlive()) {
                    ++alive;
                    body->AddForce({0, 6, 0}, ForceMode::VelocityChange);
                }
            state.ResumeTiming();
        }
        stats.Step(*run.engine);
    }
    stats.Report(state);
    state.counters["balls"] = alive;
}
BENCHMARK(BM_HundredBallsFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
} // namespace
