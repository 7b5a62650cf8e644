// Headless simulation speed: the automatic player plays the shipped survival scene through the
// pointer, with real physics, spawns, kicks and breaks, for two simulated minutes per run.
// - BM_AutoplaySurvivalSpeed: without debris, as headless runs play by default.
// - BM_AutoplaySurvivalSpeedDebris: with the pieces of broken targets, as the window plays.
// - BM_ParallelHeadlessRuns/N: N game processes at once (the real program, each with its own save
//   folder), for the throughput of many runs on one machine.
// Reports simulated seconds per wall second (scene load included, as a player's run has it; for the
// parallel runs, all runs' simulated seconds over the wall time of the whole batch) and the frames
// and kicks behind the figure.
#include "HeadlessRun.h"

#include "Platform/Assets.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Storage/UserData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
void AutoplaySurvival(benchmark::State& state, bool debris) {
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
        options.Debris = debris;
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

void BM_AutoplaySurvivalSpeed(benchmark::State& state) {
    AutoplaySurvival(state, false);
}
BENCHMARK(BM_AutoplaySurvivalSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoplaySurvivalSpeedDebris(benchmark::State& state) {
    AutoplaySurvival(state, true);
}
BENCHMARK(BM_AutoplaySurvivalSpeedDebris)->Unit(benchmark::kMillisecond)->Iterations(3);

// The game program beside this one in the build tree.
std::filesystem::path GameProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src/App/kickrange";
}

void BM_ParallelHeadlessRuns(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    const std::filesystem::path game = GameProgram();
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("the game program is not built beside the bench");
        return;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("kickrange-bench-parallel-" + std::to_string(getpid()));
    const std::string data = (std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data").string();
    double simulated = 0, wall = 0;
    uint64_t seed = 11;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::vector<std::vector<std::string>> args;
        for (int i = 0; i < runs; ++i) {
            const auto save = dir / std::to_string(i);
            std::filesystem::create_directories(save);
            args.push_back({game.string(), "--headless", "--scene", "survival", "--autoplay", "--seconds",
                            "120", "--seed", std::to_string(seed++), "--data", data, "--save-dir",
                            save.string(), "--report", (save / "report.json").string()});
        }
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<pid_t> children;
        for (auto& a : args) {
            std::vector<char*> argv;
            for (auto& s : a)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
                children.push_back(pid);
        }
        bool failed = children.size() != args.size();
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (failed) {
            state.SkipWithError("a headless run failed");
            break;
        }
        for (int i = 0; i < runs; ++i) {
            std::ifstream in(dir / std::to_string(i) / "report.json");
            simulated += nlohmann::json::parse(in)["simulatedSeconds"].get<double>();
        }
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["runs"] = runs;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ParallelHeadlessRuns)
    ->Arg(1)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace
