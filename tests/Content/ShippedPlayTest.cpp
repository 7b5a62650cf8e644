// What the shipped content gives a player, played headless by the automatic player: electro balls
// strike the shipped targets, and the first stage shows the controls tutorial on the first play.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class ShippedPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kickrange-shipped-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One headless autoplayed run of the first campaign stage; its report.
    Json Play(const fs::path& data, const std::string& save, int seed, float seconds, float aimError) {
        const fs::path report = dir / (save + "-report.json");
        const ProgramResult r = RunProgram(
            "kickrange", "--headless --autoplay --scene range --stage 0 --aim-error " +
                             std::to_string(aimError) + " --seed " + std::to_string(seed) + " --seconds " +
                             std::to_string(seconds) + " --data '" + data.string() + "' --save-dir '" +
                             (dir / save).string() + "' --report '" + report.string() + "'");
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        output = r.Output;
        std::ifstream in(report);
        std::stringstream s;
        s << in.rdbuf();
        return s.str().empty() ? Json::object() : Json::parse(s.str());
    }

    fs::path dir;
    std::string output;
};

TEST_F(ShippedPlay, ElectroBallsHitClearlyMoreThanRegularBallsAtTheSameAimError) {
    // The shipped data with the first stage's stock made of electro balls only.
    const fs::path electro = dir / "electro-data";
    fs::copy(DataDir(), electro, fs::copy_options::recursive);
    const fs::path script = electro / "stages" / "range" / "01-warehouse.stage";
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << "the warehouse script has no " << from;
        s.replace(at, from.size(), to);
    };
    replace("\nRegular balls 15\n", "\nRegular balls 0\nElectro balls 15\n");
    replace("\nSetup:\n", "\nSetup:\n\tSwitch balls to electro\n");
    std::ofstream(script, std::ios::trunc) << s;

    // Hits per kick over a few seeds, on the warehouse stage, with a person's 4-degree aim error.
    auto hitsPerKick = [&](const fs::path& data, const std::string& name) {
        int hits = 0, shots = 0;
        for (int seed = 1; seed <= 4; ++seed) {
            const Json report = Play(data, name + std::to_string(seed), seed, 70, 4);
            if (!report.contains("stages") || report["stages"].empty()) {
                ADD_FAILURE() << output;
                return 0.0;
            }
            hits += report["stages"][0]["targetsHit"].get<int>();
            shots += report["stages"][0]["ballShots"].get<int>();
        }
        EXPECT_GT(shots, 0);
        return shots > 0 ? static_cast<double>(hits) / shots : 0.0;
    };
    const double regular = hitsPerKick(DataDir(), "regular");
    const double strikes = hitsPerKick(electro, "electro");
    EXPECT_GT(strikes, 2 * regular) << "electro " << strikes << " hits a kick, regular " << regular;
}

TEST_F(ShippedPlay, TheFirstStageShowsTheControlsTutorialOnTheFirstPlayOnly) {
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++n;
        return n;
    };
    const Json first = Play(DataDir(), "save", 7, 30, 0);
    EXPECT_EQ(count("DISPLAY: Drag to aim."), 1u) << output; // a desktop: a mouse, not a finger
    EXPECT_EQ(count("DISPLAY: Release to shoot!"), 1u);
    EXPECT_EQ(count("Tutorial error"), 0u);
    ASSERT_FALSE(first["stages"].empty());
    EXPECT_EQ(first["stages"][0]["outcome"], "Success");

    // The same player again: the stage has been completed, so it starts without the tutorial.
    Play(DataDir(), "save", 7, 30, 0);
    EXPECT_EQ(count("DISPLAY: Drag to aim."), 0u) << output;
}
} // namespace
