// Survival: the first stage one second after start-up, clear above the score target, loss on time
// (tested before the score) or on balls, continues, and the next stage's camera travel.
#include "Core/TelemetryRecorder.h"
#include "GameTestScene.h"
#include "Platform/Log.h"
#include "Platform/Sdk/AdNetwork.h"

#include <fstream>

namespace {
class Survival : public GameSceneTest {
protected:
    void Start(int rooms = 2) {
        Build(GameMode::Survival, std::vector<std::string>(static_cast<size_t>(rooms), Scripts::Survival));
        gm->stageEndedEvent.Subscribe([this] { ++ended; });
        gm->gameOverEvent.Subscribe([this] { ++over; });
        gm->stageStartedEvent.Subscribe([this] { ++started; });
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        // No automatic spawning in these tests unless they ask for it.
        gm->SetSpawnDelay(1e9f);
    }
    int ended = 0, over = 0, started = 0;
};
} // namespace

TEST_F(Survival, FirstStageStartsOneSecondAfterStartUp) {
    Build(GameMode::Survival, {Scripts::Survival});
    const int frames = FramesUntil([this] { return gm->StageActive(); });
    EXPECT_GE(frames * Frame, 1.0f);
    EXPECT_LE(frames * Frame, 1.0f + Frame);
    EXPECT_EQ(gm->scoreStageTarget, 5000);
    EXPECT_GE(gm->EffectSpawnTime(), 7); // between 0.25 and 0.6 of 30 s
    EXPECT_LE(gm->EffectSpawnTime(), 18);
    EXPECT_EQ(PlayTracking::LastInGameplay, -1);
    EXPECT_EQ(CountSent(VAEv::SurvivalStageStart), 1);
    ASSERT_EQ(GameAnalyticsSdk::Calls().Named("AddProgressionEvent").size(), 1u);
    EXPECT_EQ(GameAnalyticsSdk::Calls().Named("AddProgressionEvent")[0].Args["progression01"], "SURVIVAL");
}

TEST_F(Survival, ScoreEqualToTheTargetAndTimeEqualToTheLimitNeitherClearNorLose) {
    Start();
    Score(5000);
    gm->SetStageTime(30 - Frame);
    Frames(1); // stage time exactly 30
    EXPECT_TRUE(gm->StageActive());
    EXPECT_EQ(ended + over, 0);
    gm->SetStageTime(10);
    Score(1);
    Frames(1);
    EXPECT_FALSE(gm->StageActive());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(over, 0);
    EXPECT_EQ(CountSent(VAEv::SurvivalStageWin), 1);
    EXPECT_TRUE(gm->Headless().Announcements.back() == "WinStagePerfected");
    EXPECT_EQ(animator->FiredCount("Success"), 1);
}

TEST_F(Survival, TimeUpIsTestedBeforeTheScore) {
    Start();
    Score(6000);
    gm->SetStageTime(30);
    Frames(1);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(CountSent(VAEv::SurvivalGameOver), 1);
    EXPECT_EQ(AccountManager::HighScore(), 6000);
    EXPECT_EQ(animator->FiredCount("Fail"), 1);
    auto progress = GameAnalyticsSdk::Calls().Named("AddProgressionEvent");
    EXPECT_EQ(progress.back().Args["status"], "Fail");
}

TEST_F(Survival, RunningOutOfBallsLosesButABallInFlightKeepsThePlayerAlive) {
    Start();
    gm->AddBalls(0, -14);
    scoring->NotifyBallLaunch(); // the last ball is in the air
    Frames(3);
    EXPECT_TRUE(gm->StageActive());
    scoring->NotifyBallDestroy();
    Frames(1);
    EXPECT_EQ(over, 1);
    Frames(3); // repeated notices change nothing
    EXPECT_EQ(over, 1);
}

TEST_F(Survival, RecoverGameKeepsAtLeastMinTimeAndMinBalls) {
    struct Case {
        float played;
        int balls;
        float expectedTime;
        int expectedBalls;
    };
    for (const Case& c : {Case{25, 5, 15, 10}, Case{10, 12, 10, 12}}) {
        SCOPED_TRACE(c.played);
        TearDown();
        SetUp();
        ended = over = started = 0;
        Start();
        gm->SetBalls(0, c.balls);
        gm->SetStageTime(c.played);
        Score(100);
        gm->SurvivalGameOver();
        const int score = scoring->Score();
        gm->RecoverGame(15, 10);
        EXPECT_EQ(gm->StageTime(), c.expectedTime);
        EXPECT_EQ(gm->BallCounts()[0], c.expectedBalls);
        EXPECT_TRUE(gm->StageActive());
        EXPECT_EQ(started, 2);
        EXPECT_EQ(gm->RecoveryCount(), 1);
        EXPECT_EQ(scoring->Score(), score);
        EXPECT_EQ(gm->scoreStageTarget, 5000);
    }
}

TEST_F(Survival, NextStageTravelsSetsUpAtTheMidpointAndStartsOneSecondLater) {
    Start();
    Score(5001);
    Frames(1);
    ASSERT_EQ(ended, 1);
    const Vec3 secondSpot = gm->Rooms()[1]->ShootingSpot->transform().Position();
    LogCapture log;
    ASSERT_TRUE(gm->OnNextStage());
    EXPECT_EQ(gm->SurvivalStage(), 1);
    EXPECT_EQ(gm->StageID(), 1);
    EXPECT_TRUE(gm->InTransition());
    // Set-up happens when 2.25 s of the 3 s travel have passed.
    const int setup = FramesUntil([&] { return log.Contains("Stage loaded!"); });
    EXPECT_EQ(setup * Frame, 2.25f);
    EXPECT_EQ(stand->transform().Position(), secondSpot);
    const int down = FramesUntil([&] { return !gm->InTransition(); });
    EXPECT_EQ((setup + down) * Frame, 3.0f);
    const int begin = FramesUntil([&] { return gm->StageActive(); });
    EXPECT_EQ((setup + down + begin) * Frame, 3.25f);
    EXPECT_EQ(gm->scoreStageTarget, 6000);
    EXPECT_EQ(gm->StageStartScore(), 5001); // the score runs on across stages
    // The camera arrived at the mount's pose over the new stand.
    EXPECT_LT(glm::distance(camera->gameObject()->transform().Position(), secondSpot + Vec3(0, 1.5f, -2)),
              1e-4f);

    // The rooms cycle.
    Score(6001);
    Frames(1);
    ASSERT_TRUE(gm->OnNextStage());
    EXPECT_EQ(gm->StageID(), 0);
}

TEST_F(Survival, TelemetryRowsAndFileFormat) {
    Start();
    // Rows: the stage start, then one per rounded second, then the clear.
    const float clearAt = 12.375f;
    FramesUntil([&] { return gm->StageTime() >= clearAt; });
    Score(5001);
    Frames(1);
    ASSERT_EQ(ended, 1);
    TelemetryRecorder* rec = gm->Telemetry();
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(rec->FileName().has_value());
    const std::string name = rec->FileName()->filename().string();
    EXPECT_TRUE(name.starts_with("GameplayTelemetry_")) << name;
    EXPECT_TRUE(name.ends_with(".csv")) << name;
    EXPECT_EQ(name.size(), std::string("GameplayTelemetry_yy_MM_dd_HH_mm_ss.csv").size()) << name;
    rec->Close();
    std::ifstream in(dir / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "\"Time\",\"Stage\",\"Score\",\"Dukats\",\"StageDukats\",\"StageCompletion\",\"StageTimer\","
              "\"Balls0\",\"Balls1\",\"Balls2\",\"ComboMultiplier\",\"ActiveTargets\",\"BallsShot\","
              "\"TargetsHit\"");
    // Start row, seconds 1 .. 12, the clear row.
    ASSERT_EQ(lines.size(), 1u + 1 + 12 + 1);
    // Stage timer counts down: the start row shows 30 s left.
    EXPECT_EQ(lines[1].substr(lines[1].find(',') + 1), "0,0,0,0,0,30,15,0,0,1,0,0,0");
    // The clear row: 5001 of 5000 points on the 30 s scale, 17 s left (30 - 12.5 truncated).
    EXPECT_EQ(lines.back().substr(lines.back().find(',') + 1), "0,5001,0,0,30,17,15,0,0,1,0,0,0");

    // A game over takes a row but does not write it; the next flush goes to a new file.
    ASSERT_TRUE(gm->OnNextStage());
    FramesUntil([this] { return gm->StageActive(); });
    gm->SurvivalGameOver();
    EXPECT_FALSE(rec->Buffered().empty());
    EXPECT_FALSE(rec->IsOpen());
}

TEST_F(Survival, ApplicationPauseClosesTheTelemetryFile) {
    Start();
    Score(5001);
    Frames(1);
    ASSERT_TRUE(gm->Telemetry()->IsOpen());
    engine->SetApplicationPaused(true);
    EXPECT_FALSE(gm->Telemetry()->IsOpen());
    EXPECT_TRUE(AdNetwork::IsPaused());
}

TEST_F(Survival, ClosingTheTelemetryFileMakesRoomForTheNext) {
    Start();
    Score(5001);
    Frames(1);
    ASSERT_TRUE(gm->Telemetry()->IsOpen());
    const std::filesystem::path written = *gm->Telemetry()->FileName();
    // Files of earlier sessions appear while this one plays (another copy of the game, a restore).
    for (int i = 0; i < TelemetryRecorder::MaxFiles + 2; ++i)
        std::ofstream(dir / ("GameplayTelemetry_20_01_01_00_00_" + std::string(i < 10 ? "0" : "") +
                             std::to_string(i) + ".csv"))
            << "\"Time\"\n";
    engine->SetApplicationPaused(true);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        kept += entry.path().filename().string().starts_with("GameplayTelemetry_");
    EXPECT_EQ(kept, TelemetryRecorder::MaxFiles - 1);
    EXPECT_TRUE(std::filesystem::exists(written)) << "the newest, just closed, stays";
    EXPECT_FALSE(std::filesystem::exists(dir / "GameplayTelemetry_20_01_01_00_00_03.csv"));
    EXPECT_TRUE(std::filesystem::exists(dir / "GameplayTelemetry_20_01_01_00_00_04.csv"));
}

TEST_F(Survival, OnlyTheNewestTelemetryFilesAreKept) {
    // Files of earlier sessions, oldest first by the time stamp in their names.
    const int earlier = TelemetryRecorder::MaxFiles + 3;
    for (int i = 0; i < earlier; ++i) {
        const std::string stamp = "20_01_01_00_00_" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        std::ofstream(dir / ("GameplayTelemetry_" + stamp + ".csv")) << "\"Time\"\n";
    }
    std::ofstream(dir / "GameplayTelemetry_20_01_01_00_00_00.csv.1") << "\"Time\"\n";
    Start();
    Score(5001);
    Frames(1);
    ASSERT_TRUE(gm->Telemetry()->IsOpen());
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        kept += entry.path().filename().string().starts_with("GameplayTelemetry_");
    EXPECT_EQ(kept, TelemetryRecorder::MaxFiles); // the new one among them
    EXPECT_FALSE(std::filesystem::exists(dir / "GameplayTelemetry_20_01_01_00_00_00.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "GameplayTelemetry_20_01_01_00_00_00.csv.1"));
    EXPECT_TRUE(std::filesystem::exists(
        dir / ("GameplayTelemetry_20_01_01_00_00_" + std::to_string(earlier - 1) + ".csv")));
}
