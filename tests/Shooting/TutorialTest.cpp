// The controls tutorial, started by a stage's "Tutorial" line: a simulated finger takes the aim
// panel's place, draws its loop, turns the aim towards the named spawner and kicks through the same
// aim operations and kick a player's drag uses.
#include "KickScene.h"

#include "GameUI/Announcer.h"
#include "Platform/Log.h"

#include <algorithm>

namespace {
std::string TutorialScript(const std::string& tag) {
    return "Title Learn\nRegular balls 10\n0 stars: any\nFirst time:\n\tTutorial " + tag +
           "\nSequence start:\n\tWait 30\n";
}

class Tutorial : public KickSceneTest {
protected:
    void Begin(const std::string& tag, int width = static_cast<int>(Height)) {
        // Spawners straight ahead, 45 degrees to the right, and a little to the left of the spot, at
        // the height of the shipped boards' middles.
        spawnerPositions = {{0, 1.8f, 10}, {15, 1.8f, 10}, {-3, 1.8f, 10}, {0, 1.8f, 16}};
        Start(GameMode::ScriptedLevels, {TutorialScript(tag)});
        engine->GetInput().SetScreenSize(width, static_cast<int>(Height));
        launcher->yawMax = 60; // room for the 45-degree target
        hand = engine->ActiveScene().CreateObject("Hand");
        hand->SetActive(false);
        launcher->handIcon = hand;
        engine->ActiveScene().CreateObject("Announcer")->AddComponent<Announcer>();
    }

    // The yaw from the ball's spawn point to a spawner, in degrees to the right of forward.
    float YawTo(int spawner) {
        const Vec3 d =
            Spawner(spawner)->transform()->Position() - launcher->ballSpawn->transform().Position();
        return glm::degrees(std::atan2(d.x, d.z));
    }

    // The tutorial's eased movements are sampled once a frame, so they run at a player's frame rate.
    static constexpr float Tick = 1.0f / 64;
    void Step(int n) { engine->RunFrames(n, Tick); }
    template <class F> int StepUntil(F done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Step(1);
            if (done()) return i;
        }
        return -1;
    }

    GameObject* hand = nullptr;
};

struct AimCase {
    const char* Tag;
    int Spawner;
    float Yaw; // what the aim must turn to
};

class TutorialAim : public Tutorial, public ::testing::WithParamInterface<AimCase> {};

TEST_P(TutorialAim, TheFingerAimsAtTheNamedSpawnerAndKicksThroughTheRealAimPath) {
    {
        const AimCase& c = GetParam();
        LogCapture log;
        Begin(c.Tag);
        ASSERT_GT(StepUntil([&] { return launcher->IsTutorialRunning(); }, 64), 0);
        EXPECT_NEAR(YawTo(c.Spawner), c.Yaw, 0.01f);
        AimPanel* panel = gm->GetGameComponent<AimPanel>();
        EXPECT_FALSE(panel->Enabled()) << "the player's touches must not aim while the tutorial does";
        // A real press meanwhile goes nowhere.
        engine->GetInput().PointerPressed(0, {Height / 2, Height / 2});
        Step(1);
        EXPECT_FALSE(panel->IsDragging());
        engine->GetInput().PointerReleased(0, {Height / 2, Height / 2});

        ASSERT_GT(StepUntil([&] { return launcher->tutorialDragging; }, 64), 0);
        EXPECT_TRUE(hand->ActiveSelf());
        Step(10);
        EXPECT_GT(launcher->AimDotAlpha(), 0.9f) << "the aim dot shows as for a player's drag";
        BallProjectile* held = launcher->CurrentBall();
        ASSERT_NE(held, nullptr);

        // Until the release the aim has been turned the way a drag turns it.
        Vec2 aimAtRelease{0, 0};
        ASSERT_GT(StepUntil(
                      [&] {
                          if (launcher->tutorialDragging) aimAtRelease = launcher->CurrentAim();
                          return !launcher->IsTutorialRunning();
                      },
                      640),
                  0);
        EXPECT_NEAR(aimAtRelease.x, c.Yaw, 0.5f);
        EXPECT_FALSE(hand->ActiveSelf());
        EXPECT_TRUE(panel->Enabled());

        // The kick leaves 0.215 s after the release like a player's, but it is a demonstration: the
        // ball goes back to the stock and the shot does not count against the stage's grades.
        ASSERT_GT(StepUntil([&] { return held->Launched(); }, 32), 0);
        EXPECT_EQ(launcher->Kicks(), 1);
        EXPECT_EQ(gm->CurrentStage()->BallShots, 0);
        EXPECT_EQ(gm->BallCounts()[0], 10);
        const Vec3 from = launcher->ballSpawn->transform().Position();
        Step(10);
        const Vec3 d = held->transform()->Position() - from;
        EXPECT_NEAR(glm::degrees(std::atan2(d.x, d.z)), c.Yaw, 0.5f)
            << "the ball flies where the aim pointed";
        // And on through the spot it was shown (a target's middle), not over or short of it.
        const Vec3 spot = Spawner(c.Spawner)->transform()->Position();
        float closest = glm::length(held->transform()->Position() - spot);
        for (int i = 0; i < 96 && held->Launched(); ++i) {
            Step(1);
            closest = std::min(closest, glm::length(held->transform()->Position() - spot));
        }
        EXPECT_LT(closest, 0.3f) << "the pitch " << aimAtRelease.y << " misses the spot";

        int drag = 0, release = 0;
        for (const LogLine& line : log.Lines()) {
            drag += line.Text == "DISPLAY: Drag to aim."; // the tests run as a desktop, with a mouse
            release += line.Text == "DISPLAY: Release to shoot!";
        }
        EXPECT_EQ(drag, 1);
        EXPECT_EQ(release, 1);
    }
}

// Straight ahead, 45 degrees to the right, a little to the left.
INSTANTIATE_TEST_SUITE_P(Targets, TutorialAim,
                         ::testing::Values(AimCase{"A.0", 0, 0}, AimCase{"A.1", 1, 45},
                                           AimCase{"A.2", 2, -11.31f}));

TEST_F(Tutorial, TheLoopOnAPortraitScreenIsCentredAtAQuarterOfTheHeight) {
    Begin("A.0", static_cast<int>(Height * 0.5625f));
    ASSERT_GT(StepUntil([&] { return launcher->tutorialDragging; }, 64), 0);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    Vec3 first = launcher->simulatedPointer;
    // The loop takes 3 s of real time; stop just before the aim towards the target begins.
    for (int i = 0; i < static_cast<int>(2.95f / Tick); ++i) {
        const Vec3 p = launcher->simulatedPointer;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        Step(1);
    }
    EXPECT_NEAR(first.x, 0.365625f - 0.084375f, 1e-3f) << "the finger starts at the loop's leftmost point";
    EXPECT_NEAR(first.y, 0.25f, 1e-3f);
    EXPECT_NEAR((minX + maxX) / 2, 0.365625f, 2e-3f);
    EXPECT_NEAR(maxX - minX, 2 * 0.084375f, 2e-3f);
    EXPECT_NEAR((minY + maxY) / 2, 0.25f, 2e-3f);
    EXPECT_NEAR(maxY - minY, 2 * 0.028125f, 2e-3f);
}

TEST_F(Tutorial, ARestartInTheMiddleGivesTheControlsBack) {
    Begin("A.0");
    ASSERT_GT(StepUntil([&] { return launcher->tutorialDragging; }, 64), 0);
    ASSERT_TRUE(gm->RestartStage());
    Step(3);
    EXPECT_FALSE(launcher->IsTutorialRunning());
    EXPECT_FALSE(hand->ActiveSelf());
    EXPECT_TRUE(gm->GetGameComponent<AimPanel>()->Enabled());
    // A restart is not a first play: the first-time tutorial does not come again.
    Step(128);
    EXPECT_FALSE(launcher->IsTutorialRunning());
}

TEST_F(Tutorial, WithoutControlItKicksNothingYetStillGivesThePanelBack) {
    spawnerPositions = {{0, 0, 10}, {15, 0, 10}, {-3, 0, 10}, {0, 0, 16}};
    Start(GameMode::ScriptedLevels,
          {"Title Locked\nRegular balls 10\n0 stars: any\nFirst time:\n\tInput off\n"
           "\tTutorial A.0\nSequence start:\n\tWait 30\n"});
    ASSERT_GT(StepUntil([&] { return launcher->IsTutorialRunning(); }, 64), 0);
    const Vec2 aim = launcher->CurrentAim();
    ASSERT_GT(StepUntil([&] { return !launcher->IsTutorialRunning(); }, 640), 0);
    EXPECT_EQ(launcher->CurrentAim().x, aim.x)
        << "the launcher takes no aim while the player is not in control";
    Step(32);
    EXPECT_EQ(launcher->Kicks(), 0);
    EXPECT_EQ(gm->BallCounts()[0], 10);
    EXPECT_TRUE(gm->GetGameComponent<AimPanel>()->Enabled());
}

TEST_F(Tutorial, ATagTheRoomLacksIsReportedAndThePlayGoesOn) {
    LogCapture log;
    Begin("Z.9");
    Step(30);
    EXPECT_FALSE(launcher->IsTutorialRunning());
    EXPECT_TRUE(gm->StageActive());
    EXPECT_TRUE(log.Contains("Tutorial error: spawner 'Z.9' does not exist!"));
}
} // namespace
