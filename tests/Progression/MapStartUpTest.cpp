// The map's start-up after each way of coming back: the first run that skips it, the next button
// with the next scene's gate open or shut, a new stage unlocked, the campaign just completed, a
// return from survival, and a gate that opened since the last visit.
#include "MapTestScene.h"

#include "Targets/PositionSlider.h"

namespace {
// As the game leaves the map for a stage and plays it: the tracking of that moment.
void LeftMapFor(int selected, int stars, int unlocked, bool completed = false) {
    ProgRoomGenerator::firstStart = false;
    PlayTracking::LastSelected = selected;
    PlayTracking::LastInGameplay = selected;
    PlayTracking::LastStarsCollected = stars;
    PlayTracking::LastUnlocked = unlocked;
    PlayTracking::LastCampaignCompleted = completed;
}
} // namespace

TEST_F(MapTest, TheFirstRunGoesStraightToTheFirstStage) {
    WriteCampaign({{"A", {false, false}, 0}, {"B", {false}, 0}});
    ASSERT_TRUE(AccountManager::FirstRun());
    LogCapture log;
    LoadMap();
    EXPECT_TRUE(log.Contains("First run, going straight to the stage..."));
    EXPECT_FALSE(AccountManager::FirstRun());
    EXPECT_EQ(PlayTracking::LastUnlocked, 0);
    Frames(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "game-A");
    EXPECT_EQ(GameManager::sceneName, "A");
    EXPECT_EQ(GameManager::stageStart, 0);
    EXPECT_EQ(GameManager::stageAnchor, 0);
    EXPECT_TRUE(GameManager::stageFirstTime);
    EXPECT_FALSE(GameManager::shopAtEnd) << "two scenes: the shop waits for the last";
    // The next start of the game shows the map.
    LoadMap();
    Frames(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
}

TEST_F(MapTest, TheNextButtonAtASceneEndPlaysOnWhenTheGateIsOpen) {
    WriteCampaign({{"A", {false, false}, 0}, {"B", {false, false}, 0}});
    Returning();
    struct Case {
        int LastStars;
        bool GateOpen;
    } cases[] = {{3, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.GateOpen);
        Records({{"A_0", 3}, {"A_1", c.LastStars}});
        LeftMapFor(0, 0, 0);
        PlayTracking::LastInGameplay = 1; // played on to A's last stage
        PlayTracking::LeaveViaNext = true;
        LoadMap();
        EXPECT_FALSE(PlayTracking::LeaveViaNext);
        Frames(1);
        if (c.GateOpen) {
            EXPECT_EQ(engine->ActiveScene().Name(), "game-B");
            EXPECT_EQ(GameManager::sceneName, "B");
            EXPECT_EQ(GameManager::stageStart, 0);
            EXPECT_EQ(GameManager::stageAnchor, 2);
            EXPECT_TRUE(GameManager::stageFirstTime);
            EXPECT_TRUE(GameManager::shopAtEnd);
            EXPECT_EQ(PlayTracking::LastSelected, 2);
            EXPECT_EQ(PlayTracking::LastStarsCollected, 6);
        } else {
            EXPECT_EQ(engine->ActiveScene().Name(), "map");
            EXPECT_FLOAT_EQ(Dragger().Point().z, MarkerZ(1)) << "the camera stands at the stage played";
        }
    }
}

TEST_F(MapTest, ANewlyUnlockedStageGetsTheArrowAndTheCameraGlidesThere) {
    WriteCampaign({{"A", {false, false, false}, 0}});
    Returning();
    Records({{"A_0", 2}});
    LeftMapFor(0, 0, 0);
    LoadMap();
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
    GameObject* here = Find("YouWereHere");
    GameObject* next = Find("NextLevel");
    ASSERT_TRUE(here->ActiveSelf());
    ASSERT_TRUE(next->ActiveSelf());
    const Vec3 m0 = Marker(0)->transform()->Position(), m1 = Marker(1)->transform()->Position();
    EXPECT_FLOAT_EQ(m0.x, 4);
    EXPECT_NEAR(here->transform().Position().x, -3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(here->transform().Position().z, m0.z);
    EXPECT_NEAR(next->transform().Position().x, 3.4f, 1e-4f);
    EXPECT_FLOAT_EQ(next->transform().Position().z, m1.z);
    // The arrow points across to the marker: turned round on the left side only.
    auto yaw = [](GameObject* o) { return o->transform().Children()[0]->LocalRotation(); };
    EXPECT_NEAR(std::abs(yaw(here).y), 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(yaw(next).w), 1.0f, 1e-4f);
    // The first stage stands too near the avenue's start for the camera to centre on it: the camera
    // waits as near it as the start lets it go, then glides on to the new stage.
    const float near = Dragger().Reachable(m0).z;
    EXPECT_GT(near, m0.z);
    EXPECT_LT(near, m1.z);
    EXPECT_FLOAT_EQ(Dragger().Point().z, near);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(Dragger().Point().z, near);
    Seconds(3);
    EXPECT_NEAR(Dragger().Point().z, m1.z, 0.01f);
}

TEST_F(MapTest, CompletingTheCampaignGlidesToTheSurvivalEntrance) {
    WriteCampaign({{"A", {false, false}, 0}});
    Returning();
    Records({{"A_0", 3}, {"A_1", 3}});
    LeftMapFor(1, 3, 1);
    PlayTracking::LeaveViaNext = true;
    LoadMap();
    Frames(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map") << "a completed campaign has no next stage";
    EXPECT_FALSE(Find("NextLevel")->ActiveSelf());
    EXPECT_FLOAT_EQ(Dragger().Point().z, MarkerZ(1));
    Seconds(3);
    EXPECT_NEAR(Dragger().Point().z, Dragger().boxMax.z, 0.01f);

    // Back again from survival after that: the camera starts at the entrance, no marker of a stage played.
    PlayTracking::LastInGameplay = -1;
    PlayTracking::LastSelected = -1;
    PlayTracking::LastCampaignCompleted = true;
    LoadMap();
    EXPECT_FALSE(Find("YouWereHere")->ActiveSelf());
    EXPECT_FLOAT_EQ(Dragger().Point().z, Dragger().boxMax.z);
}

TEST_F(MapTest, BackFromSurvivalTheCameraStandsAtTheLastUnlockedStage) {
    WriteCampaign({{"A", {false, false, false}, 0}});
    Returning();
    Records({{"A_0", 3}});
    LeftMapFor(-1, 3, 1);
    LoadMap();
    EXPECT_FALSE(Find("YouWereHere")->ActiveSelf());
    EXPECT_TRUE(Find("NextLevel")->ActiveSelf());
    EXPECT_FLOAT_EQ(Dragger().Point().z, MarkerZ(1));
    Seconds(3);
    EXPECT_FLOAT_EQ(Dragger().Point().z, MarkerZ(1)) << "nothing new to glide to";
}

TEST_F(MapTest, AGateOpenedSinceTheLastVisitIsShownOpening) {
    WriteCampaign({{"A", {false, false}, 0}, {"B", {false}, 0}});
    Returning();
    Records({{"A_0", 3}, {"A_1", 3}});
    LeftMapFor(1, 3, 1);
    LoadMap();
    GameObject* marker = Find("GateUnlock");
    GameObject* pivot = Find("GateUnlock/Pivot");
    ASSERT_TRUE(marker->ActiveSelf());
    ASSERT_TRUE(pivot->ActiveSelf());
    // At the gate area of A's section: its end, less the gate's length.
    EXPECT_FLOAT_EQ(marker->transform().Position().z, Find("Progression/B")->transform().Position().z - 8);
    std::vector<PositionSlider*> leaves;
    Find("Progression/A/Gate")->GetComponentsInChildren<PositionSlider>(leaves, true);
    ASSERT_EQ(leaves.size(), 2u);
    for (PositionSlider* s : leaves)
        EXPECT_TRUE(s->Moving());
    Seconds(2.5f);
    for (PositionSlider* s : leaves) {
        EXPECT_FALSE(s->Moving());
        EXPECT_EQ(s->CurrentState(), "Open");
    }
    Seconds(0.5625f); // 3.0625 s
    EXPECT_TRUE(pivot->ActiveSelf());
    const float s = pivot->transform().LocalScale().x;
    EXPECT_GT(s, 0.0f);
    EXPECT_LT(s, 1.0f);
    Seconds(0.25f);
    EXPECT_FALSE(pivot->ActiveSelf());
}
