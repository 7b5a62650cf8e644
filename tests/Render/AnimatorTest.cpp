// Trigger parameters by hashed name and the procedural poses they play.
#include "Platform/Animator.h"
#include "Platform/Cosmetics.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Render/MeshRenderer.h"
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

// The skinned kicker: a trigger plays its clip on top of the idle one, announces the clip's events
// in the frame their time passes, and hands back to idle when the clip ends.
class AnimatorClips : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& s = engine.ActiveScene();
        GameObject* player = s.CreateObject("Player");
        GameObject* body = s.CreateObject("Body", &player->transform());
        renderer = body->AddComponent<MeshRenderer>();
        renderer->SetModel(Model::Load("kicker"));
        animator = player->AddComponent<Animator>();
        animator->IdleClip = "Idle";
        Animator::ClipState kick;
        kick.Trigger = "Kick";
        kick.Clip = "Kick";
        kick.Events.push_back({0.215f, "AnimationKick"});
        kick.Events.push_back({0.0f, "KickStart"});
        animator->Clips.push_back(kick);
        engine.Step(0.02f);
    }
    // Where the right foot is: the shin joint's skinning matrix applied to a point at the foot.
    Vec3 Foot() const {
        const Model& m = *renderer->GetModel();
        int shin = m.FindJoint("ShinR");
        return Vec3(renderer->Skin()[static_cast<size_t>(shin)] * Vec4(0.11f, 0.06f, 0.06f, 1));
    }
    Engine engine;
    MeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorClips, KickAnnouncesItsContactOnTimeAndReturnsToIdle) {
    const Vec3 rest = Foot();
    animator->SetTrigger("Kick");
    double start = engine.GetTime().Time;
    int framesToContact = 0;
    bool footMoved = false;
    while (animator->FiredEventCount("AnimationKick") == 0 && framesToContact < 100) {
        engine.Step(0.02f);
        ++framesToContact;
        footMoved = footMoved || glm::distance(Foot(), rest) > 0.1f;
    }
    EXPECT_EQ(animator->FiredEventCount("KickStart"), 1);
    ASSERT_EQ(animator->FiredEventCount("AnimationKick"), 1);
    // 0.215 s at 0.02 s a frame is passed in the 11th frame after the trigger.
    EXPECT_EQ(framesToContact, 11);
    EXPECT_NEAR(animator->FiredEvents().back().Time - start, 0.22, 1e-6);
    EXPECT_TRUE(footMoved);
    EXPECT_EQ(animator->PlayingClip(), "Kick");
    // At contact the foot swings forward (+z), ahead of where it stood.
    EXPECT_GT(Foot().z, rest.z + 0.1f);
    engine.Step(0.6f);
    engine.Step(0.02f);
    EXPECT_EQ(animator->PlayingClip(), "");
    EXPECT_EQ(animator->FiredEventCount("AnimationKick"), 1); // once per kick
    EXPECT_LT(glm::distance(Foot(), rest), 0.05f);
}

// While the figure only idles its shadow keeps one still pose (the shadow map need not be drawn
// again for breathing); while it kicks the shadow follows the drawn pose.
TEST_F(AnimatorClips, TheShadowStaysStillWhileTheFigureIdles) {
    engine.Step(0.3f);
    const std::vector<Mat4> drawn = renderer->Skin();
    const std::vector<Mat4> shadow = renderer->ShadowSkin();
    engine.Step(0.3f);
    EXPECT_NE(renderer->Skin(), drawn) << "the idle clip moves the figure";
    EXPECT_EQ(renderer->ShadowSkin(), shadow);
    animator->SetTrigger("Kick");
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(renderer->ShadowSkin(), renderer->Skin());
    EXPECT_NE(renderer->ShadowSkin(), shadow);
}

// A run that draws nothing leaves the figure unposed, but its clips keep their time: the kick's
// contact is announced in the same frame, and once posing is back the figure stands where its clock is.
TEST_F(AnimatorClips, UnposedFigureKeepsItsClipsOnTime) {
    struct Unposed {
        Unposed() { Cosmetics::SetDrawn(false); }
        ~Unposed() { Cosmetics::SetDrawn(true); }
    } unposed;
    const std::vector<Mat4> still = renderer->Skin();
    animator->SetTrigger("Kick");
    int framesToContact = 0;
    while (animator->FiredEventCount("AnimationKick") == 0 && framesToContact < 100) {
        engine.Step(0.02f);
        ++framesToContact;
    }
    EXPECT_EQ(framesToContact, 11);
    EXPECT_EQ(animator->FiredEventCount("KickStart"), 1);
    EXPECT_EQ(animator->PlayingClip(), "Kick");
    EXPECT_EQ(renderer->Skin(), still) << "nothing was posed";
    Cosmetics::SetDrawn(true);
    engine.Step(0.02f);
    EXPECT_NE(renderer->Skin(), still) << "mid-kick, the foot is off its rest";
    engine.Step(0.6f);
    engine.Step(0.02f);
    EXPECT_EQ(animator->PlayingClip(), "");
}

namespace {
struct EventLog : Component, AnimationEventReceiver {
    std::vector<std::string> Heard;
    void OnAnimationEvent(std::string_view name) override { Heard.emplace_back(name); }
};
} // namespace

// The events go to the receivers on the animator's own object that are switched on, each once, in
// the frame they pass; Awaits says whether the contact is still to come.
TEST_F(AnimatorClips, EventsAreToldToTheReceiversOnTheAnimatorsObject) {
    auto* own = animator->gameObject()->AddComponent<EventLog>();
    auto* off = animator->gameObject()->AddComponent<EventLog>();
    off->SetEnabled(false);
    auto* elsewhere = renderer->gameObject()->AddComponent<EventLog>();
    EXPECT_TRUE(animator->Announces("Kick", "AnimationKick"));
    EXPECT_FALSE(animator->Announces("Kick", "StepEvent"));
    EXPECT_FALSE(animator->Announces("Success", "AnimationKick"));
    EXPECT_FALSE(animator->Awaits("AnimationKick"));
    animator->SetTrigger("Kick");
    EXPECT_TRUE(animator->Awaits("AnimationKick"));
    engine.Step(0.02f);
    EXPECT_EQ(own->Heard, std::vector<std::string>{"KickStart"});
    EXPECT_TRUE(animator->Awaits("AnimationKick"));
    for (int i = 0; i < 40; ++i)
        engine.Step(0.02f);
    EXPECT_EQ(own->Heard, (std::vector<std::string>{"KickStart", "AnimationKick"}));
    EXPECT_FALSE(animator->Awaits("AnimationKick"));
    EXPECT_TRUE(off->Heard.empty());
    EXPECT_TRUE(elsewhere->Heard.empty());
}
