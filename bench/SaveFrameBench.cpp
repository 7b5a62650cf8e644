// A frame of the shipped survival scene in which the account saves (a Dukat target hit), with 1k or
// 1M extra keys in the player data: the save hands the writer's thread a snapshot of the store, so
// the frame should cost the same at both sizes. `ratio_to_1k` is the median frame at this size over
// the median at 1k (run 1k first, as listed); it should stay at or below 1.5.
#include "BusyRoom.h"

#include "Core/GameManager.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Layers.h"
#include "Platform/SaveWriter.h"
#include "Platform/SceneList.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
double medianAt1k = 0;

void BM_SavingFrame(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    BenchSaveDir save("kickrange-bench-save-frame", 5);
    SaveWriter::SetBackground(true);
    Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    Assets::Clear();
    Layers::LoadFromDataDir();
    SceneList::Reload();
    for (int i = 0; i < keys; ++i)
        UserData::SetInt("progression.levels.bench" + std::to_string(i / 20) + "_" + std::to_string(i % 20),
                         i % 4);
    auto engine = std::make_unique<Engine>();
    engine->SetSceneLoader([](Scene& s, const std::string& scene) { SceneList::Load(s, scene); });
    engine->LoadSceneNow("survival");
    engine->RunFrames(600, 1.0f / 60); // a stage running
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        AccountManager::SetDukats(AccountManager::Dukats() + 1); // saves
        engine->Step(1.0f / 60);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    if (keys == 1000) medianAt1k = median;
    state.counters["p50_us"] = median;
    state.counters["p99_us"] = times[times.size() * 99 / 100];
    state.counters["ratio_to_1k"] = medianAt1k > 0 ? median / medianAt1k : 0;
    engine.reset();
    SaveWriter::SetBackground(false); // waits for the last write
}
BENCHMARK(BM_SavingFrame)->Arg(1000)->Arg(1000000)->Iterations(600)->Unit(benchmark::kMicrosecond);
} // namespace
