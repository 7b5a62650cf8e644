// The shipped map's camera at the avenue's two ends: however hard the player drags, flicks or
// scrolls, the view stops where the avenue starts and ends, and the first stage and the survival
// entrance stay where a finger takes them.
#include "ShippedGame.h"

#include "GameUI/Clapperboard.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/Camera.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/CameraDragger.h"
#include "Storage/AccountManager.h"
#include "Targets/InfiniteRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;

namespace {
class ShippedMapCamera : public ::testing::Test {
protected:
    void SetUp() override {
        save = FreshShippedSave("map-camera");
        UseShippedData(engine);
        PlayTracking::Reset();
        ProgRoomGenerator::firstStart = true;
        AccountManager::SetFirstRun(false); // a returning player: the map shows itself
        engine.LoadSceneNow("map");
        dragger = engine.ActiveScene().FindFirst<CameraDragger>();
        generator = engine.ActiveScene().FindFirst<ProgRoomGenerator>();
        ASSERT_TRUE(dragger && generator && dragger->camera && dragger->target);
        Frames(90); // the board opens
    }
    void TearDown() override {
        UserData::ResetForTests();
        PlayTracking::Reset();
        fs::remove_all(save);
    }
    // Every frame: how far the view's lower edge sees behind the avenue's start and its upper edge
    // beyond the survival room's end (the worst of the run).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step(1.0f / 60.0f);
            Watch();
        }
    }
    std::optional<float> GroundSeenAt(float fromBottom) const {
        const Ray ray = dragger->camera->ViewportPointToRay({0.5f, fromBottom});
        if (ray.Direction.y >= 0) return std::nullopt;
        return ray.Origin.z - ray.Origin.y / ray.Direction.y * ray.Direction.z;
    }
    void Watch() {
        if (const auto z = GroundSeenAt(0)) lowestSeen = std::min(lowestSeen, *z);
        rigMin = std::min(rigMin, Rig());
        rigMax = std::max(rigMax, Rig());
    }
    float Rig() const { return dragger->target->transform().Position().z; }
    // A finger's fast stroke over the screen's middle, let go while still moving: a flick.
    void Flick(float pixelsPerFrame, int frames) {
        InputSystem& in = engine.GetInput();
        Vec2 p{640, pixelsPerFrame > 0 ? 100.0f : 620.0f};
        in.PointerPressed(0, p);
        Frames(1);
        for (int i = 0; i < frames; ++i) {
            p.y += pixelsPerFrame;
            in.PointerMoved(0, p);
            Frames(1);
        }
        in.PointerReleased(0, p);
        Frames(1);
    }
    // Where the middle of what takes a tap on `o` is on the screen, as a share of its height from
    // the bottom; behind the camera reads -1.
    float ScreenHeightOf(GameObject& o) const {
        Vec3 lo, hi;
        o.GetComponentInChildren<Collider>()->GetBounds(lo, hi);
        const Vec3 s = dragger->camera->WorldToScreenPoint((lo + hi) * 0.5f);
        return s.z > 0 ? s.y / 720.0f : -1;
    }

    fs::path save;
    Engine engine;
    CameraDragger* dragger = nullptr;
    ProgRoomGenerator* generator = nullptr;
    float lowestSeen = 1e9f, rigMin = 1e9f, rigMax = -1e9f;
};
} // namespace

TEST_F(ShippedMapCamera, TheViewStopsAtTheAvenuesStartAndTheFirstStageStaysInReach) {
    // Towards the start: strokes up the screen pull the avenue back; flicks, then the wheel's glide.
    for (int i = 0; i < 6; ++i)
        Flick(90, 5);
    Frames(120);
    dragger->Glide({0, 0, -200});
    Frames(180);
    EXPECT_GE(lowestSeen, -0.05f) << "the view's foot showed the ground before the avenue starts";
    EXPECT_NEAR(GroundSeenAt(0).value_or(1e9f), 0, 0.05f) << "it stops just there, not short of it";
    EXPECT_GE(rigMin, dragger->boxMin.z - 1e-3f);
    // The first stage sits well inside the part of the screen a finger aims at.
    GameObject& first = *generator->MarkerAt(0)->gameObject();
    EXPECT_GT(ScreenHeightOf(first), 0.2f);
    EXPECT_LT(ScreenHeightOf(first), 0.8f);
}

TEST_F(ShippedMapCamera, TheViewStopsAtTheAvenuesEndWithTheSurvivalEntranceInReach) {
    for (int i = 0; i < 20; ++i)
        Flick(-90, 5);
    Frames(120);
    dragger->Glide({0, 0, 200});
    Frames(180);
    // The camera's own glide (to what just opened) is held by the same edge.
    dragger->ScrollTo({0, 30, dragger->boxMax.z + 50}, false);
    Frames(180);
    EXPECT_LE(rigMax, dragger->boxMax.z + 1e-3f);
    EXPECT_NEAR(Rig(), dragger->boxMax.z, 1e-3f) << "the strokes reach the end";
    InfiniteRoom* entrance = engine.ActiveScene().FindFirst<InfiniteRoom>();
    ASSERT_TRUE(entrance);
    const float at = ScreenHeightOf(*entrance->gameObject());
    EXPECT_GT(at, 0.2f) << "the survival entrance is out of reach at the end of the avenue";
    EXPECT_LT(at, 0.8f);
    // Beyond the survival room's far edge (its gate's length past the gate) lies nothing of the game:
    // at most the top quarter of the view, behind the entrance.
    GameObject* gate = engine.ActiveScene().Find("Progression/Infinite/Gate");
    ASSERT_TRUE(gate && generator->infiniteRoom);
    const float groundEnd = gate->transform().Position().z + generator->infiniteRoom->GateLength;
    const Vec3 end = dragger->camera->WorldToScreenPoint({0, 0, groundEnd});
    EXPECT_GT(end.y / 720.0f, 0.75f) << "the view shows far past the avenue's end";
    Vec3 lo, hi;
    entrance->gameObject()->GetComponentInChildren<Collider>()->GetBounds(lo, hi);
    // And a tap on it answers (a fresh save: it is shut).
    LogCapture log;
    Vec3 s = dragger->camera->WorldToScreenPoint((lo + hi) * 0.5f);
    engine.GetInput().ScriptTap(0, {s.x, s.y});
    Frames(2);
    EXPECT_TRUE(log.ContainsPart("Map notice: Complete the campaign"));
}
