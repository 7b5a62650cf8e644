// Trigger parameters by hashed name and the procedural poses they play.
#include "Platform/Animator.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

namespace {
TEST(AnimatorTest, HashesAreStableAndNamesComeBack) {
    int kick = Animator::StringToHash("Kick");
    EXPECT_EQ(kick, Animator::StringToHash("Kick"));
    EXPECT_NE(kick, Animator::StringToHash("kick"));
    EXPECT_NE(Animator::StringToHash("Success"), Animator::StringToHash("Fail"));
    EXPECT_EQ(kick, static_cast<int>(0x2cfbaa3fu)); // FNV-1a of "Kick": the same in every run
    EXPECT_EQ(Animator::NameOf(kick), "Kick");
    // A number that was never produced from a name comes back as its decimal digits.
    EXPECT_EQ(Animator::NameOf(12345), "12345");
}

// A Player with a child Body, which is the part the pose moves. The scene owns both objects, and
// the raw pointers below only refer to them.
class AnimatorPose : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& s = engine.ActiveScene();
        GameObject* player = s.CreateObject("Player");
        body = s.CreateObject("Body", &player->transform());
        body->transform().SetLocalPosition({0, 1, 0});
        animator = player->AddComponent<Animator>();
        Animator::Pose kick;
        kick.Trigger = "Kick";
        kick.Target = body;
        // The pose peaks at 30 degrees about x and 0.2 along z, both added to the rest pose at (0,
        // 1, 0).
        kick.Rotation = {30, 0, 0};
        kick.Offset = {0, 0, 0.2f};
        kick.Length = 0.4f;
        animator->Poses.push_back(kick);
        // Moves the clock to 0.1 s before any trigger, so a recorded firing time can be told apart
        // from zero.
        engine.Step(0.1f);
    }
    Engine engine;
    GameObject* body = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorPose, ATriggerPlaysItsPoseOnceAndReturnsToRest) {
    int kick = Animator::StringToHash("Kick");
    animator->SetTrigger(kick);
    EXPECT_TRUE(animator->IsTriggerSet(kick));
    // The pose follows sin(pi * t / Length): 0.2 / 0.4 gives sin(pi / 2) = 1, the full offset. The
    // step also uses up the trigger, while the pose itself goes on.
    engine.Step(0.2f); // half way: the peak
    EXPECT_FALSE(animator->IsTriggerSet(kick));
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_NEAR(body->transform().LocalPosition().z, 0.2f, 1e-4f);
    EXPECT_NEAR(body->transform().LocalEulerAngles().x, 30, 1e-2f);
    // Now 0.3 / 0.4 = 0.75 of the length, so z is 0.2 * 0.707, about 0.141, on the way back.
    engine.Step(0.1f);
    EXPECT_NEAR(body->transform().LocalPosition().z, 0.2f * std::sin(Mathf::PI * 0.75f), 1e-4f);
    // This passes the 0.4 s end, and the body must land exactly on its rest position and not on a
    // leftover of the curve.
    engine.Step(0.2f);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_EQ(body->transform().LocalPosition(), Vec3(0, 1, 0));
    EXPECT_NEAR(Rotations::Angle(body->transform().LocalRotation(), Rotations::Identity()), 0, 1e-3f);
    EXPECT_EQ(animator->FiredCount("Kick"), 1);
    ASSERT_EQ(animator->Fired().size(), 1u);
    // The time logged is that of the SetTrigger call, 0.1 s, and not the end of the step that
    // consumed it.
    EXPECT_NEAR(animator->Fired()[0].Time, 0.1, 1e-6);
}

TEST_F(AnimatorPose, ResetTriggersAndTriggersWithoutAPose) {
    animator->SetTrigger("Kick");
    animator->ResetTrigger("Kick");
    animator->SetTrigger("Success"); // recorded, used up, moves nothing
    engine.Step(0.1f);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("Success")));
    // Firing is counted when the trigger is set, so a trigger withdrawn before the next step still
    // counts as one.
    EXPECT_EQ(animator->FiredCount("Kick"), 1);
    EXPECT_EQ(animator->FiredCount("Success"), 1);
    EXPECT_EQ(body->transform().LocalPosition(), Vec3(0, 1, 0));
}

TEST_F(AnimatorPose, SwitchingOffOrLosingTheTargetMidPoseIsSafe) {
    animator->SetTrigger("Kick");
    engine.Step(0.1f);
    animator->SetEnabled(false); // back to rest at once
    // Checked without another step: disabling has to restore the pose by itself, since a disabled
    // animator cannot be relied on to update.
    EXPECT_EQ(body->transform().LocalPosition(), Vec3(0, 1, 0));
    animator->SetEnabled(true);
    animator->SetTrigger("Kick");
    engine.Step(0.1f);
    // The pose is only 0.1 s into its 0.4 s here, so the next step would still have to move the
    // body. It must end the pose instead. The body pointer dangles from here on.
    engine.ActiveScene().DestroyImmediate(body);
    engine.Step(0.1f);
    EXPECT_FALSE(animator->IsPlaying());
}
} // namespace
