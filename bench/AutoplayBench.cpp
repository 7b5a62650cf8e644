// Headless simulation speed: the automatic player plays the shipped survival scene through the
// pointer, with real physics, spawns, kicks and breaks, for two simulated minutes per run.
// Reports simulated seconds per wall second (scene load included, as a player's run has it) and the
// frames and kicks behind the figure.
#include "HeadlessRun.h"

#include "Platform/Assets.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Storage/UserData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

static void BM_AutoplaySurvivalSpeed(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kickrange-bench-autoplay-" + std::to_string(getpid()));
    Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    Layers::LoadFromDataDir();
    Log::SetPrinting(false);
    double simulated = 0, wall = 0, frames = 0, stages = 0;
    uint64_t seed = 11;
    for (auto _ : state) {
        // Every run starts from an empty save, like a new player.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Files::SetPersistentDataPath(dir);
        UserData::ResetForTests();
        Random::Seed(seed);
        HeadlessOptions options;
        options.Scene = "survival";
        options.Autoplay = true;
        options.Seconds = 120;
        options.Seed = seed++;
        const auto t0 = std::chrono::steady_clock::now();
        HeadlessRun run(options);
        if (run.Run() != 0) {
            state.SkipWithError("the survival run failed");
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += run.Report()["simulatedSeconds"].get<double>();
        frames += run.Report()["frames"].get<double>();
        stages += static_cast<double>(run.Report()["stages"].size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["sim_s"] = simulated / n;
    state.counters["frames"] = frames / n;
    state.counters["stages"] = stages / n;
    UserData::ResetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutoplaySurvivalSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);
