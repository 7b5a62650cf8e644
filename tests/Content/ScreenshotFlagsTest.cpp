// Wrong uses of --screenshot-when end before any window opens, with a message naming what is missing,
// and leave no picture behind.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// One row is one run of the program. Arguments go after the options every run shares, and each
// piece of Message must turn up somewhere in the output, in no set order.
struct FlagRow {
    const char* Name;
    std::string Arguments; // the picture goes to {png}
    std::vector<std::string> Message;
    // GoogleTest finds this through the argument's type and prints the row's name when a test
    // fails.
    friend void PrintTo(const FlagRow& row, std::ostream* os) { *os << row.Name; }
};

class ScreenshotFlags : public ::testing::TestWithParam<FlagRow> {};
} // namespace

TEST_P(ScreenshotFlags, FailBeforeAWindowOpens) {
    const FlagRow& row = GetParam();
    // The process id keeps test processes running side by side apart. Rows run in one process
    // share the folder, so it is emptied before each run.
    const fs::path dir = fs::temp_directory_path() / ("kickrange-shotflags-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string arguments = row.Arguments;
    // Replaces each {png}, five characters, with the quoted path, so a path with spaces stays one
    // argument. The search starts over after every replacement, so the path itself must not
    // contain {png}. A row without it passes through unchanged, and {stage} is left for the
    // program to see.
    for (size_t at; (at = arguments.find("{png}")) != std::string::npos;)
        arguments.replace(at, 5, "'" + (dir / "shot.png").string() + "'");
    const ProgramResult r =
        RunProgram("kickrange", "--data '" + DataDir().string() + "' --save-dir '" + (dir / "save").string() +
                                    "' --scene range " + arguments);
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    for (const std::string& piece : row.Message)
        EXPECT_NE(r.Output.find(piece), std::string::npos) << "no '" << piece << "' in:\n" << r.Output;
    EXPECT_LT(r.Output.size(), 600u) << "one short message:\n" << r.Output;
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
    EXPECT_FALSE(fs::exists(dir / "save" / "player-data.json")) << "nothing played, nothing saved";
    fs::remove_all(dir);
}

// Row names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Game, ScreenshotFlags,
    ::testing::Values(FlagRow{"unknown_moment",
                              "--autoplay --screenshot {png} --screenshot-when flying",
                              {"--screenshot-when", "flying", "ball-flying"}},
                      FlagRow{"moment_without_the_automatic_player",
                              "--screenshot {png} --screenshot-when ball-flying",
                              {"--screenshot-when", "--autoplay"}},
                      FlagRow{"moment_without_a_picture",
                              "--autoplay --screenshot-when shop",
                              {"--screenshot-when", "--screenshot"}},
                      FlagRow{"stage_number_without_a_moment",
                              "--autoplay --screenshot shot-{stage}.png",
                              {"{stage}", "needs --screenshot-when"}},
                      FlagRow{"moment_without_the_window",
                              "--headless --autoplay --screenshot {png} --screenshot-when ball-flying",
                              {"--screenshot needs the window"}}),
    [](const auto& info) { return std::string(info.param.Name); });
