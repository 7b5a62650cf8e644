// The campaign: the stage starts at the end of the first frame, is graded when its script ends,
// stores only a better grade, celebrates, fails, restarts, moves on, and leaves for the map.
#include "GameTestScene.h"
#include "Platform/Log.h"
#include "Shop/ShopContainer.h"
#include "Targets/AutoDespawner.h"

namespace {
// Fixture for scripted stages. Start builds the scene with launch parameters, counts stage ends in
// ended, and runs the one frame after which the stage is active. Win then plays the two-target
// script, where the shot count decides the grade: 3 for two shots, 0 for three. Options such as
// launchFirstTime or shopAtEnd must be set before Start, which builds the scene.
class Campaign : public GameSceneTest {
protected:
    void Start(std::vector<std::string> scripts = {Scripts::TwoTargets, Scripts::TwoTargets}) {
        useLaunchParameters = true;
        Build(GameMode::ScriptedLevels, scripts);
        gm->ProgressionScene = "Map";
        gm->stageEndedEvent.Subscribe([this] { ++ended; });
        Frames(1);
        ASSERT_TRUE(gm->StageActive());
    }
    // Plays the two-target stage with `shots` balls kicked.
    void Win(int shots) {
        // Three frames, 0.375 s, give the script time to show both targets. The shots are just
        // reported; no ball flies, and the hits go straight to the spawners.
        Frames(3);
        for (int i = 0; i < shots; ++i)
            gm->NotifyBallShot(0);
        Spawner(0)->TargetWasHit();
        Spawner(1)->TargetWasHit();
        ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 20), 0);
    }
    int ended = 0;
};
} // namespace

TEST_F(Campaign, StartsAtTheEndOfTheFirstFrameWithTheStagesStock) {
    // Start is not used here because it runs the first frame, and the test must look at the stage
    // before that frame.
    useLaunchParameters = true;
    Build(GameMode::ScriptedLevels, {Scripts::TwoTargets});
    EXPECT_FALSE(gm->StageActive());
    Frames(1);
    EXPECT_TRUE(gm->StageActive());
    EXPECT_EQ(gm->BallCounts(), (std::vector<int>{10, 0, 0}));
    EXPECT_EQ(PlayTracking::LastInGameplay, 10); // stage 0 of a scene whose first stage is the 11th
    EXPECT_EQ(gm->RetryMode(), StageIteration::FirstRunFirstTime);
    EXPECT_EQ(CountSent(VAEv::CampaignStageStart), 1);
    // The placeholder under the slot's origin made way for the room.
    auto* origin = gm->Rooms()[0]->transform()->Parent();
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->Owner()->Name(), "Origin");
    EXPECT_EQ(origin->ChildCount(), 1);
}

TEST_F(Campaign, LaunchParametersOfACompletedStageStartALaterRun) {
    launchFirstTime = false;
    Start({Scripts::TwoTargets});
    EXPECT_EQ(gm->RetryMode(), StageIteration::LaterRunFirstTime);
}

TEST_F(Campaign, PlaylistWithoutLaunchParametersZeroesTheDukats) {
    AccountManager::SetDukats(700);
    // useLaunchParameters keeps its default here, so the scene opens as a plain playlist. The 700
    // Dukats are gone right after Build, before a frame has run.
    Build(GameMode::ScriptedLevels, {Scripts::TwoTargets});
    EXPECT_EQ(AccountManager::Dukats(), 0);
    Frames(1);
    EXPECT_TRUE(gm->StageActive());
}

TEST_F(Campaign, PerfectStageStoresTheGradeAndCelebrates) {
    Start();
    GameObject* confetti = engine->ActiveScene().CreateObject("Confetti");
    gm->confettiCannons = confetti;
    LogCapture log;
    Win(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(gm->CurrentStage()->Grade(), 3);
    EXPECT_EQ(UserData::GetInt("progression.levels.Meadow_0", -1), 3);
    EXPECT_TRUE(log.Contains("Updated progression for 'progression.levels.Meadow_0' to 3"));
    EXPECT_EQ(gm->Headless().Announcements.back(), "WinStagePerfected");
    EXPECT_EQ(animator->FiredCount("Success"), 1);
    int copies = 0;
    // The cannons are copied, so the loop counts the roots whose name begins with Confetti and
    // leaves out the source object itself.
    for (GameObject* root : engine->ActiveScene().Roots())
        if (root != confetti && root->Name().starts_with("Confetti")) {
            ++copies;
            EXPECT_EQ(root->transform().LocalScale(), Vec3(0.5f));
            EXPECT_EQ(root->transform().Position().y, 0);
        }
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(gm->CameraGimmick()); // the victory spin
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    // The gate towards the next room opens.
    auto* container = engine->ActiveScene().FindFirst<ContainerCollection>()->containers[0].Get();
    EXPECT_EQ(container->gates[0]->CurrentState(), "Open");
    EXPECT_EQ(CountSent(VAEv::CampaignStageWin), 1);
    auto progress = GameAnalyticsSdk::Calls().Named("AddProgressionEvent");
    EXPECT_EQ(progress.back().Args["status"], "Complete");
    EXPECT_EQ(progress.back().Args["score"], 3);
}

// A grade is written if it beats the stored one. With nothing stored, three shots earn 0, which
// beats the -1 of a missing entry; two shots earn 3 and replace 1; three shots earn 0 and leave a
// stored 3 in place.
TEST_F(Campaign, StoredGradeOnlyRises) {
    struct Case {
        int stored;
        int shots;
        int expected;
    };
    for (const Case& c : {Case{-1, 3, 0}, Case{1, 2, 3}, Case{3, 3, 3}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        if (c.stored >= 0) UserData::SetInt("progression.levels.Meadow_0", c.stored);
        Start({Scripts::TwoTargets});
        GameObject* confetti = engine->ActiveScene().CreateObject("Confetti");
        gm->confettiCannons = confetti;
        LogCapture log;
        Win(c.shots);
        EXPECT_EQ(UserData::GetInt("progression.levels.Meadow_0", -1), c.expected);
        EXPECT_EQ(log.ContainsPart("Updated progression"), c.expected > c.stored);
        // Only a perfect stage places confetti.
        int copies = 0;
        for (GameObject* root : engine->ActiveScene().Roots())
            copies += root != confetti && root->Name().starts_with("Confetti");
        EXPECT_EQ(copies, c.shots <= 2 ? 1 : 0);
        if (c.shots > 2) {
            EXPECT_EQ(gm->Headless().Announcements.back(), "WinStageRegular");
        }
    }
}

TEST_F(Campaign, RunningOutOfBallsFailsAStageAndGradesABonusLevel) {
    // The script waits 100 s, far longer than the test runs, so what ends the stage is the loss of
    // its single ball.
    const std::string oneBall = "Regular balls 1\n0 stars: any\nSequence start:\n\tWait 100\n";
    Start({oneBall});
    gm->AddBalls(0, -1);
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 5), 0);
    EXPECT_EQ(gm->CurrentStage()->Outcome(), Outcome::Fail);
    EXPECT_EQ(gm->Headless().Announcements.back(), "StageFailed");
    EXPECT_EQ(animator->FiredCount("Fail"), 1);
    EXPECT_EQ(CountSent(VAEv::CampaignStageWin), 1); // the stage-end report carries no outcome

    TearDown();
    SetUp();
    // The same script marked as a bonus level counts the empty stock as a success, with grade 0
    // instead of a failure.
    Start({"Bonus level\n" + oneBall});
    gm->AddBalls(0, -1);
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 5), 0);
    EXPECT_EQ(gm->CurrentStage()->Outcome(), Outcome::Success);
    EXPECT_EQ(gm->CurrentStage()->Grade(), 0);
}

TEST_F(Campaign, TheNextStageIsNotFailedWhileTheCameraTravelsToIt) {
    // The first stage ends with the stock spent; on the way to the next one the player has no balls
    // until that stage starts and fills the stock, and that is no reason to fail it.
    const std::string oneBall = "Regular balls 1\n0 stars: any\nSequence start:\n\tWait 100\n";
    // The On fail block announces Failed, so an early decision against this stage would leave a
    // trace in the log.
    const std::string next = "Regular balls 5\n0 stars: any\nSequence start:\n\tWait 100\nOn fail:\n"
                             "\tAnnounce Failed\n";
    Start({oneBall, next});
    gm->AddBalls(0, -1);
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 5), 0);
    // Capturing begins after the first stage has failed, or that stage's own messages could trip
    // the two log checks at the end.
    LogCapture log;
    ASSERT_TRUE(gm->OnNextStage());
    ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
    Frames(2);
    EXPECT_FALSE(gm->CurrentStage()->IsDone());
    EXPECT_EQ(gm->BallCounts()[0], 5);
    EXPECT_FALSE(log.ContainsPart("Stage completed")) << "the next stage was decided before it began";
    EXPECT_FALSE(log.ContainsPart("Failed"));
}

TEST_F(Campaign, RestartRestoresDukatsScoreAndCountsAndMarksARetry) {
    // 100 is the balance when the stage starts, and the restart goes back to it; the later 300 is
    // dropped.
    AccountManager::SetDukats(100);
    Start();
    Frames(3);
    gm->NotifyBallShot(0);
    gm->NotifyTargetHitWithBall(0);
    Score(250);
    AccountManager::SetDukats(300);
    LogCapture log;
    EXPECT_TRUE(gm->RestartStage());
    EXPECT_TRUE(log.Contains("CLEANUP NEEDED!"));
    EXPECT_EQ(gm->RetryMode(), StageIteration::FirstRunRetry); // a retry stays a retry
    EXPECT_EQ(AccountManager::Dukats(), 100);
    EXPECT_EQ(scoring->Score(), 0);
    EXPECT_EQ(gm->GetBallsShot(0, true), 0);
    EXPECT_EQ(gm->GetBallsHit(0, true), 0);
    EXPECT_TRUE(gm->StageActive());
    EXPECT_EQ(gm->BallCounts()[0], 10);
    EXPECT_EQ(CountSent(VAEv::CampaignStageRetry), 1);
    EXPECT_EQ(CountSent(VAEv::CampaignStageStart), 2);
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(Campaign, NextStageTravelsAndReadsTheStoredGrade) {
    // A stored grade for the second stage makes it count as played before, so the mode turns to
    // LaterRunFirstTime on the way there.
    UserData::SetInt("progression.levels.Meadow_1", 2);
    Start();
    Win(2);
    LogCapture log;
    ASSERT_TRUE(gm->OnNextStage());
    EXPECT_FALSE(gm->CameraGimmick());
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_TRUE(log.Contains("LEVEL [progression.levels.Meadow_1] = 2"));
    EXPECT_EQ(gm->RetryMode(), StageIteration::LaterRunFirstTime);
    const int frames = FramesUntil([this] { return gm->StageActive(); });
    // The journey takes 26 frames of 0.125 s.
    EXPECT_EQ(frames * Frame, 3.25f);
    EXPECT_EQ(gm->StageID(), 1);
    EXPECT_EQ(PlayTracking::LastInGameplay, 11);
    // Entering the stage closes its own gate.
    auto* container = engine->ActiveScene().FindFirst<ContainerCollection>()->containers[1].Get();
    EXPECT_EQ(container->gates[0]->CurrentState(), "Closed");
}

// Three endings of a scene are played: without a shop the map follows, with a shop a first run
// goes shopping even after a restart, and a later run skips the shop. LeaveViaNext is true just
// where the map follows.
TEST_F(Campaign, AfterTheLastStageTheMapOrTheShopFollows) {
    Start({Scripts::TwoTargets});
    Win(2);
    EXPECT_FALSE(gm->OnNextStage());
    EXPECT_TRUE(PlayTracking::LeaveViaNext);
    EXPECT_EQ(engine->PendingScene(), "Map");

    TearDown();
    SetUp();
    shopAtEnd = true;
    // This hook puts the shop and its camera mount in place while the scene is built, so the first
    // stage start already finds a shop to hide.
    afterManager = [this](Scene& s) {
        GameObject* shopObject = s.CreateObject("Shop");
        gm->shop = shopObject->AddComponent<ShopContainer>();
        gm->shop->cameraMount = s.CreateObject("ShopMount", &shopObject->transform());
    };
    Start({Scripts::TwoTargets});
    EXPECT_FALSE(gm->shop->IsShown()); // a stage start hides the shop
    Win(2);
    EXPECT_FALSE(gm->OnNextStage());
    EXPECT_TRUE(gm->ShoppingMode());
    EXPECT_TRUE(gm->shop->IsShown());
    EXPECT_FALSE(PlayTracking::LeaveViaNext);
    EXPECT_EQ(CountSent(VAEv::StoreEnter), 1);

    // A restart is still a first run: the shop again.
    gm->ReturnFromShop();
    gm->RestartStage();
    Win(2);
    EXPECT_FALSE(gm->OnNextStage());
    EXPECT_TRUE(gm->ShoppingMode());
    EXPECT_FALSE(PlayTracking::LeaveViaNext);

    // A later run of the scene's last stage goes straight to the map.
    TearDown();
    SetUp();
    shopAtEnd = true;
    launchFirstTime = false;
    Start({Scripts::TwoTargets});
    Win(2);
    EXPECT_FALSE(gm->OnNextStage());
    EXPECT_TRUE(PlayTracking::LeaveViaNext);
}

TEST_F(Campaign, BackToTheMapNeedsTwoPressesAndTakesBackAnUnfinishedStagesDukats) {
    Start();
    GameObject* tooltip = engine->ActiveScene().CreateObject("Tooltip");
    tooltip->SetActive(false);
    gm->backToMapTooltip = tooltip;
    AccountManager::SetDukats(AccountManager::Dukats() + 150);

    // The first press shows the tooltip for 3 s: after 23 frames it is still up, after 24 it is
    // gone.
    gm->OnBackToCampaign();
    EXPECT_TRUE(tooltip->ActiveSelf());
    EXPECT_EQ(engine->PendingScene(), "");
    Frames(23); // 2.875 s
    EXPECT_TRUE(tooltip->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(tooltip->ActiveSelf());

    // The tooltip has lapsed, so this press counts as a first one again; the next, 0.25 s later,
    // falls within its time and leaves.
    gm->OnBackToCampaign();
    Frames(2); // 0.25 s later
    gm->OnBackToCampaign();
    EXPECT_EQ(engine->PendingScene(), "Map");
    // The stage was not finished, so the 150 Dukats gained since its start are taken back.
    EXPECT_EQ(AccountManager::Dukats(), 0);
}

TEST_F(Campaign, RestartClearsTheStagesLeftoversButNotWhatBelongsToTheScene) {
    Start();
    Scene& s = engine->ActiveScene();
    // A wreck piece flying free, and a despawner on an object that belongs to something else.
    GameObject* piece = s.CreateObject("Piece");
    // Both despawners are set to 100, far beyond the few frames run here, so what disappears is
    // the work of the restart and not of a timer.
    piece->AddComponent<AutoDespawner>()->ResetTo(100, 100);
    GameObject* holder = s.CreateObject("Holder");
    GameObject* child = s.CreateObject("Child", &holder->transform());
    child->AddComponent<AutoDespawner>()->ResetTo(100, 100);
    Handle<GameObject> pieceHandle(piece), childHandle(child);
    Frames(2);
    ASSERT_TRUE(pieceHandle);
    gm->RestartStage();
    // The frame lets the removal take effect before the handles are read. The piece was a root of
    // the scene, while the child has a parent and is kept.
    Frames(1);
    EXPECT_FALSE(pieceHandle);
    EXPECT_TRUE(childHandle);
    EXPECT_EQ(gm->Restarts(), 1);
}

TEST_F(Campaign, GoingToTheShopWithoutOneLeavesShoppingModeOff) {
    Start({Scripts::TwoTargets});
    LogCapture log;
    // Without a shop the call logs the fact and changes nothing else checked here: no shopping
    // mode, and no StoreEnter event that would report a visit.
    gm->GoToShop();
    EXPECT_FALSE(gm->ShoppingMode());
    EXPECT_TRUE(log.Contains("GameManager: this scene has no shop"));
    EXPECT_EQ(CountSent(VAEv::StoreEnter), 0);
}
