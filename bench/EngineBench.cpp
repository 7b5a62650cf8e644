// One frame of the engine's own work: 1,000 components with per-frame hooks and 100 running routines.
#include "AllocCounter.h"

#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <benchmark/benchmark.h>

namespace {
// Times one engine step over a fixed crowd: 100 parents each run an endless routine, and nine
// children under each turn and then read back their position. The scene is built and warmed up
// before the allocation count is first read, so the reported figure covers the timed steps alone.
struct Spin : Component {
    float angle = 0;
    void Update() override {
        angle += 90.0f * Time::DeltaTime();
        transform()->SetLocalRotation(Rotations::Euler(0, angle, 0));
    }
    void LateUpdate() override { benchmark::DoNotOptimize(transform()->Position()); }
};

struct Pulse : Component {
    int beats = 0;
    // Never finishes, so its routine stays in the running count. Each pass suspends twice, first
    // on a timer and then for a frame.
    Routine Beat() {
        for (;;) {
            ++beats;
            co_await WaitSeconds{0.05f};
            co_await NextFrame{};
        }
    }
    void Start() override { StartRoutine(Beat()); }
};
} // namespace

static void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    for (int i = 0; i < 100; ++i) {
        GameObject* room = scene.CreateObject("room");
        room->AddComponent<Pulse>();
        for (int k = 0; k < 9; ++k)
            scene.CreateObject("prop", &room->transform())->AddComponent<Spin>();
    }
    // Must stay ahead of the first AllocsNow() read, or one-time start-up allocations would be
    // spread over the measured frames.
    engine.RunFrames(10); // Start hooks and routine slots settle
    long before = AllocsNow();
    for (auto _ : state)
        engine.Step(1.0f / 60);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocsNow() - before) / state.iterations());
    state.counters["components"] = scene.ComponentCount();
    state.counters["routines"] = engine.Routines().RunningCount();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
