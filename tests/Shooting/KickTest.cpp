// A kick from the finger to the score: the drag turns the aim, the release kicks 0.215 s later, the
// ball flies the predicted path into the target, which scores, breaks and tells the stage script.
#include "KickScene.h"

#include "Logic/Outcome.h"
#include "Platform/Log.h"

namespace {
// Each test loads this script through Start and runs frames until a target stands and a ball is
// held. It then aims by pointer events or direct launcher calls, steps time and reads the outcome
// back from the launcher, the game manager and scoring. Steps of 10 ms are used wherever the kick
// delay, cooldown or ball lifetime is measured. Pointer events take effect only when a frame runs,
// so a frame must follow each press or release before its result is checked.
const std::string OneTarget = "Title One\nRegular balls 10\n0 stars: any\n3 stars: B2\nSequence start:\n"
                              "\tHit all:\n\t\t+A.0\n\t\t---\n";

class Kick : public KickSceneTest {
protected:
    // Runs 10 ms frames until `done`; the simulated seconds it took, or -1.
    template <class F> float SecondsUntil(F done, float limit = 5) {
        // The condition is tested after each frame, so one that already holds still costs a frame
        // and gives 0.01, not 0.
        for (float t = 0.01f; t <= limit; t += 0.01f) {
            engine->RunFrames(1, 0.01f);
            if (done()) return t;
        }
        // Callers compare the result with a positive bound, so a timeout fails their check instead
        // of passing as a very short time.
        return -1;
    }
};
} // namespace

TEST_F(Kick, ReleaseKicksAfterTheDelayAndTheBallMeetsTheTargetOnItsPath) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(5); // the stage starts, the target pops up (0.5 s)
    ASSERT_TRUE(gm->StageActive());
    ASSERT_TRUE(Spawner(0)->HasTarget());
    BallTarget* t = Spawner(0)->CurrentBallTarget();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->scoreValue, 500); // 15 units from the shooting spot
    BallProjectile* held = launcher->CurrentBall();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->Launched());
    EXPECT_EQ(launcher->CurrentAim(), Vec2(0, 25));

    const Vec2 aim = AimAt(BoardOf(0));
    // The last argument keeps the finger down, so the aim and the dot can be checked before the
    // release is sent separately below.
    DragTo(aim, -1, false);
    EXPECT_NEAR(launcher->CurrentAim().x, aim.x, 0.01f);
    EXPECT_NEAR(launcher->CurrentAim().y, aim.y, 0.01f);
    EXPECT_GT(launcher->DotAlpha(), 0);
    // Releasing where the pointer already is adds no further drag, so the aim checked above is the
    // one kicked.
    engine->GetInput().PointerReleased(0, engine->GetInput().PointerPosition());
    engine->RunFrames(1, 0.01f); // the release arrives: the kick starts
    EXPECT_TRUE(launcher->ShootLock());
    EXPECT_EQ(animator->FiredCount("Kick"), 1);
    EXPECT_FALSE(launcher->KickWaitsForContact()) << "a kicker without a kick clip kicks on the timer";
    const float left = SecondsUntil([&] { return held->Launched(); });
    // In 10 ms steps the 0.215 s delay ends on the 22nd frame, 0.22 s. The frame that took the
    // release may count as one of them, which leaves 0.21 s; the bounds admit both.
    EXPECT_GE(left, 0.2f);
    EXPECT_LE(left, 0.225f);
    EXPECT_EQ(launcher->CurrentBall(), nullptr);
    EXPECT_EQ(gm->BallCounts()[0], 9);
    EXPECT_EQ(gm->CurrentStage()->BallShots, 1);

    // Only the difference is compared, so points present before the hit would not matter.
    const int before = scoring->Score();
    const float flight = SecondsUntil([&] { return !Spawner(0)->HasTarget(); }, 2);
    ASSERT_GT(flight, 0) << "the ball missed the target on its predicted path";
    EXPECT_LT(flight, 1.0f);
    EXPECT_EQ(scoring->Score() - before, 500);
    EXPECT_EQ(scoring->ComboCount(), 1);
    EXPECT_EQ(gm->BallCounts()[0], 10); // the hit gave the regular ball back
    EXPECT_EQ(gm->CurrentStage()->RootSequence->MajorTargetsShown(), 1);

    ASSERT_GT(FramesUntil([&] { return !gm->StageActive(); }, 40), 0);
    EXPECT_EQ(gm->CurrentStage()->Outcome(), Outcome::Success);
    // One shot is enough for the script's 3-star line.
    EXPECT_EQ(gm->CurrentStage()->Grade(), 3);
}

TEST_F(Kick, ReleaseInTheCancelZoneKeepsTheBall) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(5);
    BallProjectile* held = launcher->CurrentBall();
    ASSERT_NE(held, nullptr);
    DragTo({0, 20}, Height * 0.05f); // released in the bottom 7.5 %
    Frames(1);
    EXPECT_TRUE(launcher->InCancelZone());
    // With the frame above this makes 0.9 s, well past the 0.215 s delay, so a kick that was
    // merely pending would have shown by now.
    Frames(8);
    EXPECT_EQ(launcher->CurrentBall(), held);
    EXPECT_FALSE(held->Launched());
    EXPECT_EQ(launcher->Kicks(), 0);
    EXPECT_EQ(gm->BallCounts()[0], 10);
    EXPECT_TRUE(Spawner(0)->HasTarget());
}

TEST_F(Kick, TwoReleasesInQuickSuccessionKickOnce) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(5);
    DragTo({0, 20});
    // Only 0.1 s passes, less than the kick delay, so the second press and release arrive while
    // the first kick is still pending.
    engine->RunFrames(10, 0.01f);
    InputSystem& in = engine->GetInput();
    in.PointerPressed(0, {500, 600});
    engine->RunFrames(1, 0.01f);
    in.PointerReleased(0, {500, 600});
    // A second kick would be due about 0.215 s after the second release, well inside these 0.6 s,
    // so it could not go unnoticed.
    engine->RunFrames(60, 0.01f);
    EXPECT_EQ(launcher->Kicks(), 1);
}

TEST_F(Kick, NewBallAfterTheCooldownAndStatusFollowsTheStock) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(5);
    DragTo({0, 30});             // over the target
    engine->RunFrames(1, 0.01f); // the release arrives
    // The launcher lets go of the ball at the launch, so a null current ball marks the end of the
    // delay and the start of the cooldown.
    const float launched = SecondsUntil([&] { return launcher->CurrentBall() == nullptr; }, 1);
    const float placed = SecondsUntil([&] { return launcher->CurrentBall() != nullptr; }, 2);
    // Kick delay plus cooldown, 0.715 s; the tolerance is three frames, which covers the release
    // frame and the rounding to whole steps.
    EXPECT_NEAR(launched + placed, 0.215f + 0.5f, 0.03f);
    EXPECT_EQ(launcher->Cooldown(), 0);
    launcher->UpdateAimStatus();
    // The ball passed over the target, so no hit gave it back and the stock stays at 10 - 1 = 9.
    EXPECT_EQ(launcher->StatusText(), "9");
    gm->SetBalls(0, GameManager::Unlimited);
    launcher->UpdateAimStatus();
    EXPECT_EQ(launcher->StatusText(), "SHOOT");
}

TEST_F(Kick, SoftBandsSlowTheAimNearItsLimits) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(1);
    struct Case {
        Vec2 from, delta, expected;
    };
    // The factor is taken from where the drag starts. From yaw 35 there are 5 degrees left of a
    // 10-degree band, so a drag of 4 moves 4 * 0.25 = 1. From pitch 12.5 a drag of -2 moves -0.5.
    // Pitch 25 lies outside both bands, so its drag counts in full and 55 is cut to 40.
    const Case cases[] = {
        {{35, 25}, {4, 0}, {36, 25}},   // (5/10)^2 of the drag towards yawMax
        {{40, 25}, {4, 0}, {40, 25}},   // at the limit: no further
        {{40, 25}, {-4, 0}, {36, 25}},  // away from it: in full
        {{0, 12.5f}, {0, -2}, {0, 12}}, // (2.5/5)^2 towards pitchMin
        {{0, 25}, {0, 30}, {0, 40}},    // clamped
    };
    for (const Case& c : cases) {
        // Setting the aim afresh keeps one case's drag from adding to the next.
        launcher->SetAim(c.from);
        launcher->OnAimDrag(c.delta);
        EXPECT_NEAR(launcher->CurrentAim().x, c.expected.x, 1e-4f) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(launcher->CurrentAim().y, c.expected.y, 1e-4f) << c.from.x << "," << c.from.y;
    }
    launcher->SetAim({0, 25});
    EXPECT_NEAR(glm::length(launcher->GetLaunchVector()), 30, 1e-4f);
}

TEST_F(Kick, BallLifetimeEndsTheFlightAndTellsScoringOnce) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(5);
    BallProjectile* held = launcher->CurrentBall();
    // The handle turns false once the ball is destroyed, which a raw pointer could not show.
    Handle<BallProjectile> ballHandle = held;
    DragTo({30, 40}); // far off to the right, into nothing
    engine->RunFrames(30, 0.01f);
    ASSERT_TRUE(ballHandle && ballHandle->IsFlying());
    EXPECT_EQ(scoring->FlyingBalls(), 1);
    const float lived = SecondsUntil([&] { return !ballHandle; }, 4);
    // The ball left 0.215 s into the 0.3 s already run, so it had flown 0.085 s before the count
    // began; about 2.915 s more make up its 3 s.
    EXPECT_NEAR(lived + 0.3f - 0.215f, 3.0f, 0.05f);
    engine->RunFrames(2, 0.01f);
    EXPECT_EQ(scoring->FlyingBalls(), 0);
}

TEST_F(Kick, RestartDestroysEveryBallAndPlacesAFreshOne) {
    Start(GameMode::ScriptedLevels, {OneTarget});
    Frames(5);
    Handle<BallProjectile> flying = launcher->CurrentBall();
    DragTo({30, 40});
    engine->RunFrames(30, 0.01f);
    ASSERT_TRUE(flying && flying->IsFlying());
    // The ball is far from the end of its 3 s here, so its disappearance below is the restart's
    // doing.
    ASSERT_TRUE(gm->RestartStage());
    Frames(3);
    EXPECT_FALSE(flying);
    EXPECT_EQ(scoring->FlyingBalls(), 0);
    ASSERT_NE(launcher->CurrentBall(), nullptr);
    EXPECT_FALSE(launcher->CurrentBall()->Launched());
    std::vector<BallProjectile*> balls;
    engine->ActiveScene().FindAll(balls, true);
    EXPECT_EQ(balls.size(), 1u);
}
