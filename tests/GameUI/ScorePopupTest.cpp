// Floating score texts: their text forms, delay, rise, growth, fade, camera avoidance, icon and
// life time.
#include "GameUI/ScorePopup.h"

#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// 1/16 s frames keep the clocks exact.
constexpr float Frame = 1.0f / 16.0f;

// The score passed in is the total, and the text shows it divided by the multiplier: 150 with 3
// becomes "+50 x3". The division drops the remainder, so 7 with 2 becomes "+3 x2". Multipliers of
// 0 and 1 show the plain total, which also avoids dividing by zero.
TEST(UIScorePopupText, PointsPointsPerMultiplierAndSeconds) {
    struct Case {
        int Score, Multiplier;
        const char* Text;
    } points[] = {{150, 1, "+150"},   {150, 3, "+50 x3"}, {150, 0, "+150"},
                  {100, 2, "+50 x2"}, {7, 2, "+3 x2"},    {0, 1, "+0"}};
    for (auto& c : points)
        EXPECT_EQ(ScorePopup::DukatsText(c.Score, c.Multiplier), c.Text);
    struct TimeCase {
        float Seconds;
        const char* Text;
    } times[] = {{5, "+5s"}, {1.5f, "+1.5s"}, {0.25f, "+0.25s"}, {10, "+10s"}, {0.1f, "+0.1s"}};
    // Seconds are written without trailing zeros: 5 gives "+5s" and 0.25 gives "+0.25s".
    for (auto& c : times)
        EXPECT_EQ(ScorePopup::TimeText(c.Seconds), c.Text);
}

// Builds a popup by hand from two texts and an icon, so the numbers below do not depend on a
// shipped template. The camera starts at the origin, 20 units from the popup, and has an effect
// only in tests that pass it to a start method.
class UIScorePopup : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& scene = engine.ActiveScene();
        object = scene.CreateObject("Popup");
        object->transform().SetPosition({0, 1, 20});
        popup = object->AddComponent<ScorePopup>();
        main = scene.CreateObject("Text", &object->transform())->AddComponent<TextMesh>();
        main->Color = {1, 0.9f, 0.2f, 1};
        shadow = scene.CreateObject("Shadow", &object->transform())->AddComponent<TextMesh>();
        shadow->Color = {0, 0, 0, 1};
        icon = scene.CreateObject("Coin", &object->transform());
        // A size other than 1 shows whether the icon is scaled relative to its own size or simply
        // set to the popup's factor.
        icon->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        popup->mainText = main;
        popup->shadowMesh = shadow;
        popup->auxIcon = icon;
        GameObject* eye = scene.CreateObject("Camera");
        camera = eye->AddComponent<Camera>();
    }
    void Frames(int n) { engine.RunFrames(n, Frame); }
    bool Alive() const { return handle.Get() != nullptr; }

    Engine engine;
    GameObject* object = nullptr;
    ScorePopup* popup = nullptr;
    TextMesh* main = nullptr;
    TextMesh* shadow = nullptr;
    GameObject* icon = nullptr;
    Camera* camera = nullptr;
    // Empty until a test points it at the popup, so Alive() means something only after
    // handle.Reset(object).
    Handle<GameObject> handle;
};

TEST_F(UIScorePopup, StartingSetsBothTextsAndHidesThePopupAndItsIcon) {
    popup->StartWithDukats(150, 0, nullptr, 3);
    EXPECT_EQ(main->GetText(), "+50 x3");
    EXPECT_EQ(shadow->GetText(), "+50 x3");
    EXPECT_TRUE(popup->Started());
    EXPECT_EQ(object->transform().LocalScale(), Vec3(0, 0, 0));
    EXPECT_EQ(icon->transform().LocalScale(), Vec3(0, 0, 0));
    // Starting again replaces the texts of the first start, so one popup can serve for both kinds.
    popup->StartWithTime(5, 0, nullptr);
    EXPECT_EQ(main->GetText(), "+5s");
    EXPECT_EQ(shadow->GetText(), "+5s");
}

TEST_F(UIScorePopup, NothingMovesBeforeItStarts) {
    Frames(10);
    EXPECT_EQ(object->transform().Position(), Vec3(0, 1, 20));
    EXPECT_EQ(main->Color.a, 1);
}

TEST_F(UIScorePopup, WaitsItsDelayThenRisesGrowsFadesAndRemovesItself) {
    handle.Reset(object);
    popup->StartWithDukats(150, 0.5f, nullptr, 1);
    Frames(8); // the delay
    EXPECT_EQ(object->transform().Position(), Vec3(0, 1, 20));
    EXPECT_EQ(object->transform().LocalScale().x, 0);

    // 16 frames of 1/16 s. Each closes 5 % of the gap to full size, so the scale is 1 - 0.95^16,
    // about 0.56.
    Frames(16); // one second of its life
    EXPECT_NEAR(object->transform().Position().y, 2, 1e-4f) << "one unit per second";
    EXPECT_NEAR(object->transform().LocalScale().x, 1 - std::pow(0.95f, 16.0f), 1e-4f) << "5 % per frame";
    // Alpha starts at 2 and loses 1 per second. The text's own alpha is capped at 1, which is why
    // it stays fully visible until alpha drops below that. The shadow gets half of it.
    EXPECT_FLOAT_EQ(popup->Alpha(), 1);
    EXPECT_FLOAT_EQ(main->Color.a, 1) << "fully visible for about the first second";
    EXPECT_FLOAT_EQ(shadow->Color.a, 0.5f);
    EXPECT_FLOAT_EQ(main->Color.r, 1) << "its own colour kept";
    EXPECT_FLOAT_EQ(icon->transform().LocalScale().x, 0.5f);

    // Another 0.75 s takes alpha from 1 to 0.25.
    Frames(12);
    EXPECT_FLOAT_EQ(main->Color.a, 0.25f);
    EXPECT_FLOAT_EQ(shadow->Color.a, 0.125f);
    EXPECT_FLOAT_EQ(icon->transform().LocalScale().x, 0.5f * 0.625f) << "the icon shrinks with the shadow";

    Frames(4); // alpha reaches 0: still there
    EXPECT_TRUE(Alive());
    // The popup is removed when alpha falls below 0, not when it reaches it, so it lasts one frame
    // longer than the 2.5 s of delay and life.
    Frames(1); // below 0: delay + 2 s
    EXPECT_FALSE(Alive());
}

TEST_F(UIScorePopup, AGamePauseHoldsItButNotItsCameraFade) {
    handle.Reset(object);
    camera->transform()->SetPosition({0, 1, 15}); // 5 units away
    popup->StartWithTime(3, 0, camera);
    // Stops game time but not real time. The delay, rise and alpha follow game time, whereas the
    // camera fade goes on, so a popup in front of a paused camera still clears the view.
    engine.SetTimeScale(0);
    Frames(4); // a quarter second of real time
    // The multiplier loses 2 per second: 1 - 0.25 x 2 = 0.5. Alpha is still at its starting value
    // of 2.
    EXPECT_FLOAT_EQ(popup->CameraMultiplier(), 0.5f);
    EXPECT_FLOAT_EQ(popup->Alpha(), 2);
    Frames(100);
    EXPECT_TRUE(Alive());
    // The multiplier stops at 0, and reaching it does not remove the popup. Only its age does
    // that.
    EXPECT_FLOAT_EQ(popup->CameraMultiplier(), 0);
}

TEST_F(UIScorePopup, FadesOutWithinHalfASecondNearTheCameraAndBackWhenClear) {
    camera->transform()->SetPosition({0, 1, 12}); // 8 units away
    popup->StartWithDukats(40, 0, camera, 1);
    Frames(4);
    EXPECT_FLOAT_EQ(popup->CameraMultiplier(), 0.5f);
    // The cap at 1 comes after the multiplication. Capping alpha first would give 1 x 0.5 = 0.5
    // here.
    EXPECT_FLOAT_EQ(main->Color.a, 0.875f); // 1.75 x 0.5
    Frames(4);
    EXPECT_FLOAT_EQ(popup->CameraMultiplier(), 0);
    EXPECT_FLOAT_EQ(main->Color.a, 0);
    EXPECT_FLOAT_EQ(icon->transform().LocalScale().x, 0);

    // Now 40 units away. The multiplier climbs back at the rate it fell, so two frames, an eighth
    // of a second, give 0.25.
    camera->transform()->SetPosition({0, 1, -20});
    Frames(2);
    EXPECT_FLOAT_EQ(popup->CameraMultiplier(), 0.25f);
}

} // namespace
