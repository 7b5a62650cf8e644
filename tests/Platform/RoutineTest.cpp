// Timed routines: waits under time scales, real-time waits, sub-routines, stopping and owner death.
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

namespace {
// Starts coroutines on a component and counts how far they get as the engine steps frames. Probes
// hold what is observed from outside: the steps taken and whether the coroutine frame is gone. The
// fixture supplies an engine and one owner, and each test drives time with Step or RunFrames, so
// waits are expressed as frame counts.
struct Owner : Component {};

struct Probe {
    int steps = 0;
    bool destroyed = false;
};

// Sets `destroyed` when the coroutine frame goes, so tests can see that a stopped routine is freed.
struct FrameGuard {
    Probe* p;
    ~FrameGuard() { p->destroyed = true; }
};

// Never ends by itself. It counts once before its first wait, so after N further frames the count
// is N + 1.
Routine CountFrames(Probe* p) {
    // Lives in the coroutine frame, so its destructor runs even when the routine is stopped in the
    // middle of a wait.
    FrameGuard g{p};
    for (;;) {
        ++p->steps;
        co_await NextFrame{};
    }
}

Routine WaitScaled(Probe* p, float s) {
    FrameGuard g{p};
    co_await WaitSeconds{s};
    p->steps = 1;
}

Routine WaitReal(Probe* p, float s) {
    FrameGuard g{p};
    co_await WaitRealtime{s};
    p->steps = 1;
}

Routine Inner(std::vector<int>* log) {
    log->push_back(2);
    co_await NextFrame{};
    log->push_back(3);
}

// Logs 1 and 4 around Inner's 2 and 3, so the log shows whether the caller really waited.
Routine Outer(std::vector<int>* log) {
    log->push_back(1);
    co_await Inner(log);
    log->push_back(4);
}

class Routines : public ::testing::Test {
protected:
    // Probes outlive the engine: its routines' frames are destroyed with it.
    Probe p, a, b, c;
    Engine engine;
    // Uses the engine, so it has to be declared after it.
    Owner* owner = engine.ActiveScene().CreateObject("owner")->AddComponent<Owner>();
};
} // namespace

TEST_F(Routines, RunAtOnceUpToTheFirstWaitThenOncePerFrame) {
    owner->StartRoutine(CountFrames(&p));
    EXPECT_EQ(p.steps, 1);
    engine.RunFrames(3);
    EXPECT_EQ(p.steps, 4);
}

struct ScaledCase {
    float timeScale;
    float wait;
    int framesAt60; // frames run
    bool expectDone;
};

class ScaledWaits : public Routines, public ::testing::WithParamInterface<ScaledCase> {};

TEST_P(ScaledWaits, FollowTheTimeScale) {
    auto c = GetParam();
    engine.SetTimeScale(c.timeScale);
    owner->StartRoutine(WaitScaled(&p, c.wait));
    engine.RunFrames(c.framesAt60, 1.0f / 60);
    // The step is set only after the wait, so the comparison gives true exactly when the wait has
    // ended.
    EXPECT_EQ(p.steps == 1, c.expectDone);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, ScaledWaits,
                         ::testing::Values(ScaledCase{1.0f, 1.0f, 59, false},
                                           ScaledCase{1.0f, 1.0f, 61, true},
                                           ScaledCase{0.5f, 1.0f, 100, false},
                                           ScaledCase{0.5f, 1.0f, 122, true},
                                           ScaledCase{0.0f, 0.1f, 600, false}));

TEST_F(Routines, RealtimeWaitsIgnoreTimeScaleZero) {
    engine.SetTimeScale(0);
    owner->StartRoutine(WaitReal(&p, 0.5f));
    // 29 frames are 0.483 s, just short of the 0.5 s wait; two more make 0.517 s.
    engine.RunFrames(29, 1.0f / 60);
    EXPECT_EQ(p.steps, 0);
    engine.RunFrames(2, 1.0f / 60);
    EXPECT_EQ(p.steps, 1);
}

TEST_F(Routines, ZeroWaitStillWaitsOneFrame) {
    owner->StartRoutine(WaitScaled(&p, 0));
    EXPECT_EQ(p.steps, 0);
    engine.Step(1.0f / 60);
    EXPECT_EQ(p.steps, 1);
}

TEST_F(Routines, SubRoutinesRunToTheirEndBeforeTheCallerGoesOn) {
    std::vector<int> log;
    owner->StartRoutine(Outer(&log));
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    engine.Step(1.0f / 60);
    // One frame is enough for both: Inner resumes and ends, and Outer goes on in that same frame.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(engine.Routines().RunningCount(), 0);
}

TEST_F(Routines, StopOneStopAllAndOwnerDeathFreeTheFrames) {
    RoutineHandle ha = owner->StartRoutine(CountFrames(&a));
    owner->StartRoutine(CountFrames(&b));
    Owner* other = engine.ActiveScene().CreateObject("other")->AddComponent<Owner>();
    other->StartRoutine(CountFrames(&c));

    owner->StopRoutine(ha);
    EXPECT_TRUE(a.destroyed);
    EXPECT_FALSE(ha.IsSet());
    owner->StopAllRoutines();
    EXPECT_TRUE(b.destroyed);
    engine.RunFrames(2);
    EXPECT_EQ(a.steps, 1);
    EXPECT_EQ(b.steps, 1);
    // One step at the start plus two frames: stopping the routines of one owner leaves another
    // owner's alone.
    EXPECT_EQ(c.steps, 3);

    engine.ActiveScene().Destroy(other->gameObject());
    engine.Step(1.0f / 60);
    EXPECT_TRUE(c.destroyed);
    // Read after the frame that destroys the owner, so the test does not depend on whether the
    // routine stepped once more in it.
    int steps = c.steps;
    engine.RunFrames(3);
    EXPECT_EQ(c.steps, steps);
    EXPECT_EQ(engine.Routines().RunningCount(), 0);
}

TEST_F(Routines, DeactivatingTheOwnerEndsItsRoutines) {
    owner->StartRoutine(CountFrames(&p));
    owner->gameObject()->SetActive(false);
    EXPECT_TRUE(p.destroyed);
    owner->gameObject()->SetActive(true);
    engine.RunFrames(2);
    // Still the one step from the start: activating the owner again does not bring the routine
    // back.
    EXPECT_EQ(p.steps, 1);
}

namespace {
struct SelfStopper : Component {
    int runs = 0;
    RoutineHandle handle;
    Routine Body() {
        for (;;) {
            ++runs;
            // The second run happens inside the first frame. The body still goes on to its
            // co_await, but is not resumed from there, so runs stays at 2.
            if (runs == 2) StopAllRoutines(); // stops itself while running
            co_await NextFrame{};
        }
    }
};
} // namespace

TEST_F(Routines, ARoutineCanStopItselfWhileRunning) {
    auto* s = engine.ActiveScene().CreateObject("s")->AddComponent<SelfStopper>();
    s->handle = s->StartRoutine(s->Body());
    engine.RunFrames(5);
    EXPECT_EQ(s->runs, 2);
    EXPECT_FALSE(engine.Routines().IsRunning(s->handle));
}

TEST_F(Routines, StartedDuringUpdateResumesNextFrame) {
    struct Starter : Component {
        Probe* p = nullptr;
        bool done = false;
        void Update() override {
            // Starts the routine in the first Update only; a second one would add its own steps to
            // the same probe.
            if (!done) StartRoutine(CountFrames(p));
            done = true;
        }
    };
    engine.ActiveScene().CreateObject("st")->AddComponent<Starter>()->p = &p;
    engine.Step(1.0f / 60);
    // Only the step made by StartRoutine itself; the frame in which it was started does not resume
    // it as well.
    EXPECT_EQ(p.steps, 1);
    engine.Step(1.0f / 60);
    EXPECT_EQ(p.steps, 2);
}
