// Physics costs: buffered ray casts among 200 colliders (allocations counted, target 0), sphere
// overlaps, one simulation step with 100 bodies, awake and at rest, the step's cost per object as a
// room fills up, and parking pooled objects out of the world and bringing them back (target 0
// allocations).
#include "AllocCounter.h"

#include "Platform/Engine.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr float Step = 0.02f;
constexpr int TargetMask = 1 << 9;

// 200 boxes and spheres over a 60 x 60 room, a fifth of them targets on layer 9, and a floor.
void ScatterColliders(Scene& scene, int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-30, 30), height(0.5f, 4), size(0.3f, 2);
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->Size = {60, 1, 60};
    for (int i = 0; i < count - 1; ++i) {
        GameObject* o = scene.CreateObject("Thing" + std::to_string(i));
        o->transform().SetPosition({across(rng), height(rng), across(rng)});
        if (i % 5 == 0) o->SetLayer(9);
        if (i % 2)
            o->AddComponent<BoxCollider>()->Size = {size(rng), size(rng), size(rng)};
        else
            o->AddComponent<SphereCollider>()->Radius = size(rng) * 0.5f;
    }
}

struct Ray {
    Vec3 Origin, Direction;
};

std::vector<Ray> RaysAcrossTheRoom(int n, float length) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-28, 28), height(0.5f, 4), turn(0, 2 * Mathf::PI);
    std::vector<Ray> rays;
    for (int i = 0; i < n; ++i) {
        float a = turn(rng);
        Vec3 dir{std::cos(a), -0.05f, std::sin(a)};
        Vec3 origin{across(rng), height(rng), across(rng)};
        // Long rays start at the room's edge and cross it; short ones are a ball's step.
        if (length > 10) origin = Vec3{0, origin.y, 0} - glm::normalize(dir) * 30.0f;
        rays.push_back({origin, dir});
    }
    return rays;
}

// Arguments: ray length (80 crosses the room, 0.5 is a flying ball's step), layer mask.
void BM_RaycastNonAlloc(benchmark::State& state) {
    Engine engine;
    ScatterColliders(engine.ActiveScene(), 200);
    engine.RunFrames(1, Step);
    const float length = static_cast<float>(state.range(0)) / 10.0f;
    const int mask = static_cast<int>(state.range(1));
    const auto rays = RaysAcrossTheRoom(64, length);
    RaycastHit hits[8];
    for (const Ray& r : rays)
        Physics::RaycastNonAlloc(r.Origin, r.Direction, hits, length, mask);

    size_t i = 0;
    long found = 0;
    const long before = AllocsNow();
    for (auto _ : state) {
        const Ray& r = rays[i++ & 63];
        int n = Physics::RaycastNonAlloc(r.Origin, r.Direction, hits, length, mask);
        benchmark::DoNotOptimize(n);
        found += n;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(AllocsNow() - before) / iterations;
    state.counters["hits"] = static_cast<double>(found) / iterations;
}
BENCHMARK(BM_RaycastNonAlloc)->Args({800, AllLayers})->Args({800, TargetMask})->Args({5, TargetMask});

void BM_OverlapSphereNonAlloc(benchmark::State& state) {
    Engine engine;
    ScatterColliders(engine.ActiveScene(), 200);
    engine.RunFrames(1, Step);
    const auto rays = RaysAcrossTheRoom(64, 1);
    Collider* found[32];
    const long before = AllocsNow();
    size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        int n = Physics::OverlapSphereNonAlloc(rays[i++ & 63].Origin, 7, found, TargetMask);
        benchmark::DoNotOptimize(n);
        total += n;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(AllocsNow() - before) / iterations;
    state.counters["found"] = static_cast<double>(total) / iterations;
}
BENCHMARK(BM_OverlapSphereNonAlloc);

// 100 bodies, half balls and half boxes. Awake: they fly about a closed room without gravity,
// losing no speed, so every step has them all moving and colliding. At rest: dropped on a floor and
// left to fall asleep.
void BuildBodies(Scene& scene, bool awake) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> inside(-8, 8), speed(-5, 5);
    auto wall = [&](const Vec3& at, const Vec3& size) {
        GameObject* o = scene.CreateObject("Wall");
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->Size = size;
        box->Bounciness = awake ? 1.0f : 0.0f;
        box->Friction = awake ? 0.0f : 0.6f;
    };
    wall({0, -10.5f, 0}, {22, 1, 22});
    if (awake) {
        wall({0, 10.5f, 0}, {22, 1, 22});
        wall({-10.5f, 0, 0}, {1, 22, 22});
        wall({10.5f, 0, 0}, {1, 22, 22});
        wall({0, 0, -10.5f}, {22, 22, 1});
        wall({0, 0, 10.5f}, {22, 22, 1});
    }
    for (int i = 0; i < 100; ++i) {
        GameObject* o = scene.CreateObject("Body" + std::to_string(i));
        if (awake)
            o->transform().SetPosition({inside(rng), inside(rng), inside(rng)});
        else // a loose 10 x 10 grid, so they land side by side
            o->transform().SetPosition({(i % 10) * 1.8f - 8, -9.0f + (i % 3) * 0.1f, (i / 10) * 1.8f - 8});
        Collider* c;
        if (i % 2)
            c = o->AddComponent<SphereCollider>();
        else
            c = o->AddComponent<BoxCollider>();
        c->Bounciness = awake ? 1.0f : 0.0f;
        c->Friction = awake ? 0.0f : 0.6f;
        auto* rb = o->AddComponent<Rigidbody>();
        if (awake) {
            rb->UseGravity = false;
            rb->AngularDrag = 0;
            rb->SetVelocity({speed(rng), speed(rng), speed(rng)});
        }
    }
}

void BM_PhysicsStep100Bodies(benchmark::State& state) {
    const bool awake = state.range(0) != 0;
    Engine engine;
    BuildBodies(engine.ActiveScene(), awake);
    engine.RunFrames(awake ? 50 : 250, Step); // settle pairs and pools (and sleep, at rest)
    PhysicsWorld& world = engine.Physics();
    const long before = AllocsNow();
    for (auto _ : state)
        world.Step(Step);
    state.counters["allocs"] =
        static_cast<double>(AllocsNow() - before) / static_cast<double>(state.iterations());
    state.counters["bodies"] = world.BodyCount();
}
BENCHMARK(BM_PhysicsStep100Bodies)->ArgName("awake")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A room that grows with the count, so each object meets as much as in a small one: n balls flying
// about without gravity, n resting boxes, and n boxes on kinematic bodies that game code moves every
// step, as rigs move targets.
struct ScalingRoom {
    std::vector<GameObject*> movers;
    std::vector<Vec3> homes;
};

ScalingRoom BuildScalingRoom(Scene& scene, int n) {
    ScalingRoom room;
    std::mt19937 rng(5);
    const float half = 2.0f * std::sqrt(static_cast<float>(n)) + 2; // 16 square units per object
    std::uniform_real_distribution<float> across(-half + 1, half - 1), up(0.5f, 4.5f), speed(-4, 4);
    auto wall = [&](const Vec3& at, const Vec3& size) {
        GameObject* o = scene.CreateObject("Wall");
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->Size = size;
        box->Bounciness = 1;
        box->Friction = 0;
    };
    const float side = 2 * half + 1;
    wall({0, -0.5f, 0}, {side, 1, side});
    wall({0, 5.5f, 0}, {side, 1, side});
    wall({-half, 2.5f, 0}, {1, 6, side});
    wall({half, 2.5f, 0}, {1, 6, side});
    wall({0, 2.5f, -half}, {side, 6, 1});
    wall({0, 2.5f, half}, {side, 6, 1});
    for (int i = 0; i < n; ++i) {
        GameObject* post = scene.CreateObject("Post" + std::to_string(i));
        post->transform().SetPosition({across(rng), 0.5f, across(rng)});
        post->AddComponent<BoxCollider>();

        GameObject* mover = scene.CreateObject("Mover" + std::to_string(i));
        room.homes.push_back({across(rng), up(rng), across(rng)});
        mover->transform().SetPosition(room.homes.back());
        mover->AddComponent<BoxCollider>()->Size = {0.6f, 0.6f, 0.6f};
        mover->AddComponent<Rigidbody>()->SetKinematic(true);
        room.movers.push_back(mover);

        GameObject* ball = scene.CreateObject("Ball" + std::to_string(i));
        ball->transform().SetPosition({across(rng), up(rng), across(rng)});
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->Radius = 0.25f;
        sphere->Bounciness = 1;
        sphere->Friction = 0;
        auto* rb = ball->AddComponent<Rigidbody>();
        rb->UseGravity = false;
        rb->AngularDrag = 0;
        rb->SetVelocity({speed(rng), speed(rng), speed(rng)});
    }
    return room;
}

// Argument: n of each kind (3n objects). The time per object should stay flat as n grows.
void BM_PhysicsStepScaling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    ScalingRoom room = BuildScalingRoom(engine.ActiveScene(), n);
    PhysicsWorld& world = engine.Physics();
    int step = 0;
    auto moveRigs = [&] {
        const float t = static_cast<float>(step++) * Step;
        for (size_t i = 0; i < room.movers.size(); ++i)
            room.movers[i]->transform().SetPosition(room.homes[i] +
                                                    Vec3{std::sin(t + i), 0, std::cos(t + i)});
    };
    for (int i = 0; i < 50; ++i) {
        moveRigs();
        world.Step(Step);
    }
    const long before = AllocsNow();
    for (auto _ : state) {
        moveRigs();
        world.Step(Step);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(AllocsNow() - before) / iterations;
    state.counters["objects"] = 3.0 * n;
    state.counters["per_object"] =
        benchmark::Counter(3.0 * n * iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStepScaling)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// A room of resting scenery (as a shipped room is: walls, shelves, rigs' parts) where only a few
// things move: one ball rolling about and ten kinematic rigs moved by game code. Argument: pieces of
// scenery. What the step spends on scenery that does nothing is the wrapper's own bookkeeping.
void BM_PhysicsStepQuietRoom(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    Scene& scene = engine.ActiveScene();
    ScatterColliders(scene, n);
    ScalingRoom rigs = BuildScalingRoom(scene, 0);
    for (int i = 0; i < 10; ++i) {
        GameObject* mover = scene.CreateObject("Rig" + std::to_string(i));
        rigs.homes.push_back({i * 4.0f - 20, 6, 0});
        mover->transform().SetPosition(rigs.homes.back());
        mover->AddComponent<BoxCollider>();
        mover->AddComponent<Rigidbody>()->SetKinematic(true);
        rigs.movers.push_back(mover);
    }
    GameObject* ball = scene.CreateObject("Ball");
    ball->transform().SetPosition({0, 0.5f, 0});
    ball->AddComponent<SphereCollider>()->Radius = 0.5f;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->AngularDrag = 0;
    PhysicsWorld& world = engine.Physics();
    int step = 0;
    auto once = [&] {
        const float t = static_cast<float>(step++) * Step;
        for (size_t i = 0; i < rigs.movers.size(); ++i)
            rigs.movers[i]->transform().SetPosition(rigs.homes[i] + Vec3{0, std::sin(t + i), 0});
        if (step % 100 == 1) rb->SetVelocity({std::sin(t) * 3, 0, std::cos(t) * 3});
        world.Step(Step);
    };
    for (int i = 0; i < 50; ++i)
        once();
    const long before = AllocsNow();
    for (auto _ : state)
        once();
    state.counters["allocs"] =
        static_cast<double>(AllocsNow() - before) / static_cast<double>(state.iterations());
    state.counters["colliders"] = world.ColliderCount();
}
BENCHMARK(BM_PhysicsStepQuietRoom)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Pooled objects are switched off out of the world and on again where they are needed next: a
// kinematic target of a body and two colliders, a free ball, and a piece of scenery, one cycle each
// iteration with a step between. Allocations per cycle, once the first cycles have warmed up.
void BM_ParkAndBringBack(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    ScatterColliders(scene, 50);
    std::vector<GameObject*> pooled;
    for (int i = 0; i < 8; ++i) {
        GameObject* target = scene.CreateObject("Target" + std::to_string(i));
        target->transform().SetPosition({i * 2.0f - 8, 1, 5});
        target->AddComponent<Rigidbody>()->SetKinematic(true);
        GameObject* face = scene.CreateObject("Face", &target->transform());
        face->AddComponent<BoxCollider>()->Size = {1, 1, 0.2f};
        GameObject* ring = scene.CreateObject("Ring", &target->transform());
        ring->transform().SetLocalPosition({0, 0, 0.2f});
        ring->AddComponent<SphereCollider>()->IsTrigger = true;
        pooled.push_back(target);

        GameObject* ball = scene.CreateObject("Ball" + std::to_string(i));
        ball->transform().SetPosition({i * 2.0f - 8, 3, 0});
        ball->AddComponent<SphereCollider>()->Radius = 0.2f;
        ball->AddComponent<Rigidbody>();
        pooled.push_back(ball);

        GameObject* crate = scene.CreateObject("Crate" + std::to_string(i));
        crate->transform().SetPosition({i * 2.0f - 8, 0.5f, -5});
        crate->AddComponent<BoxCollider>();
        pooled.push_back(crate);
    }
    PhysicsWorld& world = engine.Physics();
    int cycle = 0;
    auto once = [&] {
        for (GameObject* o : pooled)
            o->SetActive(false);
        world.Step(Step);
        const float x = static_cast<float>(cycle++ % 5);
        for (GameObject* o : pooled) {
            o->transform().SetPosition(o->transform().Position() + Vec3{x - 2, 0, 0});
            o->SetActive(true);
        }
        world.Step(Step);
    };
    for (int i = 0; i < 20; ++i)
        once();
    const long before = AllocsNow();
    for (auto _ : state)
        once();
    state.counters["allocs"] =
        static_cast<double>(AllocsNow() - before) / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(pooled.size());
}
BENCHMARK(BM_ParkAndBringBack)->Unit(benchmark::kMicrosecond);
} // namespace
