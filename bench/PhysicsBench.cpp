// Physics costs: buffered ray casts among 200 colliders (allocations counted, target 0), sphere
// overlaps, and one simulation step with 100 bodies, awake and at rest.
#include "AllocCounter.h"

#include "Platform/Engine.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"

#include <benchmark/benchmark.h>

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
} // namespace
