// Feeds arbitrary bytes to the storage provider as "player-data.json". Loading must never throw;
// what it keeps must survive a save and a second load unchanged (the account keys read the same).
#include "Platform/Log.h"
#include "Platform/Utf8.h"
#include "Storage/JSONFileStorageProvider.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {
// One folder per process: made before the first input, emptied at the start of every input and
// removed at exit.
fs::path folder;

const char* const Keys[] = {"dataVersion",     "account.dukats",   "score.highscore",
                            "score.stage",     "account.firstRun", "account.balls_0",
                            "account.balls_1", "account.balls_2",  "progression.levels.range_0",
                            "settings.Sound"};

// Aborts rather than throws, so the catch block around the checks can't mistake a finding for a
// loading error.
[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetPrinting(false);
    // Saves flush to disk; a memory file system keeps that cheap.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process ID keeps fuzzers running side by side from emptying each other's folders.
    folder = base / ("kickrange-fuzz-player-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::atexit([] { fs::remove_all(folder); });
    return 0;
}

// The UTF-8 check that the checker and the store use agrees with the JSON writer's own, which
// refuses exactly the text that is not UTF-8.
static void CheckUtf8(std::string_view bytes) {
    bool writes = true;
    try {
        (void)nlohmann::json(std::string(bytes)).dump();
    } catch (const nlohmann::json::type_error&) {
        writes = false;
    }
    if (Utf8::Valid(bytes) != writes) Finding(writes ? "valid UTF-8 called invalid" : "invalid UTF-8 passed");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    std::ofstream(folder / JSONFileStorageProvider::FileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        JSONFileStorageProvider first(folder);
        int values[std::size(Keys)];
        std::string texts[std::size(Keys)];
        for (std::size_t i = 0; i < std::size(Keys); ++i) {
            values[i] = first.GetInt(Keys[i], -7);
            texts[i] = first.GetString(Keys[i], "-");
            (void)first.GetFloat(Keys[i], 0.5f);
        }
        if (!first.Save()) Finding("the save after loading failed");
        JSONFileStorageProvider second(folder);
        for (std::size_t i = 0; i < std::size(Keys); ++i) {
            if (second.GetInt(Keys[i], -7) != values[i])
                Finding(std::string("integer of ") + Keys[i] + " changed over a save");
            if (second.GetString(Keys[i], "-") != texts[i])
                Finding(std::string("text of ") + Keys[i] + " changed over a save");
        }
    } catch (const std::exception& e) {
        Finding(std::string("loading threw: ") + e.what());
    }
    return 0;
}
