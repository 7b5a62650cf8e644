// Camera moves: pose moves run on game time (held by a pause), the spin on real time, the rig yaw
// follows the launcher, the shadow ramp eases, and time-scale ramps and pauses.
#include "GameTestScene.h"
#include "Platform/AppInfo.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/Shadows.h"

namespace {
class CameraMoves : public GameSceneTest {
protected:
    void Start() {
        Build(GameMode::Survival, {Scripts::Survival});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        gm->SetSpawnDelay(1e9f);
        gm->stageBonusTimeLimit = 1000;
    }
    Transform& Cam() { return camera->gameObject()->transform(); }
    GameObject* Marker(Vec3 at) {
        GameObject* m = engine->ActiveScene().CreateObject("Marker");
        m->transform().SetPosition(at);
        return m;
    }
};
} // namespace

TEST_F(CameraMoves, PoseMoveTakesItsTimeAtScaleOneAndHoldsAtScaleZero) {
    Start();
    GameObject* marker = Marker({10, 2, 0});
    const Vec3 from = Cam().Position();
    gm->MoveCameraTo(marker, 1);
    EXPECT_FALSE(gm->CameraAttached());
    Time::SetTimeScale(0);
    Frames(20);
    EXPECT_EQ(Cam().Position(), from);
    EXPECT_FALSE(gm->CameraAttached());
    Time::SetTimeScale(1);
    const int frames = FramesUntil([this] { return gm->CameraAttached(); });
    EXPECT_EQ(frames * Frame, 1.0f);
    EXPECT_EQ(Cam().Position(), marker->transform().Position());

    // Time 0 jumps at once and leaves the camera attached.
    gm->MoveCameraTo(Marker({0, 9, 0}), 0);
    EXPECT_EQ(Cam().Position(), Vec3(0, 9, 0));
    EXPECT_TRUE(gm->CameraAttached());
}

TEST_F(CameraMoves, SpinRunsOnRealTimeAndDrivesTheTimeScale) {
    Start();
    const Vec3 from = Cam().Position();
    const Quat rot = Cam().Rotation();
    gm->SpinCameraAround({0, 0.25f, 3});
    EXPECT_TRUE(gm->CameraGimmick());
    EXPECT_EQ(Time::TimeScale(), 0); // the game freezes at once ...
    EXPECT_FALSE(gm->PlayerInControl());
    Frames(static_cast<int>(0.5f / Frame));
    EXPECT_NEAR(Time::TimeScale(), 0.1f, 1e-6f); // ... spins at a tenth ...
    Frames(static_cast<int>(3 / Frame) + 1);
    EXPECT_GT(Time::TimeScale(), 0.1f); // ... and speeds up again over the last 0.7 s
    const int rest = FramesUntil([this] { return !gm->CameraGimmick(); });
    EXPECT_GT(rest, 0);
    EXPECT_LE((rest + 29) * Frame, 0.5f + 3 + 0.7f + 2 * Frame);
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(Cam().Position(), from);
    EXPECT_EQ(Cam().Rotation(), rot);
}

TEST_F(CameraMoves, SpinAroundALowPointCirclesAtHeightOne) {
    Start();
    gm->StartRoutine(gm->DoCameraSpin({0, 0, 3}, 2, 1, 1, false));
    Frames(static_cast<int>(0.5f / Frame) + static_cast<int>(1.5f / Frame));
    // Mid-spin, on the far side of the point; the camera is smoothed towards the arc at height 1.
    EXPECT_NEAR(Cam().Position().y, 1.0f, 0.6f);
    EXPECT_GT(Cam().Position().z, 3);
}

TEST_F(CameraMoves, RigYawFollowsTheLauncherUnlessTheCameraIsTaken) {
    Start();
    launcher->cameraPivot->transform().SetRotation(Rotations::AngleAxis(40, Vectors::Up));
    Frames(16); // 2 s of smoothing (0.15 s)
    EXPECT_NEAR(spinner->transform().EulerAngles().y, 40, 0.5f);
    gm->MoveCameraTo(Marker({0, 3, 0}), 5);
    launcher->cameraPivot->transform().SetRotation(Rotations::AngleAxis(-30, Vectors::Up));
    Frames(8);
    EXPECT_NEAR(spinner->transform().EulerAngles().y, 40, 0.5f);
}

TEST_F(CameraMoves, ShadowDistanceEasesOverRealTime) {
    Start();
    EXPECT_EQ(Shadows::Distance(), 20);
    Time::SetTimeScale(0); // real time: a pause does not hold it
    gm->RampShadowDistance(4, 1);
    Frames(4);
    EXPECT_NEAR(Shadows::Distance(), 12, 1e-4f); // half way, eased
    Frames(4);
    EXPECT_EQ(Shadows::Distance(), 4);
    gm->RampShadowDistance(20, 0);
    EXPECT_EQ(Shadows::Distance(), 20);
}

TEST_F(CameraMoves, PauseRampsAndResumesToTheScaleBeforeIt) {
    Start();
    gm->PauseTheGame(true, 1);
    EXPECT_FALSE(gm->IsTimescalingAvailable());
    Frames(4);
    EXPECT_NEAR(Time::TimeScale(), 0.5f, 1e-5f);
    // Pausing during the ramp stops it; the resume gives back the game's speed, not the half speed
    // the pause ramp had reached (that would leave the game slowed for good).
    gm->PauseTheGame(true, 0);
    EXPECT_EQ(Time::TimeScale(), 0);
    gm->PauseTheGame(false, 0);
    EXPECT_EQ(Time::TimeScale(), 1);
    Time::SetTimeScale(0.5f); // an effect's own speed is kept through a pause
    gm->PauseTheGame(true, 0);
    gm->PauseTheGame(false, 0);
    EXPECT_NEAR(Time::TimeScale(), 0.5f, 1e-5f);
    gm->PauseTheGame(false, 0.5f);
    Frames(5);
    EXPECT_TRUE(gm->IsTimescalingAvailable());
    // The stage clock stood still while paused; the gameplay clock did not.
    const float stage = gm->StageTime();
    const float total = gm->TotalGameplayTime();
    gm->PauseTheGame(true, 0);
    Frames(8);
    EXPECT_EQ(gm->StageTime(), stage);
    EXPECT_EQ(gm->TotalGameplayTime(), total + 1);
}

// A win's spin and a show-off hit's spin write the speed every frame: an open menu holds the game
// still through all of it, and closing the menu gives back the speed the game has without the pause.
TEST_F(CameraMoves, APauseHoldsThroughASpinAndResumesAtTheSpeedAfterIt) {
    struct Case {
        const char* name;
        float initial, spin;
        float pauseAfter; // seconds into the spin
    };
    for (const Case& c : {Case{"campaign win", 0.5f, 0.3f, 0.25f}, Case{"show-off hit", 0, 0.1f, 1.5f},
                          Case{"during the last speed-up", 0.5f, 0.3f, 3.8f}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start();
        gm->StartRoutine(gm->DoCameraSpin({0, 0.25f, 3}, 3, c.initial, c.spin, false));
        Frames(static_cast<int>(c.pauseAfter / Frame));
        gm->PauseTheGame(true, 0.5f);
        Frames(static_cast<int>(0.5f / Frame) + 1);
        for (int i = 0; i < static_cast<int>(5 / Frame); ++i) {
            Frames(1);
            ASSERT_EQ(Time::TimeScale(), 0) << "the game ran under the menu " << i * Frame << " s in";
        }
        EXPECT_FALSE(gm->CameraGimmick()) << "the spin runs on real time and ends under the menu";
        const float stage = gm->StageTime();
        Frames(4);
        EXPECT_EQ(gm->StageTime(), stage);
        gm->PauseTheGame(false, 1.5f);
        Frames(static_cast<int>(1.5f / Frame) + 2);
        EXPECT_EQ(Time::TimeScale(), 1);
        EXPECT_TRUE(gm->IsTimescalingAvailable());
    }
}

TEST_F(CameraMoves, RoomsAreFrozenOnlyWithMoreThanThreeRooms) {
    for (int rooms : {3, 4}) {
        SCOPED_TRACE(rooms);
        TearDown();
        SetUp();
        Build(GameMode::Survival, std::vector<std::string>(static_cast<size_t>(rooms), Scripts::Survival));
        int frozen = 0;
        for (SpawnerRoom* r : gm->Rooms())
            frozen += r->Frozen();
        EXPECT_EQ(frozen, rooms > 3 ? rooms - 1 : 0);
        EXPECT_FALSE(gm->CurrentRoom()->Frozen());
    }
}

TEST_F(CameraMoves, SpeedKeyTogglesSlowMotion) {
    Start();
    AppInfo::SetDebugRun(true);
    engine->GetInput().KeyPressed('m');
    Frames(1);
    EXPECT_NEAR(Time::TimeScale(), 0.1f, 1e-6f);
    engine->GetInput().KeyReleased('m');
    Frames(1);
    engine->GetInput().KeyPressed('m');
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), 1);
    AppInfo::SetDebugRun(false);
}

TEST_F(CameraMoves, SpeedKeyActsOnlyInADebugRunAndNeverUnderAMenu) {
    Start();
    struct Case {
        bool Debug, MenuOpen, Slows;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        AppInfo::SetDebugRun(c.Debug);
        engine->GetInput().HoldBackPlayKeys(c.MenuOpen);
        Time::SetTimeScale(1);
        engine->GetInput().KeyPressed('m');
        Frames(1);
        engine->GetInput().KeyReleased('m');
        EXPECT_EQ(Time::TimeScale() < 1, c.Slows) << "debug " << c.Debug << ", menu " << c.MenuOpen;
    }
    AppInfo::SetDebugRun(false);
    engine->GetInput().HoldBackPlayKeys(false);
}
