// Aim input: drags become aim degrees with the player's settings, edge bands keep turning, and the
// map's camera dragger pans, glides, springs back and turns taps into clicks.
#include "KickScene.h"

#include "Platform/Log.h"
#include "Shooting/CameraDragger.h"
#include "Shooting/ClickableBehaviour.h"

#include <functional>

namespace {
const std::string OneTarget = "Title One\nRegular balls 10\n0 stars: any\nSequence start:\n"
                              "\tHit all:\n\t\t+A.0\n\t\t---\n";

class AimInput : public KickSceneTest {
protected:
    void SetUp() override {
        KickSceneTest::SetUp();
        Start(GameMode::ScriptedLevels, {OneTarget});
        // The panel is looked up only after Start has built the scene and two frames have run.
        Frames(2);
        panel = gm->GetGameComponent<AimPanel>();
        panel->aimDelta.AddListener([this](Vec2 d) { deltas.push_back(d); });
        panel->aimEnd.AddListener([this](bool accept) { ends.push_back(accept); });
    }
    AimPanel* panel = nullptr;
    std::vector<Vec2> deltas;
    std::vector<bool> ends;
};
} // namespace

TEST_F(AimInput, DragBecomesDegreesWithSensitivityAndInversion) {
    struct Case {
        bool invertX, invertY;
        Vec2 expected;
    };
    // At 100 degrees per screen height, 50 of 1000 pixels make 5 degrees and 20 make 2. Each
    // inversion flips its own axis and leaves the other alone.
    const Case cases[] = {{false, false, {5, 2}}, {true, false, {-5, 2}}, {false, true, {5, -2}}};
    InputSystem& in = engine->GetInput();
    for (const Case& c : cases) {
        SettingsManager::Get(Pref::InvertX).SetBoolValue(c.invertX);
        SettingsManager::Get(Pref::InvertY).SetBoolValue(c.invertY);
        deltas.clear();
        in.PointerPressed(0, {500, 500});
        engine->RunFrames(1, 0.01f);
        EXPECT_TRUE(panel->IsDragging());
        in.PointerMoved(0, {550, 520}); // 50 and 20 pixels of a 1000-pixel-high screen
        engine->RunFrames(1, 0.01f);
        in.PointerReleased(0, {550, 520});
        engine->RunFrames(1, 0.01f);
        // The press and release frames must add no delta, since the pointer does not move in them.
        ASSERT_EQ(deltas.size(), 1u);
        EXPECT_NEAR(deltas[0].x, c.expected.x, 1e-4f);
        EXPECT_NEAR(deltas[0].y, c.expected.y, 1e-4f);
    }
    // Unlike deltas, ends is not cleared between cases, so it holds one accepted release for each
    // of the three.
    EXPECT_EQ(ends, (std::vector<bool>{true, true, true}));
}

TEST_F(AimInput, FingerRestingInTheLeftBandTurnsTheAimAndLightsItsBumper) {
    InputSystem& in = engine->GetInput();
    in.PointerPressed(0, {500, 500});
    engine->RunFrames(1, 0.01f);
    in.PointerMoved(0, {150, 500});
    engine->RunFrames(1, 0.01f);
    EXPECT_EQ(panel->XAimPositionBounds(), Vec2(100, 900));
    // Drops what the move itself reported. The finger then stays still, so the next three deltas
    // can come only from resting in the band.
    deltas.clear();
    engine->RunFrames(3, 0.01f);
    ASSERT_EQ(deltas.size(), 3u); // once a frame, not scaled by the settings
    EXPECT_NEAR(deltas[0].x, -0.25f, 1e-4f);
    EXPECT_EQ(deltas[0].y, 0);
    EXPECT_GT(panel->BumperAlpha(0), 0);
    EXPECT_EQ(panel->BumperAlpha(1), 0);
}

TEST_F(AimInput, AnotherFingerLiftingDoesNotEndTheDrag) {
    InputSystem& in = engine->GetInput();
    in.PointerPressed(0, {500, 500});
    engine->RunFrames(1, 0.01f);
    in.PointerPressed(1, {600, 500}); // takes the drag over
    engine->RunFrames(1, 0.01f);
    // Finger 0 no longer owns the drag, so its release must neither stop it nor raise aimEnd. Two
    // releases therefore give a single end.
    in.PointerReleased(0, {500, 500});
    engine->RunFrames(1, 0.01f);
    EXPECT_TRUE(panel->IsDragging());
    EXPECT_TRUE(ends.empty());
    in.PointerReleased(1, {600, 500});
    engine->RunFrames(1, 0.01f);
    EXPECT_FALSE(panel->IsDragging());
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(AimInput, DisabledPanelTakesNoDrags) {
    panel->SetEnabled(false);
    InputSystem& in = engine->GetInput();
    in.PointerPressed(0, {500, 500});
    engine->RunFrames(1, 0.01f);
    EXPECT_FALSE(panel->IsDragging());
}

namespace {
class Clickable : public ClickableBehaviour {
public:
    int clicks = 0;
    void OnClick() override { ++clicks; }
};

class Dragger : public ::testing::Test {
protected:
    void SetUp() override {
        engine->GetInput().SetScreenSize(1110, 1110); // two reference pixels a pixel
        Scene& s = engine->ActiveScene();
        s.BeginBatch();
        rig = s.CreateObject("Rig");
        cam = s.CreateObject("Camera", &rig->transform())->AddComponent<Camera>();
        GameObject* marker = s.CreateObject("Marker");
        // Straight ahead of the camera while the rig is at the origin. Touch presses at 555, 555,
        // the middle of the screen, so a click from there meets this box.
        marker->transform().SetPosition({0, 0, 6});
        marker->AddComponent<BoxCollider>();
        clickable = marker->AddComponent<Clickable>();
        dragger = s.CreateObject("Dragger")->AddComponent<CameraDragger>();
        dragger->camera = cam;
        dragger->target = rig;
        // World units per reference pixel: a move of 50 pixels is 100 reference pixels and pans
        // the rig by 1 unit.
        dragger->right = {0.01f, 0, 0};
        dragger->up = {0, 0.01f, 0};
        dragger->boxMin = {-10, -10, -10};
        dragger->boxMax = {10, 10, 10};
        s.EndBatch();
        engine->RunFrames(1, 0.01f);
    }
    // Presses at the middle, moves right by step (left when negative) with a frame per move, then
    // releases where the pointer ended. eachFrame runs after the move frames only, not after the
    // press or release frame.
    void Touch(int moves, float step, const std::function<void()>& eachFrame = {}) {
        InputSystem& in = engine->GetInput();
        Vec2 p{555, 555};
        in.PointerPressed(0, p);
        engine->RunFrames(1, 0.01f);
        for (int i = 0; i < moves; ++i) {
            p.x += step;
            in.PointerMoved(0, p);
            engine->RunFrames(1, 0.01f);
            if (eachFrame) eachFrame();
        }
        in.PointerReleased(0, p);
        engine->RunFrames(1, 0.01f);
    }
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    GameObject* rig = nullptr;
    Camera* cam = nullptr;
    Clickable* clickable = nullptr;
    CameraDragger* dragger = nullptr;
};
} // namespace

TEST_F(Dragger, ShortTouchClicksAndALongerOneDrags) {
    struct Case {
        int moves;
        float step; // pixels, two reference pixels each
        int clicks;
    };
    // Both distance and length count. Two moves cover 10 reference pixels and click; three cover
    // only 9 yet drag, because the touch lasts longer; a single move of 20 drags by distance
    // alone.
    const Case cases[] = {{2, 2.5f, 1}, {3, 1.5f, 0}, {1, 10, 0}};
    for (const Case& c : cases) {
        clickable->clicks = 0;
        // Undoes the pan of the previous case, so the marker is under the pointer again.
        dragger->ScrollTo({0, 0, 0}, true);
        LogCapture log;
        Touch(c.moves, c.step);
        EXPECT_EQ(clickable->clicks, c.clicks) << c.moves << " moves of " << c.step;
        EXPECT_EQ(log.Contains("Clicked on: Marker"), c.clicks == 1);
    }
}

TEST_F(Dragger, FlickGlidesOnAndSlowsDown) {
    Touch(4, 50); // each step: 100 reference pixels, 1 unit; the release frame glides once
    const float x = dragger->Point().x;
    // Four moves pan 4 units and the release frame glides 1 more. Inertia then shrinks by a tenth
    // a frame: 1, 0.9, 0.81.
    EXPECT_NEAR(x, 5, 1e-4f);
    EXPECT_NEAR(dragger->Inertia().x, 0.9f, 1e-4f);
    engine->RunFrames(1, 0.01f);
    EXPECT_NEAR(dragger->Point().x, x + 0.9f, 1e-4f);
    EXPECT_NEAR(dragger->Inertia().x, 0.81f, 1e-4f);
    // Shrinking alone would leave about 0.0015 after 60 frames, so exact zero means that a small
    // remainder is cut off.
    engine->RunFrames(60, 0.01f);
    EXPECT_EQ(dragger->Inertia(), Vec3(0, 0, 0));
}

TEST_F(Dragger, RigPushedBeyondTheBoxSpringsBack) {
    dragger->ScrollTo({12, 0, 0}, true);
    engine->RunFrames(1, 0.01f);
    // The rig was 2 units past the edge at 10, and one frame takes back 30 percent of that, 0.6.
    EXPECT_NEAR(dragger->Point().x, 11.4f, 1e-4f);
    // Thirty percent of the 30 units of excess would still leave the rig at 31, so the overshoot
    // must also be capped, at no more than 5 units.
    dragger->ScrollTo({40, 0, 0}, true);
    engine->RunFrames(1, 0.01f);
    EXPECT_LE(dragger->Point().x, 15);
}

// With stopAtBox every way of moving the rig stops at the box's edge, in both directions: the rig
// is never seen beyond it, and a flick that meets it does not press on.
TEST_F(Dragger, AStopAtTheBoxHoldsForEveryWayOfMovingTheRig) {
    dragger->stopAtBox = true;
    float furthest = 0;
    // Reads the rig's own transform, not Point(), so it measures where the rig really stands after
    // a frame.
    const std::function<void()> watch = [&] {
        furthest = std::max(furthest, std::abs(rig->transform().Position().x));
    };
    struct Case {
        const char* Way;
        std::function<void(CameraDragger&, float sign)> Move;
    } cases[] = {
        {"a slow drag", [&](CameraDragger&, float sign) { Touch(30, sign * 20, watch); }},
        {"a flick", [&](CameraDragger&, float sign) { Touch(4, sign * 400, watch); }},
        {"the wheel's glide",
         [](CameraDragger& d, float sign) {
             d.Glide({sign * 300, 0, 0});
         }},
        {"a scroll to a spot",
         [](CameraDragger& d, float sign) {
             d.ScrollTo({sign * 30, 0, 0}, false);
         }},
        {"a jump to a spot",
         [](CameraDragger& d, float sign) {
             d.ScrollTo({sign * 30, 0, 0}, true);
         }},
    };
    for (const Case& c : cases)
        for (float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(std::string(c.Way) + (sign > 0 ? " right" : " left"));
            dragger->ScrollTo({0, 0, 0}, true);
            engine->RunFrames(1, 0.01f);
            furthest = 0;
            c.Move(*dragger, sign);
            // Glide and the gradual scroll play out over these frames. Watching after each one
            // catches an overshoot that is corrected later.
            for (int i = 0; i < 300; ++i) {
                engine->RunFrames(1, 0.01f);
                watch();
            }
            EXPECT_LE(furthest, 10 + 1e-4f);
            // Without this check, a rig that never moved would pass the limit above.
            EXPECT_NEAR(dragger->Point().x, sign * 10, 1e-4f) << "it goes all the way to the edge";
            EXPECT_EQ(dragger->Inertia(), Vec3(0, 0, 0));
        }
}
