// One frame of the game's own survival bookkeeping: a room of 12 spawners with no target models and
// 5 balls counted in flight, automatic spawning replacing targets as they time out (the shipped
// scene's frame with real targets is BM_BusySurvivalFrame in ShippedSceneBench.cpp). Reports the median and
// 99th-percentile frame time of the game's per-frame work and the heap allocations per steady frame.
#include "AllocCounter.h"
#include "BusyRoom.h"

#include "Platform/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

static void BM_SurvivalCountersFrame(benchmark::State& state) {
    BenchSaveDir save("kickrange-bench-core", 3);
    {
        Engine engine;
        Scene& s = engine.ActiveScene();
        s.BeginBatch();
        BusyRoom busy(s, nullptr, 1, 2);
        s.EndBatch();
        GameManager* gm = busy.gm;
        ScoringSystem* scoring = busy.scoring;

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
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
        state.counters["p50_us"] = Percentile(times, 0.5);
        state.counters["p99_us"] = Percentile(times, 0.99);
        state.counters["targets"] = static_cast<double>(shownSum) / state.iterations();
        state.counters["flying"] = scoring->FlyingBalls();
        state.counters["spawned"] = gm->GlobalTargetsSpawned();
    }
}
BENCHMARK(BM_SurvivalCountersFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);
