// Clocks and the fixed physics step.
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

namespace {
// Runs an engine for a set number of frames and checks its clocks and its physics steps.
// StepCounter adds one per FixedUpdate, and the parameterised test compares that total with the
// one in each StepCase.
struct StepCounter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};
} // namespace

TEST(Time, ScaledTimeFollowsTheScaleAndUnscaledDoesNot) {
    Engine e;
    e.SetTimeScale(0.5f);
    e.RunFrames(10, 0.1f);
    EXPECT_NEAR(e.GetTime().Time, 0.5, 1e-5);
    EXPECT_NEAR(e.GetTime().UnscaledTime, 1.0, 1e-5);
    EXPECT_EQ(e.GetTime().FrameCount, 10u);
    // A negative scale is held at zero, so time cannot run backwards.
    e.SetTimeScale(-3);
    EXPECT_EQ(e.GetTime().TimeScale, 0.0f);
}

struct StepCase {
    float scale;
    float frame;
    int frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, AccumulateScaledTimeAtMostFivePerFrame) {
    auto c = GetParam();
    Engine e;
    auto* counter = e.ActiveScene().CreateObject("c")->AddComponent<StepCounter>();
    e.SetTimeScale(c.scale);
    e.RunFrames(c.frames, c.frame);
    EXPECT_EQ(counter->fixed, c.expectedSteps);
}

// The counts rest on a step of 0.02 s. Ten frames of 0.02 s at half scale give 0.1 s, so 5 steps,
// while the one-second frame would give 50 and stops at 5.
INSTANTIATE_TEST_SUITE_P(Cases, FixedSteps,
                         ::testing::Values(StepCase{1, 0.01f, 10, 5}, // two frames per step
                                           StepCase{1, 0.04f, 5, 10}, // two steps per frame
                                           StepCase{0, 0.05f, 20, 0}, // paused: no physics
                                           StepCase{0.5f, 0.02f, 10, 5},
                                           StepCase{1, 1.0f, 1, 5})); // a long hitch is capped
