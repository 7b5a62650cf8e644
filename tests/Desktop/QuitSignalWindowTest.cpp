// The window game ended by SIGTERM or SIGHUP in the middle of play runs the quit path a closed
// window runs: exit status 128 + the signal, the settings in the player data, the telemetry file
// closed on a whole line, no temporary file left.
#include "../Content/ProgramRun.h"
#include "VirtualScreen.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
class WindowQuitSignal : public ::testing::TestWithParam<int> {
protected:
    ScratchFolder scratch{"kickrange-window-quit-" + std::to_string(GetParam())};
    const fs::path& dir = scratch.Path;
};
} // namespace

TEST_P(WindowQuitSignal, RunsTheQuitPathAndExitsWith128PlusTheSignal) {
    const int sig = GetParam();
    const fs::path game = fs::path(KICKRANGE_BINARY_DIR) / "src/App/kickrange";
    // The shell under xvfb-run tells the game's pid and its exit status, which xvfb-run does not.
    const std::string inner = "sh -c \"'" + game.string() + "' --seed 3 --window 640x360 --data '" +
                              DataDir().string() + "' --save-dir '" + (dir / "save").string() +
                              "' --scene survival --autoplay & echo \\$! > '" + (dir / "pid").string() +
                              "'; wait \\$!; echo \\$? > '" + (dir / "status").string() + "'\"";
    const pid_t screen = StartInBackground(OnVirtualScreen("640x360x24", inner), dir / "output.txt");
    ASSERT_GT(screen, 0);
    pid_t pid = 0;
    const bool playing = WaitUntil(
        [&] {
            std::ifstream in(dir / "pid");
            if (!(in >> pid)) return false;
            // The first stage is on: the telemetry file is open (it gets a row at each stage's end).
            return FileStartingWith(dir / "save", "GameplayTelemetry_") &&
                   FileText(dir / "output.txt").find("STAGE 1") != std::string::npos;
        },
        60);
    if (pid > 0) ::kill(pid, sig);
    WaitForExit(screen, 30); // xvfb-run's own status says how its clean-up went, not the game's
    const std::string output = FileText(dir / "output.txt");
    ASSERT_TRUE(playing) << output;
    int status = -1;
    std::ifstream(dir / "status") >> status;
    EXPECT_EQ(status, 128 + sig) << output;
    EXPECT_NE(output.find("Quitting on signal " + std::to_string(sig)), std::string::npos) << output;

    // Written by the quit path if nothing saved before.
    const Json stored = Json::parse(FileText(dir / "save/player-data.json"));
    EXPECT_TRUE(stored.contains("settings.SensitivityX")) << stored.dump(2);
    const std::string rows = FileText(*FileStartingWith(dir / "save", "GameplayTelemetry_"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), '\n') << "the telemetry file was cut mid-line";
    for (const auto& e : fs::directory_iterator(dir / "save"))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Window, WindowQuitSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });
