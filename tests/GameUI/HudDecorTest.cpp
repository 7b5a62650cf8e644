// The small layout and decoration pieces of the HUD: the safe-area panel, the scale pulse, the
// spinning rectangle and the graphic that catches touches without drawing.
#include "GameUI/NonDrawingGraphic.h"
#include "GameUI/RectSpinner.h"
#include "GameUI/SafeAreaContainer.h"
#include "GameUI/ScalePulser.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Scene.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/UIWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
TEST(HudSafeArea, ThePanelKeepsTheFullWidthAndTheSafePartOfTheHeight) {
    struct Case {
        float w, h, W, H, Top;
    } cases[] = {
        {1280, 720, 1280, 720, 1},                // no notch
        {1080, 2200, 1080, 2340, 2200.0f / 2340}, // a notch at the top of a portrait phone
        {2200, 1080, 2340, 1080, 1},              // a side notch in landscape: the height stays whole
        {0, 0, 1280, 720, 1},                     // no safe area reported
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SafeAreaContainer::TopAnchor(c.w, c.h, c.W, c.H), c.Top, 1e-5f) << c.w << "x" << c.h;

    Engine engine;
    engine.GetInput().SetScreenSize(1080, 2340);
    engine.GetInput().SetSafeArea({0, 0, 1080, 2200});
    GameObject* o = engine.ActiveScene().CreateObject("Safe");
    auto* rect = o->AddComponent<RectTransform>();
    o->AddComponent<SafeAreaContainer>();
    EXPECT_EQ(rect->AnchorMin, Vec2(0, 0));
    EXPECT_NEAR(rect->AnchorMax.x, 1, 1e-6f);
    EXPECT_NEAR(rect->AnchorMax.y, 2200.0f / 2340, 1e-5f);
}

TEST(HudDecor, APulseLastsTwoPiOverItsSpeedAndStaysBetweenItsScales) {
    Engine engine;
    GameObject* o = engine.ActiveScene().CreateObject("Pulse");
    auto* p = o->AddComponent<ScalePulser>();
    const float period = 2 * std::numbers::pi_v<float> / p->speed;
    float lo = 10, hi = 0;
    const int steps = 200;
    for (int i = 0; i < steps; ++i) {
        engine.RunFrames(1, period / steps);
        const float s = o->transform().LocalScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 0.8f, 1e-3f);
    EXPECT_NEAR(hi, 1.2f, 1e-3f);
    EXPECT_NEAR(p->Phase(), 0, 1e-3f) << "a whole pulse brings the phase round";
    p->animating = false;
    const Vec3 held = o->transform().LocalScale();
    engine.RunFrames(10, 0.05f);
    EXPECT_EQ(o->transform().LocalScale(), held);
}

TEST(HudDecor, ASpinnerTurnsClockwiseAtItsSpeed) {
    Engine engine;
    GameObject* o = engine.ActiveScene().CreateObject("Spin");
    o->AddComponent<RectSpinner>();
    engine.RunFrames(10, 0.05f); // half a second at 2 radians a second: one radian
    const Vec3 right = o->transform().LocalRotation() * Vec3{1, 0, 0};
    EXPECT_NEAR(std::atan2(right.y, right.x), -1.0f, 1e-3f) << "clockwise: negative about the screen normal";
}

TEST(HudDecor, ANonDrawingGraphicCatchesTouchesButDrawsNothing) {
    Engine engine;
    engine.GetInput().SetScreenSize(400, 300);
    GameObject* canvas = engine.ActiveScene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* blocker = engine.ActiveScene().CreateObject("Blocker", &canvas->transform());
    blocker->AddComponent<RectTransform>()->Stretch();
    auto* g = blocker->AddComponent<NonDrawingGraphic>();
    engine.RunFrames(1);
    EXPECT_EQ(EventSystem::Get().HitTest({200, 150}), blocker);
    std::vector<UIElement> drawn;
    UIWalker().Collect(drawn);
    ASSERT_EQ(drawn.size(), 1u);
    // The renderer draws images and texts; this is neither.
    EXPECT_EQ(dynamic_cast<Image*>(drawn[0].Source), nullptr);
    EXPECT_EQ(dynamic_cast<Text*>(drawn[0].Source), nullptr);
    g->RaycastTarget = false;
    EXPECT_EQ(EventSystem::Get().HitTest({200, 150}), nullptr);
}
} // namespace
