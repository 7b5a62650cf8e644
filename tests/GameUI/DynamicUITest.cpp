// Animated panels: transitions and their events, reversals, instant changes, unscaled timing,
// sliding, and what a panel looks like and catches at either end.
#include "GameUI/DynamicUI.h"

#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/RectTransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using Events = std::vector<std::string>;

// 1/64 s frames: a 0.25 s show moves the phase by exactly 1/16 per frame.
constexpr float Frame = 1.0f / 64.0f;

// Steps a single panel with fixed frames and records its four events in the order they are raised.
// A show of 0.25 s takes 16 frames, and the cases count frames to stop at a known phase.
class UIPanel : public ::testing::Test {
protected:
    // Can be called again after DestroyAll: it replaces the pointers but does not clear events, so
    // a looping case does that itself. The group and rect pointers are set before configure runs,
    // so configure may change both before the panel takes in its starting state.
    void Make(const std::function<void(DynamicUI&)>& configure = {}, bool active = true) {
        Scene& scene = engine.ActiveScene();
        engine.GetInput().SetScreenSize(800, 600);
        // In one batch, as the scene loader does: the panel initialises with its fields and
        // listeners in place.
        scene.BeginBatch();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        object = scene.CreateObject("Panel", &canvas->transform());
        rect = object->AddComponent<RectTransform>();
        group = object->AddComponent<CanvasGroup>();
        ui = object->AddComponent<DynamicUI>();
        if (configure) configure(*ui);
        ui->StartShowing.AddListener([this] { events.push_back("StartShowing"); });
        ui->FullyShown.AddListener([this] { events.push_back("FullyShown"); });
        ui->StartHiding.AddListener([this] { events.push_back("StartHiding"); });
        ui->FullyHidden.AddListener([this] { events.push_back("FullyHidden"); });
        object->SetActive(active);
        scene.EndBatch();
    }
    void Frames(int n) { engine.RunFrames(n, Frame); }
    float Scale() const { return object->transform().LocalScale().x; }

    Engine engine;
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    DynamicUI* ui = nullptr;
    Events events;
};

TEST_F(UIPanel, StartHiddenIsInactiveAndInvisibleWithoutEvents) {
    Make([](DynamicUI& u) { u.StartHidden = true; });
    EXPECT_TRUE(ui->IsHidden());
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_FLOAT_EQ(Scale(), 0);
    EXPECT_FALSE(group->BlocksTouches);
    EXPECT_TRUE(events.empty());
}

TEST_F(UIPanel, StateFollowsTheObjectWhenNotStartingHidden) {
    Make({}, /*active=*/false);
    // Never awoken (inactive): the first Show finds it hidden and brings it up.
    ui->Show();
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_TRUE(ui->IsShowing());
    EXPECT_EQ(events, (Events{"StartShowing"}));
}

TEST_F(UIPanel, ShowRunsItsLengthInRealTimeWhateverTheTimeScale) {
    for (float timeScale : {1.0f, 0.0f, 0.25f, 3.0f}) {
        SCOPED_TRACE(timeScale);
        events.clear();
        engine.SetTimeScale(timeScale);
        Make([](DynamicUI& u) { u.StartHidden = true; });
        ui->Show();
        EXPECT_EQ(events, (Events{"StartShowing"}));
        EXPECT_TRUE(ui->IsAnimating());
        Frames(8);
        // Halfway along the ease-in-out curve.
        EXPECT_NEAR(group->Alpha, 0.5f, 1e-5f);
        EXPECT_NEAR(Scale(), 0.5f, 1e-5f);
        EXPECT_FALSE(group->BlocksTouches) << "no touches while moving";
        // This makes 15 frames, one short of the 16 needed. The count is the same at each time
        // scale, 0 included.
        Frames(7);
        EXPECT_TRUE(ui->IsShowing());
        Frames(1); // 16 frames = 0.25 s
        EXPECT_TRUE(ui->IsShown());
        EXPECT_FALSE(ui->IsAnimating());
        EXPECT_FLOAT_EQ(group->Alpha, 1);
        EXPECT_FLOAT_EQ(Scale(), 1);
        EXPECT_TRUE(group->BlocksTouches);
        EXPECT_EQ(events, (Events{"StartShowing", "FullyShown"}));
        engine.ActiveScene().DestroyAll();
    }
}

TEST_F(UIPanel, AHideDuringAShowRunsTheShowCurvesBackFromWhereTheyAre) {
    Make([](DynamicUI& u) {
        u.StartHidden = true;
        u.DefaultHideLength = 0.125f;
        // Distinct curves show which ones run.
        u.ShowAlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
        // The constant 0.9 gives the hide curve away: if the reversed show used it, the alpha
        // would read 0.9 and not fall in even steps.
        u.HideAlphaCurve = AnimationCurve::Constant(0, 1, 0.9f);
    });
    ui->Show();
    Frames(6); // phase 6/16
    EXPECT_FLOAT_EQ(group->Alpha, 0.375f);
    ui->Hide();
    EXPECT_TRUE(ui->IsHiding());
    EXPECT_TRUE(ui->IsAnimating());
    // The hide runs at 1/0.125 per second from 0.375 down: three frames of 1/8.
    Frames(1);
    EXPECT_FLOAT_EQ(group->Alpha, 0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(group->Alpha, 0.125f);
    EXPECT_TRUE(object->ActiveSelf());
    Frames(1);
    EXPECT_TRUE(ui->IsHidden());
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_FALSE(object->ActiveSelf());
    // FullyShown is absent because the show was turned back before its end.
    EXPECT_EQ(events, (Events{"StartShowing", "StartHiding", "FullyHidden"}));

    // From rest the hide curves are used.
    ui->InstantShow();
    events.clear();
    ui->Hide();
    Frames(1);
    EXPECT_FLOAT_EQ(group->Alpha, 0.9f);
}

TEST_F(UIPanel, AShowDuringAHideTurnsItRound) {
    Make([](DynamicUI& u) { u.DefaultHideLength = 0.25f; }); // shown at start
    ui->Hide();
    // Four frames back from 16/16 leave 12/16, so the show needs only four frames more, not a full
    // 16, and FullyHidden is never raised.
    Frames(4); // phase 12/16
    ui->Show();
    EXPECT_TRUE(ui->IsShowing());
    Frames(3);
    EXPECT_TRUE(ui->IsShowing());
    Frames(1);
    EXPECT_TRUE(ui->IsShown());
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_EQ(events, (Events{"StartHiding", "StartShowing", "FullyShown"}));
}

TEST_F(UIPanel, RepeatedCallsInTheRunningDirectionChangeNothing) {
    Make([](DynamicUI& u) { u.StartHidden = true; });
    ui->ChangeState(true);
    for (int i = 0; i < 15; ++i) {
        Frames(1);
        // If each call restarted the show, the phase would stay near 0 and the panel would not be
        // shown on frame 16.
        ui->ChangeState(true); // a caller that asks every frame
        ui->Show();
    }
    EXPECT_TRUE(ui->IsShowing());
    Frames(1);
    EXPECT_TRUE(ui->IsShown());
    ui->Show();
    ui->Toggle(); // shown: hides
    // The panel is already hiding, so this raises no second StartHiding.
    ui->Hide();
    EXPECT_TRUE(ui->IsHiding());
    EXPECT_EQ(events, (Events{"StartShowing", "FullyShown", "StartHiding"}));
}

TEST_F(UIPanel, InstantChangesRaiseBothEventsAtOnce) {
    // Different ways to ask for a change without animation, all held to the same events and end
    // state. The 0.0f matters: a plain 0 converts equally well to bool and to float, so the call
    // would be ambiguous.
    struct Case {
        const char* Name;
        std::function<void(DynamicUI&)> Show, Hide;
    } cases[] = {
        {"InstantShow/InstantHide", [](DynamicUI& u) { u.InstantShow(); },
         [](DynamicUI& u) { u.InstantHide(); }},
        {"Show(true)/Hide(true)", [](DynamicUI& u) { u.Show(true); }, [](DynamicUI& u) { u.Hide(true); }},
        {"Show(0)/Hide(0)", [](DynamicUI& u) { u.Show(0.0f); }, [](DynamicUI& u) { u.Hide(0.0f); }},
        {"ChangeState with 0", [](DynamicUI& u) { u.ChangeState(true, 0); },
         [](DynamicUI& u) { u.ChangeState(false, 0); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        events.clear();
        Make([this](DynamicUI& u) {
            u.StartHidden = true;
            u.RaycastsOnFullHide = true;
            // Set before the batch ends, so the panel takes false as its shown value. Together
            // with RaycastsOnFullHide this turns the usual result round, no touches while shown
            // and touches while hidden, which tells the settings apart from fixed values.
            group->BlocksTouches = false; // a panel that never catches touches while shown
        });
        c.Show(*ui);
        EXPECT_TRUE(ui->IsShown());
        EXPECT_FALSE(ui->IsAnimating());
        EXPECT_TRUE(object->ActiveSelf());
        EXPECT_FLOAT_EQ(group->Alpha, 1);
        EXPECT_FLOAT_EQ(Scale(), 1);
        EXPECT_FALSE(group->BlocksTouches) << "shown, it catches touches as it did at creation";
        c.Hide(*ui);
        EXPECT_TRUE(ui->IsHidden());
        EXPECT_FALSE(object->ActiveSelf());
        EXPECT_FLOAT_EQ(group->Alpha, 0);
        EXPECT_TRUE(group->BlocksTouches) << "RaycastsOnFullHide";
        // Both events of each change have been raised by the time its call returns, with no frame
        // run in between.
        EXPECT_EQ(events, (Events{"StartShowing", "FullyShown", "StartHiding", "FullyHidden"}));
        Frames(2); // nothing left running
        EXPECT_TRUE(ui->IsHidden());
        EXPECT_EQ(events.size(), 4u);
        engine.ActiveScene().DestroyAll();
    }
}

TEST_F(UIPanel, AnInstantShowDuringAHideEndsItShown) {
    Make();
    ui->Hide();
    Frames(2);
    ui->InstantShow();
    EXPECT_TRUE(ui->IsShown());
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    // Long enough for the abandoned hide to finish if it were still running.
    Frames(20);
    EXPECT_TRUE(ui->IsShown());
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_EQ(events, (Events{"StartHiding", "StartShowing", "FullyShown"}));
}

TEST_F(UIPanel, KeepsItsObjectActiveWhenToldTo) {
    Make([](DynamicUI& u) { u.DeactivateOnFullHide = false; });
    ui->Hide();
    // 20 frames are 0.3125 s, which is enough for the default hide to end.
    Frames(20);
    EXPECT_TRUE(ui->IsHidden());
    EXPECT_TRUE(object->ActiveSelf());
    // The object is still active here, so the group itself has to refuse touches.
    EXPECT_FALSE(group->BlocksTouches);
}

TEST_F(UIPanel, SlidesIntoPlaceFromItsHideOffset) {
    Make([this](DynamicUI& u) {
        u.AnimatePosition = true;
        u.AnimateScale = false;
        u.HideOffset = {0, -200};
        rect->AnchoredPosition = {10, 50}; // where it is at creation is its shown place
    });
    ui->InstantHide();
    // The hidden place is the shown place plus the offset: (10, 50) + (0, -200).
    EXPECT_EQ(rect->AnchoredPosition, Vec2(10, -150));
    ui->Show();
    Frames(8);
    // At phase 0.5 the panel is half way between -150 and 50.
    EXPECT_NEAR(rect->AnchoredPosition.y, -50, 1e-3f);
    Frames(8);
    EXPECT_EQ(rect->AnchoredPosition, Vec2(10, 50));
    EXPECT_FLOAT_EQ(Scale(), 1) << "scale not animated";
}

TEST_F(UIPanel, PlacedAtItsHiddenSpotItShowsOneOffsetAway) {
    Make([](DynamicUI& u) {
        u.StartHidden = true;
        u.OffsetInitialPosition = true;
        u.AnimatePosition = true;
        u.HideOffset = {300, 0};
    });
    EXPECT_EQ(rect->AnchoredPosition, Vec2(0, 0)) << "hidden: where it was placed";
    ui->InstantShow();
    // The spot where it was placed counts as the hidden one, so the shown place is that spot less
    // the offset: 0 - 300 = -300.
    EXPECT_EQ(rect->AnchoredPosition, Vec2(-300, 0));
}

TEST_F(UIPanel, SpinsAboutTheScreenNormal) {
    Make([](DynamicUI& u) {
        u.AnimateSpin = true;
        u.ShowSpinCurve = AnimationCurve::Linear(0, 1, 1, 0); // a quarter turn into place
    });
    ui->InstantHide();
    ui->Show();
    // Show applies its first pose at once, before any frame: the curve gives 1 at phase 0, and a
    // value of 1 is 90 degrees.
    EXPECT_NEAR(object->transform().LocalEulerAngles().z, 90, 1e-3f);
    Frames(16);
    const float z = object->transform().LocalEulerAngles().z;
    // An angle a hair below 0 reads as almost 360, so the distance to the nearer end of the circle
    // is measured.
    EXPECT_NEAR(std::min(z, 360 - z), 0, 1e-3f);
}

TEST_F(UIPanel, FlippedCurvesReadFromTheOtherEnd) {
    Make([](DynamicUI& u) {
        u.flipCurve = true;
        u.ShowAlphaCurve = AnimationCurve::Linear(0, 0.2f, 1, 0.8f);
    });
    ui->InstantHide();
    // The two reversals cancel out, so CurveFlipped is false for a hidden panel although flipCurve
    // is set.
    EXPECT_FALSE(ui->CurveFlipped()) << "hiding already reads its curves backwards";
    ui->InstantShow();
    EXPECT_TRUE(ui->CurveFlipped());
    // Fully shown is phase 1, which the flip reads at 0, hence 0.2 and not the 0.8 at the curve's
    // other end.
    EXPECT_FLOAT_EQ(group->Alpha, 0.2f);
}
} // namespace
