// The progression map as it loads at every visit: the shipped map scene built from the campaign
// list (stage headers, walls, gates, trees, markers and the start-up), and one frame of the map
// afterwards (the camera dragger and the markers' idle state).
#include "AllocCounter.h"

#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {
void UseShippedMap() {
    Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    Layers::LoadFromDataDir();
    const auto save = std::filesystem::temp_directory_path() / "kickrange-bench-map";
    std::filesystem::create_directories(save);
    Files::SetPersistentDataPath(save);
    UserData::ResetForTests();
    AccountManager::SetFirstRun(false); // the map shows itself instead of leaving for the first stage
    UserData::SetInt("progression.levels.range_0", 3);
}
} // namespace

static void BM_MapLoad(benchmark::State& state) {
    Engine engine;
    UseShippedMap();
    engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    engine.LoadSceneNow("map"); // templates into the store once, as the first visit does
    for (auto _ : state) {
        PlayTracking::Reset();
        engine.LoadSceneNow("map");
    }
    state.counters["objects"] = engine.ActiveScene().ObjectCount();
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

static void BM_MapFrame(benchmark::State& state) {
    Engine engine;
    UseShippedMap();
    engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    engine.LoadSceneNow("map");
    engine.RunFrames(240); // the reveal, the glide and the gate are over
    long before = AllocsNow();
    for (auto _ : state)
        engine.Step(1.0f / 60);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocsNow() - before) / state.iterations());
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);
