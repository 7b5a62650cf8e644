// The busy survival frame with the shipped heads-up display over it: the clock counting down, the
// score bar easing, the Dukat counter counting up a gain, the ball switcher and counter following
// the stock and the off-screen markers scanning the room. Reports the frame times beside the same
// frame without the HUD and the heap allocations per steady frame.
#include "AllocCounter.h"
#include "BusyRoom.h"

#include "Platform/Engine.h"
#include "Platform/SceneLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

static void BM_BusySurvivalFrameWithHud(benchmark::State& state) {
    BenchSaveDir save("kickrange-bench-hud", 3);
    {
        Engine engine;
        Scene& s = engine.ActiveScene();
        s.BeginBatch();
        BusyRoom busy(s, nullptr, 1, 2);
        s.EndBatch();
        const auto data = Assets::DataDir();
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        SceneLoader::LoadJson(s, {{"name", "hud"}, {"objects", Json::array({{{"template", "ui/hud"}}})}},
                              "hud");
        Assets::SetDataDir(data);
        busy.gm->stageBonusTimeLimit = 900; // the clock counts down through the whole bench
        // Every spawner to one side of the camera, so the markers have targets to follow.
        for (size_t i = 0; i < busy.spawners.size(); ++i)
            busy.spawners[i]->transform()->SetPosition({-40.0f - static_cast<float>(i), 0, 10});

        constexpr float frame = 1.0f / 60;
        engine.RunFrames(120, frame);
        for (int i = 0; i < 5; ++i)
            busy.scoring->NotifyBallLaunch();
        AccountManager::SetDukats(100000); // a long count-up with coins
        engine.RunFrames(600, frame);

        std::vector<double> times;
        times.reserve(1 << 20);
        const long before = AllocsNow();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.Step(frame);
            const auto t1 = std::chrono::steady_clock::now();
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        const long allocs = AllocsNow() - before;
        std::sort(times.begin(), times.end());
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
        state.counters["p50_us"] = Percentile(times, 0.5);
        state.counters["p99_us"] = Percentile(times, 0.99);
        state.counters["components"] = s.ComponentCount();
    }
}
BENCHMARK(BM_BusySurvivalFrameWithHud)->Unit(benchmark::kMicrosecond)->Iterations(20000);
