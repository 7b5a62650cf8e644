// The automatic player in the shipped survival scene's shop: with Dukats in the account it goes in
// after the first full cycle of rooms, buys bombs, then electro balls, then regular balls, and every
// purchase is paid exactly and is in the player-data file at once.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class ShopAutoplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kickrange-shop-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static Json Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str().empty() ? Json::object() : Json::parse(s.str());
    }
    // A survival run from a save holding 5000 Dukats; the report.
    Json Play(const std::string& name, const std::string& limit) {
        const fs::path save = dir / name;
        fs::create_directories(save);
        std::ofstream(save / "player-data.json") << R"({"dataVersion": 2, "account.dukats": 5000})";
        ProgramResult r = RunProgram(
            "kickrange", "--headless --autoplay --seed 7 --scene survival --save-dir '" + save.string() +
                             "' --report '" + (save / "r.json").string() + "' " + limit);
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return Read(save / "r.json");
    }
    fs::path dir;
};
} // namespace

TEST_F(ShopAutoplay, BuysAfterAFullCycleAndEveryPurchaseIsPaidAndStoredAtOnce) {
    Json report = Play("long", "--seconds 900");
    ASSERT_TRUE(report.contains("purchases")) << report.dump(2);
    EXPECT_GE(report["shopVisits"].get<int>(), 1);
    const Json& bought = report["purchases"];
    ASSERT_FALSE(bought.empty());
    // The first visit follows the first four rooms (the scene's cycle), and its next button leads on
    // to the following stages and visits.
    ASSERT_GE(report["stages"].size(), 6u);
    EXPECT_GT(report["stages"][4]["ballShots"].get<int>(), 0);
    EXPECT_GE(report["shopVisits"].get<int>(), 2);

    // The first visit: consecutive purchases a few frames apart, bombs, then electro, then regular.
    std::vector<Json> visit{bought[0]};
    for (size_t i = 1;
         i < bought.size() && bought[i]["frame"].get<int>() - bought[i - 1]["frame"].get<int>() < 600; ++i)
        visit.push_back(bought[i]);
    const std::map<int, int> rank{{1, 0}, {2, 1}, {0, 2}};
    std::map<int, int> count;
    for (size_t i = 0; i < visit.size(); ++i) {
        SCOPED_TRACE(visit[i].dump());
        const int type = visit[i]["ballType"];
        ++count[type];
        if (i == 0) continue;
        EXPECT_LE(rank.at(visit[i - 1]["ballType"]), rank.at(type)) << "bought out of order";
        // Nothing but the purchase moves the Dukats in the shop.
        EXPECT_EQ(visit[i]["dukats"].get<int>(),
                  visit[i - 1]["dukats"].get<int>() - visit[i]["price"].get<int>());
        if (visit[i - 1]["ballType"] == type) {
            EXPECT_EQ(visit[i]["storedCount"].get<int>(), visit[i - 1]["storedCount"].get<int>() + 1);
        }
    }
    EXPECT_EQ(count[1], 5);
    EXPECT_EQ(count[2], 5);
    EXPECT_EQ(count[0], 10);

    // The same game stopped right after the visit's last purchase: the file holds exactly what the
    // purchases left.
    const int last = visit.back()["frame"];
    Json shortRun = Play("short", "--frames " + std::to_string(last + 5));
    ASSERT_EQ(shortRun["purchases"].size(), visit.size());
    const Json stored = Read(dir / "short" / "player-data.json");
    EXPECT_EQ(stored["account.dukats"], visit.back()["dukats"]);
    for (int type : {0, 1, 2}) {
        int after = -1;
        for (const Json& p : visit)
            if (p["ballType"] == type) after = p["storedCount"];
        EXPECT_EQ(stored["account.balls_" + std::to_string(type)], after) << "type " << type;
    }
}
