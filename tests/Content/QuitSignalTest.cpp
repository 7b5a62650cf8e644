// A headless run ended by SIGTERM, SIGINT or SIGHUP in the middle of play runs its quit path: the
// exit status is 128 + the signal, the report is written, the settings are in the player data, the
// telemetry file ends with a whole line and no temporary file is left.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
class QuitSignal : public ::testing::TestWithParam<int> {
protected:
    ScratchFolder scratch{"kickrange-quit-" + std::to_string(GetParam())};
    const fs::path& dir = scratch.Path;
};
} // namespace

TEST_P(QuitSignal, RunsTheQuitPathAndExitsWith128PlusTheSignal) {
    const int sig = GetParam();
    const fs::path game = fs::path(KICKRANGE_BINARY_DIR) / "src/App/kickrange";
    const pid_t pid = StartInBackground("'" + game.string() + "' --headless --seed 3 --data '" +
                                            DataDir().string() + "' --save-dir '" + (dir / "save").string() +
                                            "' --scene survival --autoplay --seconds 100000 --report '" +
                                            (dir / "report.json").string() + "'",
                                        dir / "output.txt");
    ASSERT_GT(pid, 0);
    // Well into play: the telemetry file has rows and the player data has been saved.
    const bool playing = WaitUntil(
        [&] {
            auto csv = FileStartingWith(dir / "save", "GameplayTelemetry_");
            return csv && fs::exists(dir / "save/player-data.json") && fs::file_size(*csv) > 2000;
        },
        60);
    ::kill(pid, sig);
    const int status = WaitForExit(pid, 30);
    const std::string output = FileText(dir / "output.txt");
    ASSERT_TRUE(playing) << output;
    EXPECT_EQ(status, 128 + sig) << output;
    EXPECT_NE(output.find("Quitting on signal " + std::to_string(sig)), std::string::npos) << output;

    const Json report = Json::parse(FileText(dir / "report.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << "no report";
    EXPECT_GT(report.value("frames", 0), 0);
    EXPECT_EQ(report.value("mode", ""), "survival");

    const Json stored = Json::parse(FileText(dir / "save/player-data.json"));
    EXPECT_TRUE(stored.contains("settings.SensitivityX")) << stored.dump(2);
    EXPECT_EQ(stored.value("account.dukats", -1), report.value("dukats", -2)) << "the last save is on disk";

    const auto csv = FileStartingWith(dir / "save", "GameplayTelemetry_");
    ASSERT_TRUE(csv);
    const std::string rows = FileText(*csv);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), '\n') << "the telemetry file was cut mid-line";
    std::istringstream lines(rows);
    std::string line, header;
    std::getline(lines, header);
    const auto commas = std::count(header.begin(), header.end(), ',');
    while (std::getline(lines, line))
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), commas) << line;

    for (const auto& e : fs::directory_iterator(dir / "save"))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left behind: " << e.path();
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Headless, QuitSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });
