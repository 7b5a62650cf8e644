// How player-data load time grows with the number of keys: a file of stage grades, as a player who
// has played many campaign scenes would have, loaded the way the game loads it at start-up.
#include "Platform/Log.h"
#include "Storage/JSONFileStorageProvider.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

fs::path WriteFile(int keys) {
    const fs::path folder =
        fs::temp_directory_path() /
        ("kickrange-bench-player-" + std::to_string(::getpid()) + "-" + std::to_string(keys));
    fs::create_directories(folder);
    std::ofstream out(folder / JSONFileStorageProvider::FileName);
    out << "{\n  \"dataVersion\": 2,\n  \"account.dukats\": 1250";
    for (int i = 0; i < keys; ++i)
        out << ",\n  \"progression.levels.scene" << i / 20 << "_" << i % 20 << "\": " << i % 4;
    out << "\n}\n";
    return folder;
}

void PlayerDataLoad(benchmark::State& state) {
    Log::SetPrinting(false);
    const int keys = static_cast<int>(state.range(0));
    const fs::path folder = WriteFile(keys);
    for (auto _ : state) {
        JSONFileStorageProvider store(folder);
        benchmark::DoNotOptimize(store.GetInt("account.dukats", 0));
    }
    fs::remove_all(folder);
    state.SetComplexityN(keys);
    state.counters["keys/s"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlayerDataLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace
