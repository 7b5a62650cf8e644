// Screenshots taken at a moment of play (--screenshot-when) by the game program in a virtual display:
// the automatic player plays the shipped campaign in a small hidden window, and the picture is saved
// when a kicked ball has flown a quarter second, once per stage with {stage} in the file name, or not
// at all (with a message and exit code 1) when the moment never comes.
#include "Content/ProgramRun.h"

#include "VirtualScreen.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class ScreenshotMoment : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        dir = fs::temp_directory_path() / ("kickrange-moment-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The game in a 320x180 window; `picture` may hold {stage}.
    ProgramResult Shoot(const std::string& arguments, const std::string& picture) {
        const std::string program = (fs::path(KICKRANGE_BINARY_DIR) / "src" / "App" / "kickrange").string();
        const std::string command =
            OnVirtualScreen("640x480x24", "'" + program + "' --data '" + DataDir().string() +
                                              "' --save-dir '" + (dir / "save").string() +
                                              "' --window 320x180 --seed 3 --autoplay " + arguments +
                                              " --screenshot '" + (dir / picture).string() + "'") +
            " 2>&1";
        ProgramResult r;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return r;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            r.Output.append(buffer, n);
        const int status = ::pclose(p);
        r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    // The frames at which pictures were saved, as the program printed them.
    static std::vector<int> SavedFrames(const std::string& output) {
        std::vector<int> frames;
        const std::regex line(R"(Screenshot .* at frame (\d+): a ball in flight)");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
             ++it)
            frames.push_back(std::stoi((*it)[1]));
        return frames;
    }
    static bool IsPicture(const fs::path& png, int width, int height) {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        if (!data) return false;
        stbi_image_free(data);
        return w == width && h == height;
    }
    fs::path dir;
};
} // namespace

TEST_F(ScreenshotMoment, BallInFlightIsTakenAfterTheKickAndFromTheGivenFrameOn) {
    const ProgramResult first = Shoot("--scene range --stage 0 --screenshot-when ball-flying", "first.png");
    ASSERT_EQ(first.ExitCode, 0) << first.Output;
    const std::vector<int> at = SavedFrames(first.Output);
    ASSERT_EQ(at.size(), 1u) << first.Output;
    // The stage's title and the tutorial's hints come first: no kick in the first second.
    EXPECT_GT(at[0], 60) << first.Output;
    EXPECT_TRUE(IsPicture(dir / "first.png", 320, 180));

    const int from = at[0] + 120;
    const ProgramResult later =
        Shoot("--scene range --stage 0 --screenshot-when ball-flying --frames " + std::to_string(from),
              "later.png");
    ASSERT_EQ(later.ExitCode, 0) << later.Output;
    const std::vector<int> laterAt = SavedFrames(later.Output);
    ASSERT_EQ(laterAt.size(), 1u) << later.Output;
    // A flight is counted from where the search starts, so the earliest picture is 14 frames on.
    EXPECT_GE(laterAt[0], from + 14);
    EXPECT_TRUE(IsPicture(dir / "later.png", 320, 180));
}

TEST_F(ScreenshotMoment, OnePicturePerStageUntilThePlayIsOver) {
    // The range's last stage alone: one stage played, so one picture, named by its number.
    const ProgramResult r =
        Shoot("--scene range --stage 5 --screenshot-when ball-flying", "shot-{stage}.png");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(SavedFrames(r.Output).size(), 1u) << r.Output;
    EXPECT_TRUE(IsPicture(dir / "shot-05.png", 320, 180));
    EXPECT_FALSE(fs::exists(dir / "shot-{stage}.png"));
}

TEST_F(ScreenshotMoment, MomentThatNeverComesSavesNothingAndSaysSo) {
    // The range is not the campaign's last scene: its last stage leads to the map, not the shop.
    const ProgramResult r = Shoot("--scene range --stage 5 --screenshot-when shop", "shop.png");
    EXPECT_EQ(r.ExitCode, 1) << r.Output;
    EXPECT_NE(r.Output.find(
                  "--screenshot-when shop: no such moment from frame 0 before the automatic player was done"),
              std::string::npos)
        << r.Output;
    EXPECT_FALSE(fs::exists(dir / "shop.png"));
}
