// The automatic player on the shipped survival scene with bombs and electro balls in the account:
// it picks them on the ball switcher by pointer taps and kicks them, and a run still repeats with
// its seed.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str().empty() ? Json::object() : Json::parse(s.str());
}

TEST(AutoplaySwitcher, StoredBombsAndElectroBallsArePickedAndKickedInSurvival) {
    const fs::path dir =
        fs::temp_directory_path() / ("kickrange-autoplay-switcher-" + std::to_string(getpid()));
    fs::remove_all(dir);
    Json reports[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path save = dir / ("save" + std::to_string(run));
        fs::create_directories(save);
        std::ofstream(save / "player-data.json")
            << R"({"dataVersion": 2, "account.balls_1": 3, "account.balls_2": 2})";
        const fs::path report = dir / ("report" + std::to_string(run) + ".json");
        ProgramResult r = RunProgram(
            "kickrange", "--headless --scene survival --autoplay --seed 7 --seconds 90 --save-dir '" +
                             save.string() + "' --report '" + report.string() + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        Json data = ReadJson(save / "player-data.json");
        reports[run] = ReadJson(report);
        // The shop between survival cycles adds what it sells to the stored stock.
        int bought[3] = {0, 0, 0};
        for (const Json& p : reports[run]["purchases"]) ++bought[p["ballType"].get<int>()];
        EXPECT_LT(data.value("account.balls_1", 3), 3 + bought[1]) << "no bomb was kicked";
        EXPECT_LT(data.value("account.balls_2", 2), 2 + bought[2]) << "no electro ball was kicked";
        reports[run].erase("wallSeconds");
    }
    EXPECT_EQ(reports[0], reports[1]) << "the same seed played another game";
    fs::remove_all(dir);
}
} // namespace
