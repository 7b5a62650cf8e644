// One frame of a small built-in kit of a survival scene with real kicks (the shipped scene's version
// is BM_BusyKickFrame in ShippedSceneBench.cpp): 12 spawners with real targets that pop up,
// wobble and hide, a kick every cooldown through the pointer aimed at a shown target, balls flying
// with their path test, bouncing off the floor, breaking targets into pooled pieces that despawn.
// Reports the median and 99th-percentile time of a whole frame and the heap allocations per frame.
#include "AllocCounter.h"
#include "BusyRoom.h"

#include "Platform/Audio/AudioSource.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Physics.h"
#include "Platform/Render/LineRenderer.h"
#include "Shooting/BallProjectile.h"
#include "Targets/BallTarget.h"
#include "Targets/FracturePool.h"
#include "Targets/RBIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {
// The kit the scene copies from: a ball and a target, kept out of the running scene.
struct Kit {
    Scene store{nullptr, "kit"};
    GameObject* ball = nullptr;
    GameObject* target = nullptr;
    std::vector<Handle<GameObject>> fractured;
    Kit() {
        ball = store.CreateObject("Ball");
        ball->SetTag("BALL");
        auto* body = ball->AddComponent<Rigidbody>();
        body->Mass = 0.45f;
        body->Drag = 0.05f;
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->Radius = 0.11f;
        sphere->Bounciness = 0.5f;
        ball->AddComponent<AudioSource>()->PlayOnAwake = false;
        ball->AddComponent<BallProjectile>()->rigidBody = body;
        target = store.CreateObject("Target");
        target->AddComponent<BallTarget>();
        GameObject* board = store.CreateObject("Board", &target->transform());
        board->SetLayer(BallTarget::TargetLayer);
        board->SetTag("Target");
        board->transform().SetLocalPosition({0, 1.2f, 0});
        auto* box = board->AddComponent<BoxCollider>();
        box->Size = {1.6f, 1.6f, 0.2f};
        box->IsTrigger = true;
        for (int kind = 0; kind < 5; ++kind) {
            GameObject* f = store.CreateObject("Fractured");
            auto* index = f->AddComponent<RBIndex>();
            index->gridX = 2;
            index->gridZ = kind == 0 ? 2 : 1;
            index->wedges = kind == 0;
            fractured.emplace_back(f);
        }
    }
};

// The aim whose predicted path comes closest to `point` (on the launcher's own path).
Vec2 AimAt(BallLauncher& launcher, const Vec3& point) {
    const Vec2 saved = launcher.CurrentAim();
    const Vec3 from = launcher.ballSpawn->transform().Position();
    const Vec3 flat{point.x - from.x, 0, point.z - from.z};
    const float goal = glm::length(flat);
    const float yaw = glm::degrees(std::atan2(flat.x, flat.z));
    Vec2 best{yaw, launcher.pitchMin};
    float bestMiss = 1e9f;
    for (float pitch = launcher.pitchMin; pitch <= launcher.pitchMax; pitch += 0.25f) {
        launcher.SetAim({yaw, pitch});
        launcher.SetTrajectoryPoints(from, launcher.GetLaunchVector(), 1, launcher.BallDragCoefficient());
        const auto& pts = launcher.PreviewPoints();
        for (size_t i = 1; i < pts.size(); ++i) {
            const float a = glm::length(Vec3{pts[i - 1].x - from.x, 0, pts[i - 1].z - from.z});
            const float b = glm::length(Vec3{pts[i].x - from.x, 0, pts[i].z - from.z});
            if (a <= goal && b >= goal) {
                const float y = pts[i - 1].y + (pts[i].y - pts[i - 1].y) * (goal - a) / (b - a);
                if (std::fabs(y - point.y) < bestMiss) {
                    bestMiss = std::fabs(y - point.y);
                    best = {yaw, pitch};
                }
                break;
            }
        }
    }
    launcher.SetAim(saved);
    return best;
}
} // namespace

static void BM_KitKickFrame(benchmark::State& state) {
    BenchSaveDir save("kickrange-bench-kick", 5);
    {
        Kit kit;
        Engine engine;
        Scene& s = engine.ActiveScene();
        s.BeginBatch();
        GameObject* stand = s.CreateObject("ShootingSpot");
        BusyRoom busy(s, stand, 2, 4);
        GameManager* gm = busy.gm;
        ScoringSystem* scoring = busy.scoring;
        BallLauncher* launcher = busy.launcher;
        SpawnerRoom* room = busy.room;
        GameObject* spawn = s.CreateObject("BallSpawn", &stand->transform());
        spawn->transform().SetLocalPosition({0, 0.11f, 0});
        launcher->ballSpawn = spawn;
        launcher->ballTemplate = kit.ball;
        launcher->previewLine = s.CreateObject("Path")->AddComponent<LineRenderer>();
        GameObject* floor = s.CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 10});
        floor->AddComponent<BoxCollider>()->Size = {60, 1, 60};
        GameObject* poolObject = s.CreateObject("Pool");
        poolObject->transform().SetPosition({0, -50, 0});
        auto* pool = poolObject->AddComponent<FracturePool>();
        pool->count = 4;
        pool->templates = kit.fractured;
        GameObject* shootingSpot = s.CreateObject("Spot", room->transform());
        shootingSpot->transform().SetLocalPosition({0, 0, -5});
        room->ShootingSpot = shootingSpot;
        for (size_t i = 0; i < busy.spawners.size(); ++i) {
            TargetSpawner* sp = busy.spawners[i];
            sp->transform()->SetLocalPosition(
                {-6.0f + 4.0f * static_cast<float>(i % 4), 0, 6.0f + 5.0f * static_cast<float>(i / 4)});
            sp->targetTemplates = {kit.target};
        }
        s.EndBatch();
        engine.GetInput().SetScreenSize(1000, 1000);
        SettingsManager::Get(Pref::SensitivityX).SetFloatValue(100);
        SettingsManager::Get(Pref::SensitivityY).SetFloatValue(100);

        constexpr float frame = 1.0f / 60;
        InputSystem& in = engine.GetInput();
        // A kick is a press, a drag to the wanted aim and a release, one frame apart.
        int phase = 0;
        Vec2 dragTo{500, 600};
        auto kickStep = [&] {
            // The score goes back to zero between frames (outside the timed part), so the one stage
            // never reaches its score target: the bench measures endless play, not a stage clear.
            scoring->ResetScoreTo(0);
            switch (phase) {
            case 0: {
                if (!launcher->CurrentBall() || launcher->Cooldown() > 0 || launcher->ShootLock()) return;
                const std::vector<TargetSpawner*>& all = room->AllSpawners();
                TargetSpawner* pick = nullptr;
                for (size_t k = 0; k < all.size() && !pick; ++k) {
                    TargetSpawner* c = all[(k + static_cast<size_t>(Random::Range(0, 12))) % all.size()];
                    if (c->HasTarget() && !c->IsHiding()) pick = c;
                }
                if (!pick) return;
                const Vec2 aim = AimAt(*launcher, pick->transform()->Position() + Vec3{0, 1.2f, 0});
                dragTo = Vec2{500, 600} + (aim - launcher->CurrentAim()) * 10.0f;
                in.PointerPressed(0, {500, 600});
                phase = 1;
                return;
            }
            case 1:
                in.PointerMoved(0, dragTo);
                phase = 2;
                return;
            default:
                in.PointerReleased(0, dragTo);
                phase = 0;
            }
        };
        for (int i = 0; i < 1200; ++i) { // the stage starts, kicks and wrecks reach their steady mix
            kickStep();
            engine.Step(frame);
        }

        std::vector<double> times;
        times.reserve(1 << 20);
        long allocs = 0;
        long allocFrames = 0; // frames that allocated at all: spawns, kicks and breaks copy templates
        const int kicksBefore = launcher->Kicks();
        const int hitsBefore = gm->GetBallsHit(0, true);
        long flyingSum = 0;
        for (auto _ : state) {
            kickStep();
            const long a0 = AllocsNow();
            const auto t0 = std::chrono::steady_clock::now();
            engine.Step(frame);
            const auto t1 = std::chrono::steady_clock::now();
            const long made = AllocsNow() - a0;
            allocs += made;
            allocFrames += made > 0;
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            flyingSum += scoring->FlyingBalls();
        }
        std::sort(times.begin(), times.end());
        const double n = static_cast<double>(state.iterations());
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / n);
        state.counters["alloc_frames"] = static_cast<double>(allocFrames) / n;
        state.counters["p50_us"] = Percentile(times, 0.5);
        state.counters["p99_us"] = Percentile(times, 0.99);
        state.counters["kicks"] = launcher->Kicks() - kicksBefore;
        state.counters["hits"] = gm->GetBallsHit(0, true) - hitsBefore;
        state.counters["flying"] = static_cast<double>(flyingSum) / n;
    }
}
BENCHMARK(BM_KitKickFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);
