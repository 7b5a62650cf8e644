// How fast stage scripts parse: raw throughput on one large generated script, and the start-up cost
// of parsing every script the game ships (full, as a game scene does, and header-only, as the
// progression map does).
#include "Logic/Stage.h"
#include "Platform/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A script that uses every kind of line: header, comments, sections, nested and hit blocks,
// prefixes and all the commands with their options.
std::string GenerateScript(int blocks) {
    std::string s = "# generated for the benchmark\nTitle Benchmark\nRegular balls 40\nBomb balls inf\n"
                    "Time limit 300s then grade\n0 stars: any\n1 star: T10\n2 stars: T-2 B+5\n"
                    "3 stars: T+0 B+0 P20000\nCombo FailSafe\nBall TTL 2.5s\n"
                    "Setup:\n\tMove camera to ROOM_START over 0\n\tTransition Gate to Closed\n"
                    "\tStart auto spawning Dukats 10% 5-15 Time 5% Max 4\n\tStop auto spawning\n"
                    "Sequence start:\n";
    for (int i = 0; i < blocks; ++i) {
        const std::string n = std::to_string(i);
        s += "\t# wave " + n + "\n";
        s += "\tAnnounce #FFCC00 Wave " + n + "\n";
        s += "\tHit all:\n";
        s += "\t\t+T1 $5 Wait 1s\n\t\t+T2 Bonus TimeBonus 5s\n\t\t[First] +T3 Effect SlowMotion "
             "ShowOffFirstTime\n";
        s += "\t\t[Later] +T4 ShowOff\n\t\t---\n";
        s += "\tSetup:\n\t\tHit 2:\n\t\t\t+T5\n\t\t\t+T6 Wait\n\t\t\tWait 2.5 seconds\n\t\t\t-T5\n\t\t\t-T6 "
             "Wait 1\n";
        s += "\t\t===\n\t\tTimer resume\n";
        s += "\tMessage Well done, wave " + n + "!\n\tInput on\n\tShooting yes\n\tSwitch balls to bomb\n";
        s += "\tActivate effect Wind\n\tStop effect\n\tHide all targets\n\tWait for timer\n";
    }
    s += "On win:\n\tTransition Gate to Open over 1.5\nOn fail:\n\tHide all targets\n";
    return s;
}

void BM_ParseLargeScript(benchmark::State& state) {
    Log::SetPrinting(false);
    const std::string script = GenerateScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Stage stage(nullptr, "bench", script, StageParseMode::Full);
        benchmark::DoNotOptimize(stage.RootSequence.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
    state.counters["script_kB"] = static_cast<double>(script.size()) / 1024.0;
}
BENCHMARK(BM_ParseLargeScript)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

// Every *.stage under data/, read once.
const std::vector<std::string>& ShippedScripts() {
    static const std::vector<std::string> scripts = [] {
        std::vector<std::string> texts;
        const std::filesystem::path root = KICKRANGE_SOURCE_DIR "/data";
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file() || it->path().extension() != ".stage") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }();
    return scripts;
}

void ParseShipped(benchmark::State& state, StageParseMode mode) {
    Log::SetPrinting(false);
    const auto& scripts = ShippedScripts();
    if (scripts.empty()) {
        state.SkipWithError("no *.stage files under data/");
        return;
    }
    std::int64_t bytes = 0;
    for (const std::string& s : scripts)
        bytes += static_cast<std::int64_t>(s.size());
    for (auto _ : state) {
        for (const std::string& script : scripts) {
            Stage stage(nullptr, "bench", script, mode);
            benchmark::DoNotOptimize(stage.Title);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = static_cast<double>(scripts.size());
}

void BM_StartupParseAllDataScripts(benchmark::State& state) {
    ParseShipped(state, StageParseMode::Full);
}
BENCHMARK(BM_StartupParseAllDataScripts)->Unit(benchmark::kMicrosecond);

void BM_HeaderOnlyParseAllDataScripts(benchmark::State& state) {
    ParseShipped(state, StageParseMode::HeaderOnly);
}
BENCHMARK(BM_HeaderOnlyParseAllDataScripts)->Unit(benchmark::kMicrosecond);

} // namespace

// kickrange-bench links only the benchmark library, so its main lives here for now; when the
// benchmark program gets a main of its own (benchmark_main), this line goes.
