// The scene-change curtain: its poses frame by frame, the first black start-up look, callback
// timing and order, the sound ramp and the touch blocker.
#include "GameUI/Clapperboard.h"

#include "Platform/Audio/AudioListener.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// 1/8 s frames against a 0.5 s animation: four animated frames, exact in binary.
constexpr float Frame = 0.125f;

// Builds one board by hand on a portrait screen and steps it with Frame. Its 0.5 s animation gives
// each animated close or open the same timetable: two frames at the starting pose, phases 0, 0.25,
// 0.5 and 0.75 on frames 3 to 6, the end pose on frame 7 and the callback on frame 8. The frame
// counts in the cases rest on this, so changing Frame or AnimationLength shifts them.
class UIClapperboard : public ::testing::Test {
protected:
    void SetUp() override {
        Clapperboard::FirstAppStart = false; // most cases are not the first close of the process
        AudioListener::SetVolume(1);
        engine.GetInput().SetScreenSize(1080, 1920);
        Scene& scene = engine.ActiveScene();
        // The board is added and wired inside one batch, so that it initialises with its parts,
        // length and curves already set.
        scene.BeginBatch();
        GameObject* canvas = scene.CreateObject("Transition");
        canvas->AddComponent<Canvas>();
        blocker = Part<Graphic>("Blocker", canvas);
        blocker->Rect()->Stretch();
        // Only the component is off here; the four parts have their whole objects switched off.
        // Blocking and PartsActive read these two different switches.
        blocker->SetEnabled(false);
        top = Part<Image>("Top", canvas)->Rect();
        bottom = Part<Image>("Bottom", canvas)->Rect();
        icon = Part<Image>("Icon", canvas);
        label = Part<Text>("Label", canvas);
        // Only the blocker catches touches, so a hit test shows whether it does.
        for (Graphic* g :
             {static_cast<Graphic*>(top->GetComponent<Image>()),
              static_cast<Graphic*>(bottom->GetComponent<Image>()), static_cast<Graphic*>(icon)}) {
            g->RaycastTarget = false;
            g->gameObject()->SetActive(false);
        }
        label->gameObject()->SetActive(false);
        board = canvas->AddComponent<Clapperboard>();
        board->Blocker = blocker;
        board->TopClapper = top;
        board->BottomClapper = bottom;
        board->Icon = icon;
        board->Label = label;
        board->AnimationLength = 0.5f;
        board->SpinCurve = AnimationCurve::Linear(0, 0, 1, 1);
        board->IconScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
        board->LabelScaleCurve = AnimationCurve::Linear(0, 0, 1, 2); // tells label from icon
        scene.EndBatch();
        // The closed pose is a negative rotation: this screen's 27.357 degrees become about
        // -27.357, and a close swings the bars from -90 up to it.
        closed = -Clapperboard::ClosedAngle(1080, 1920);
    }
    // The volume is reached through static calls, and a case that ends closed leaves it at 0,
    // which could carry over into other tests.
    void TearDown() override { AudioListener::SetVolume(1); }

    template <class T> T* Part(const char* name, GameObject* parent) {
        GameObject* o = engine.ActiveScene().CreateObject(name, &parent->transform());
        o->AddComponent<RectTransform>();
        return o->AddComponent<T>();
    }
    void Frames(int n) { engine.RunFrames(n, Frame); }
    // Turns the reading into a signed angle: the open pose of -90 reads as 270 and the closed one
    // as about 332.643, and both must come out negative to match the expected poses.
    static float Angle(const RectTransform* bar) {
        float z = bar->transform()->LocalEulerAngles().z; // 0..360
        return z > 180 ? z - 360 : z;
    }
    void ExpectPose(float barAngle, float iconScale, float labelScale, float alpha, float volume) {
        EXPECT_NEAR(Angle(top), barAngle, 1e-3f);
        EXPECT_NEAR(Angle(bottom), barAngle, 1e-3f);
        EXPECT_NEAR(icon->transform()->LocalScale().x, iconScale, 1e-5f);
        EXPECT_NEAR(label->transform()->LocalScale().x, labelScale, 1e-5f);
        EXPECT_NEAR(icon->Color.a, alpha, 1e-5f);
        EXPECT_NEAR(label->Color.a, alpha, 1e-5f);
        EXPECT_NEAR(AudioListener::Volume(), volume, 1e-5f);
    }
    bool PartsActive() const {
        return top->gameObject()->ActiveSelf() && bottom->gameObject()->ActiveSelf() &&
               icon->gameObject()->ActiveSelf() && label->gameObject()->ActiveSelf();
    }
    bool Blocking() const { return blocker->Enabled() && blocker->RaycastTarget; }

    Engine engine;
    Graphic* blocker = nullptr;
    RectTransform* top = nullptr;
    RectTransform* bottom = nullptr;
    Image* icon = nullptr;
    Text* label = nullptr;
    Clapperboard* board = nullptr;
    float closed = 0;
    std::vector<std::string> calls;
};

// The angle lies between the vertical and the diagonal, less two degrees: atan(1080 / 1920) is
// 29.357, which gives 27.357, and a square gives 45 - 2. A height of 0 must still give a finite
// result, 90 - 2 = 88.
TEST(UIClapperboardAngle, CoversTheScreenDiagonalTwoDegreesShort) {
    struct Case {
        float Width, Height, Degrees;
    } cases[] = {{1080, 1920, 27.357f}, {1920, 1080, 58.643f}, {1000, 1000, 43.0f}, {800, 0, 88.0f}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        EXPECT_NEAR(Clapperboard::ClosedAngle(c.Width, c.Height), c.Degrees, 1e-3f);
    }
}

TEST_F(UIClapperboard, CloseHoldsThreeFramesAnimatesAndCallsBackOneFrameAfterClosing) {
    Clapperboard::Close([&] { calls.push_back("closed"); });
    EXPECT_TRUE(PartsActive());
    EXPECT_TRUE(Blocking());
    for (int f = 1; f <= 2; ++f) {
        SCOPED_TRACE(f);
        Frames(1);
        ExpectPose(-90, 0, 0, 0, 1);
    }
    // Frames 3 to 6 show phases 0, 0.25, 0.5, 0.75.
    const float phases[] = {0, 0.25f, 0.5f, 0.75f};
    for (float p : phases) {
        SCOPED_TRACE(p);
        Frames(1);
        // The bars cover the 62.643 degrees from -90 to closed in step with the phase. At p = 0.25
        // they stand at about -74.34, the icon at 0.25, the label at 0.5, the alpha already at its
        // cap of 1 and the volume at 0.75.
        ExpectPose(-90 + (closed + 90) * p, p, 2 * p, std::min(1.0f, 4 * p), 1 - p);
        EXPECT_TRUE(Blocking());
    }
    Frames(1);
    // At rest the label has scale 1, not the 2 its curve ends on, so the end pose is not the
    // curves sampled at phase 1.
    ExpectPose(closed, 1, 1, 1, 0);
    EXPECT_TRUE(calls.empty());
    // The end pose is reached but the run is not over: the callback waits one more frame, so the
    // board has stood closed for a frame before it runs.
    EXPECT_TRUE(board->IsAnimating());
    Frames(1); // 3 frames + 0.5 s + 1 frame
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
    EXPECT_FALSE(board->IsAnimating());
    EXPECT_TRUE(Blocking()) << "closed, it still covers everything";
    Frames(5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(UIClapperboard, OpenReadsTheCurvesBackwardsAndReleasesTheScreenAtTheEnd) {
    Clapperboard::FullClose();
    Clapperboard::Open([&] { calls.push_back("opened"); });
    Frames(2);
    ExpectPose(closed, 1, 1, 1, 0);
    // Opacity 3 - 4p: opaque up to half way, gone from three quarters.
    const float phases[] = {0, 0.25f, 0.5f, 0.75f};
    for (float p : phases) {
        SCOPED_TRACE(p);
        Frames(1);
        // The phase still counts up, but the curves are read at 1 - p. At p = 0.25 the bars are at
        // about -43.02, the icon at 0.75, the label at 1.5 and the volume at 0.25. At p = 0 the
        // label jumps from its resting 1 to 2, the end of its curve.
        ExpectPose(-90 + (closed + 90) * (1 - p), 1 - p, 2 * (1 - p), std::clamp(3 - 4 * p, 0.0f, 1.0f), p);
        EXPECT_TRUE(Blocking()) << "no touch gets through while it opens";
        EXPECT_TRUE(PartsActive());
    }
    Frames(1);
    // The screen is released one frame before the callback, so an Open callback finds the parts
    // switched off and touches already let through.
    EXPECT_FALSE(Blocking());
    EXPECT_FALSE(PartsActive());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"opened"});
}

TEST_F(UIClapperboard, TheBlockerCatchesTouchesUntilTheBoardIsOpen) {
    EventSystem& events = EventSystem::Get();
    const Vec2 centre{540, 960};
    EXPECT_EQ(events.HitTest(centre), nullptr);
    Clapperboard::FullClose();
    EXPECT_EQ(events.HitTest(centre), blocker->gameObject());
    Clapperboard::Open();
    Frames(6); // three held frames and four animated ones, the last of them ending it
    EXPECT_EQ(events.HitTest(centre), blocker->gameObject());
    Frames(1);
    EXPECT_EQ(events.HitTest(centre), nullptr);
}

TEST_F(UIClapperboard, TheFirstCloseOfTheProcessIsPlainBlackUntilTheNextOpenEnds) {
    // FullClose uses up this static flag; from then on the black look is the board's own state and
    // lasts until an open has ended.
    Clapperboard::FirstAppStart = true;
    Clapperboard::FullClose();
    EXPECT_FALSE(Clapperboard::FirstAppStart);
    EXPECT_TRUE(board->InFirstTimeMode());
    EXPECT_EQ(top->GetComponent<Image>()->Color, Color::Black());
    EXPECT_EQ(bottom->GetComponent<Image>()->Color, Color::Black());
    // Icon and label are hidden by disabling their components, while their scales and alpha still
    // take the ordinary closed pose, as ExpectPose shows below.
    EXPECT_FALSE(icon->Enabled());
    EXPECT_FALSE(label->Enabled());
    ExpectPose(closed, 1, 1, 1, 0);
    EXPECT_TRUE(Blocking());

    Clapperboard::Open();
    Frames(6);
    EXPECT_EQ(top->GetComponent<Image>()->Color, Color::Black()) << "black all through the open";
    Frames(1);
    EXPECT_FALSE(board->InFirstTimeMode());
    EXPECT_EQ(top->GetComponent<Image>()->Color, Color::White());
    EXPECT_EQ(bottom->GetComponent<Image>()->Color, Color::White());
    EXPECT_TRUE(icon->Enabled());
    EXPECT_TRUE(label->Enabled());

    // Later closes show the board itself.
    Clapperboard::FullClose();
    EXPECT_FALSE(board->InFirstTimeMode());
    EXPECT_EQ(top->GetComponent<Image>()->Color, Color::White());
    EXPECT_TRUE(icon->Enabled());
}

TEST_F(UIClapperboard, FullOpenLeavesTheBlackLookToo) {
    Clapperboard::FirstAppStart = true;
    Clapperboard::FullClose();
    // Leaves the black look within the call, with no frame run.
    Clapperboard::FullOpen();
    EXPECT_FALSE(board->InFirstTimeMode());
    EXPECT_EQ(top->GetComponent<Image>()->Color, Color::White());
    EXPECT_FALSE(PartsActive());
    EXPECT_FALSE(Blocking());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}

TEST_F(UIClapperboard, AnyOperationStopsTheRunningAnimationWithoutItsCallback) {
    // Interrupt is a plain function pointer, so its lambdas capture nothing and get the call list
    // as an argument. EndAngle works as a marker: 0 means the board must end closed and is
    // compared with closed, while -90 means it must end open, where only the parts and the blocker
    // are checked.
    struct Case {
        const char* Name;
        void (*Interrupt)(std::vector<std::string>&);
        std::vector<std::string> Expected;
        float EndAngle;
    } cases[] = {
        {"Close during Open",
         [](auto& c) { Clapperboard::Close([&c] { c.push_back("close"); }); },
         {"close"},
         0},
        {"Open during Open",
         [](auto& c) { Clapperboard::Open([&c] { c.push_back("open again"); }); },
         {"open again"},
         -90},
        {"FullClose", [](auto&) { Clapperboard::FullClose(); }, {}, 0},
        {"FullOpen", [](auto&) { Clapperboard::FullOpen(); }, {}, -90},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        calls.clear();
        Clapperboard::FullClose();
        Clapperboard::Open([&] { calls.push_back("open"); });
        // Five frames put the opening at phase 0.5, before its callback is due. The 20 frames
        // after the interruption outlast a whole new run of 8, so a leftover "open" would show up
        // in calls.
        Frames(5);
        c.Interrupt(calls);
        Frames(20);
        EXPECT_EQ(calls, c.Expected);
        EXPECT_FALSE(board->IsAnimating());
        if (c.EndAngle == 0) {
            EXPECT_NEAR(Angle(top), closed, 1e-3f);
            EXPECT_TRUE(Blocking());
        } else {
            EXPECT_FALSE(PartsActive());
            EXPECT_FALSE(Blocking());
        }
    }
}

TEST_F(UIClapperboard, RunsAtFullSpeedWhileTheGameIsPaused) {
    engine.SetTimeScale(0);
    Clapperboard::Close([&] { calls.push_back("closed"); });
    // The timetable is the same at time scale 0: nothing by frame 7, the callback on frame 8.
    Frames(7);
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(UIClapperboard, CloseAndLoadChangesTheSceneOnceClosed) {
    std::vector<std::string> loaded;
    engine.SetSceneLoader([&](Scene&, const std::string& name) { loaded.push_back(name); });
    Clapperboard::CloseAndLoad("map");
    // On frame 7 the board is already closed, but the load waits for frame 8, just as a Close
    // callback does.
    Frames(7);
    EXPECT_TRUE(loaded.empty());
    Frames(1);
    EXPECT_EQ(loaded, std::vector<std::string>{"map"});
}

TEST_F(UIClapperboard, TheBoardOfTheSceneIsFoundAndADestroyedOneForgotten) {
    EXPECT_EQ(Clapperboard::Instance(), board);
    // The board sits on the canvas object, so its parts are destroyed with it. The fixture's
    // pointers to them dangle from here on, and the rest of the case must not use them.
    engine.ActiveScene().DestroyImmediate(board->gameObject());
    EXPECT_EQ(Clapperboard::Instance(), nullptr);
    // Without a board a scene change still happens, just uncovered.
    LogCapture log;
    Clapperboard::Close([&] { calls.push_back("closed"); });
    // With no board to wait for, the callback has already run inside Close, before any frame.
    EXPECT_EQ(calls, std::vector<std::string>{"closed"});
    EXPECT_TRUE(log.Contains("No clapperboard in the scene; the scene changes without it"));
    Clapperboard::FullClose(); // nothing to do, nothing breaks
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}
} // namespace
