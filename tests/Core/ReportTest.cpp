// The analytics reports: event type by mode, parameter keys in their fixed order, and the values
// that the rules name.
#include "Analytics/Reports/AdComplete.h"
#include "Analytics/Reports/AdStart.h"
#include "Analytics/Reports/AdUnavailable.h"
#include "Analytics/Reports/BallPurchase.h"
#include "Analytics/Reports/DukatTargetHit.h"
#include "Analytics/Reports/GameOver.h"
#include "Analytics/Reports/StageEnd.h"
#include "Analytics/Reports/StageRestart.h"
#include "Analytics/Reports/StageStart.h"
#include "Analytics/Reports/StoreEnter.h"
#include "Analytics/Reports/StoreLeave.h"
#include "GameTestScene.h"

namespace {
// Keeps the order in which the report holds its entries, so comparing two lists checks the order
// as well as the names.
std::vector<std::string> Keys(const GenericReport& r) {
    std::vector<std::string> keys;
    for (auto& [k, v] : r.Data())
        keys.push_back(k);
    return keys;
}
using K = std::vector<std::string>;
// Runs of keys that several reports share. A change here alters the expectation for each report
// that joins the run in.
const K header = {"GameMode", "StageID", "StageKey", "Score", "Dukats"};
const K stock = {"BallCount_Type0", "BallCount_Type1", "BallCount_Type2"};
const K totals = {"DukatsDelta",    "TargetsSpawned",  "BallShots_Type0", "BallHits_Type0", "BallShots_Type1",
                  "BallHits_Type1", "BallShots_Type2", "BallHits_Type2",  "GameplayTime"};
// Appends the parts in the order given, without sorting or removing duplicates, so a key listed
// twice would show up as a mismatch.
K Join(std::initializer_list<K> parts) {
    K all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class Reports : public GameSceneTest {
protected:
    // Builds a running stage for the reports to read. A failed assertion in here ends only this
    // helper, not the test that called it.
    void Start(GameMode mode) {
        // Set before Build, so that it is already in force while the scene is put together.
        useLaunchParameters = true;
        Build(mode, {mode == GameMode::Survival ? Scripts::Survival : Scripts::TwoTargets});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        // A delay this long keeps automatic spawning from changing the target counts while a test
        // runs.
        gm->SetSpawnDelay(1e9f);
    }
};
} // namespace

TEST_F(Reports, KeysAndOrderOfEveryReport) {
    Start(GameMode::Survival);
    // One row per report: the name labels a failure, and the type and keys are compared with what
    // the built report gives.
    struct Case {
        const char* name;
        std::unique_ptr<GenericReport> report;
        VAEv type;
        K keys;
    };
    // A plain array, because a vector made from a braced list would have to copy each Case, which
    // the unique_ptr forbids. Some rows spell their keys out since the shared runs do not fit:
    // StageEnd has TimeElapsed right after DukatsDelta, DukatTargetHit puts DukatsGained before
    // Dukats, and BallPurchase has no Score.
    Case cases[] = {
        {"StageStart", std::make_unique<StageStart>(*gm), VAEv::SurvivalStageStart,
         Join({header, {"GameplayTime"}, stock})},
        {"StageRestart", std::make_unique<StageRestart>(*gm), VAEv::SurvivalRestart,
         Join({header, {"GameplayTime"}, stock})},
        {"GameOver", std::make_unique<GameOver>(*gm), VAEv::SurvivalGameOver, Join({header, totals})},
        {"StageEnd", std::make_unique<StageEnd>(*gm), VAEv::SurvivalStageWin,
         Join({header,
               {"DukatsDelta", "TimeElapsed", "TargetsSpawned", "BallShots_Type0", "BallHits_Type0",
                "BallShots_Type1", "BallHits_Type1", "BallShots_Type2", "BallHits_Type2", "GameplayTime"}})},
        {"DukatTargetHit",
         std::make_unique<DukatTargetHit>(*gm, 50),
         VAEv::DukatTargetHit,
         {"GameMode", "StageID", "StageKey", "Score", "DukatsGained", "Dukats", "GameplayTime"}},
        {"StoreEnter", std::make_unique<StoreEnter>(*gm), VAEv::StoreEnter, Join({header, {"GameplayTime"}})},
        {"BallPurchase", std::make_unique<BallPurchase>(*gm, 1), VAEv::StoreBallBuy,
         Join({{"GameMode", "StageID", "StageKey", "Dukats", "DukatsDelta", "BallName"},
               stock,
               {"GameplayTime"}})},
        {"StoreLeave", std::make_unique<StoreLeave>(*gm, 12.5f, std::vector<int>{0, 3, 1}, 150),
         VAEv::StoreLeave,
         Join({header,
               {"DukatsDelta", "GameplayTime", "ShoppingTime", "BallsPurchased_Type0", "BallsPurchased_Type1",
                "BallsPurchased_Type2"}})},
        {"AdStart", std::make_unique<AdStart>(*gm, "SurvivalContinue"), VAEv::AdStart,
         Join({{"AdPurpose"}, header, totals})},
        {"AdComplete", std::make_unique<AdComplete>(*gm, "SurvivalContinue"), VAEv::AdComplete,
         Join({{"AdPurpose"}, header, totals})},
        {"AdUnavailable", std::make_unique<AdUnavailable>(*gm, "RetryBonus"), VAEv::AdUnavailable,
         Join({{"AdPurpose"}, header, totals})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Keys(*c.report), c.keys) << c.name;
        EXPECT_EQ(c.report->Key(), c.type) << c.name;
    }
}

TEST_F(Reports, SurvivalStageNumbersAndStoreDeltas) {
    Start(GameMode::Survival);
    // The stage is counted from zero here and from one in the report, so 3 is reported as StageID
    // 4.
    gm->SetSurvivalStage(3);
    const StageStart start(*gm);
    EXPECT_EQ(*start.Data().Find("StageID"), AnalyticsValue(4));
    EXPECT_EQ(*start.Data().Find("StageKey"), AnalyticsValue("SURVIVAL"));
    EXPECT_EQ(*start.Data().Find("GameMode"), AnalyticsValue("Survival"));
    EXPECT_EQ(*start.Data().Find("BallCount_Type0"), AnalyticsValue(15));

    const BallPurchase bought(*gm, 1);
    // A purchase is reported as a negative change: one ball of type 1 gives -50.
    EXPECT_EQ(*bought.Data().Find("DukatsDelta"), AnalyticsValue(-50));
    EXPECT_EQ(*bought.Data().Find("BallName"), AnalyticsValue("Bomb"));
    // The last argument is reported with its sign turned: -150 goes in and 150 comes out.
    const StoreLeave left(*gm, 3, {0, 3, 0}, -150);
    EXPECT_EQ(*left.Data().Find("DukatsDelta"), AnalyticsValue(150));

    // One shot and one hit, both with ball type 1, so they must appear under the Type1 keys.
    gm->NotifyBallShot(1);
    gm->NotifyTargetHitWithBall(1);
    // Adds to the present balance instead of setting a fixed one, so the expected delta is 70
    // whatever the account held. Building the purchase and store reports above changed no balance,
    // or the delta would differ.
    AccountManager::SetDukats(AccountManager::Dukats() + 70);
    const GameOver over(*gm);
    EXPECT_EQ(*over.Data().Find("BallShots_Type1"), AnalyticsValue(1));
    EXPECT_EQ(*over.Data().Find("BallHits_Type1"), AnalyticsValue(1));
    EXPECT_EQ(*over.Data().Find("DukatsDelta"), AnalyticsValue(70));
}

// The same report classes as in survival must pick other event types here: a game over becomes a
// stage failure, a stage end a campaign win and a restart a retry.
TEST_F(Reports, CampaignReportsUseTheCampaignEventsAndKeys) {
    Start(GameMode::ScriptedLevels);
    EXPECT_EQ(GameOver(*gm).Key(), VAEv::CampaignStageFail);
    EXPECT_EQ(StageEnd(*gm).Key(), VAEv::CampaignStageWin);
    EXPECT_EQ(StageRestart(*gm).Key(), VAEv::CampaignStageRetry);
    const StageStart start(*gm);
    EXPECT_EQ(start.Key(), VAEv::CampaignStageStart);
    // Survival reports one fixed key for its stages; a campaign stage has a key of its own, ending
    // in its index within the scene, here 0.
    EXPECT_EQ(*start.Data().Find("StageKey"), AnalyticsValue("progression.levels.Meadow_0"));
    EXPECT_EQ(*start.Data().Find("StageID"), AnalyticsValue(11)); // anchor 10, first stage of the scene
    EXPECT_EQ(*start.Data().Find("GameMode"), AnalyticsValue("ScriptedLevels"));
}
