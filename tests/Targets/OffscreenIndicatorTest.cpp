// The off-screen markers as shipped in the HUD: targets shown beyond the left or right screen edge
// get a marker at that edge and at their height, found one spawner a frame, and lose it as soon as
// they are gone or come into view.
#include "../GameUI/HudScene.h"

#include "Platform/UI/Canvas.h"
#include "Targets/OutOfScreenIndicator.h"

namespace {
const std::string Waiting = "Sequence start:\n\tWait 1000\n";

class OffscreenMarkers : public HudSceneTest {
protected:
    void Play() {
        spawnersPerRoom = 5;
        StartWithHud(GameMode::ScriptedLevels, {Waiting});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive() && !gm->InTransition(); }, 400), 0);
        Frames(2);
        indicator = Hud<OutOfScreenIndicator>("OffscreenIndicator");
        ASSERT_TRUE(indicator);
        ASSERT_EQ(indicator->Left().size(), 3u);
        ASSERT_EQ(indicator->Right().size(), 3u);
    }
    // Puts spawner i where its tracked point sits `side` units to the camera's right (negative:
    // left) and `up` above it, ten units ahead, and shows a target there.
    void PlaceAndShow(int i, float side, float up = 0) {
        const Transform& cam = camera->gameObject()->transform();
        const Vec3 point = cam.Position() + cam.Rotation() * Vec3{side, up, 10};
        TargetSpawner* s = Spawner(i);
        s->transform()->SetPosition(point - s->transform()->Rotation() * indicator->offset);
        if (!s->HasTarget()) s->SpawnTarget(gm, 0, 1000, false, false, 0, std::nullopt);
    }
    float ScreenY(int i) const {
        const Transform& t = *Spawner(i)->transform();
        return camera->WorldToScreenPoint(t.Position() + t.Rotation() * indicator->offset).y;
    }
    int Marked(const std::vector<OutOfScreenIndicator::Marker>& side) const {
        int n = 0;
        for (auto& m : side)
            n += m.Tracked && m.Rect->gameObject()->ActiveSelf();
        return n;
    }
    bool MarkedOn(const std::vector<OutOfScreenIndicator::Marker>& side, int spawner) const {
        for (auto& m : side)
            if (m.Tracked.Get() == Spawner(spawner)) return true;
        return false;
    }
    float Scale() const { return indicator->GetComponentInParent<Canvas>()->ScaleFactor(); }
    OutOfScreenIndicator* indicator = nullptr;
};

TEST_F(OffscreenMarkers, AFarLeftTargetIsMarkedWithinOneScanAtTheEdgeAndFreedWhenHidden) {
    Play();
    PlaceAndShow(2, -30, 1);
    const int frames = FramesUntil([this] { return MarkedOn(indicator->Left(), 2); }, 10);
    ASSERT_GT(frames, 0);
    EXPECT_LE(frames, 5) << "one spawner a frame: five frames scan the room";
    const auto& m = indicator->Left()[0];
    ASSERT_TRUE(m.Rect->gameObject()->ActiveSelf());
    const Vec2 at = CentreOf(*m.Rect->gameObject());
    EXPECT_NEAR(at.x, OutOfScreenIndicator::EdgeInset * Scale(), 0.5f);
    EXPECT_NEAR(at.y, ScreenY(2), 0.5f) << "at the target's height on the screen";
    EXPECT_EQ(Marked(indicator->Right()), 0);

    Spawner(2)->InstantDiscard();
    Frames(1);
    EXPECT_EQ(Marked(indicator->Left()), 0) << "gone in the frame its target goes";
    EXPECT_FALSE(m.Rect->gameObject()->ActiveSelf());
}

TEST_F(OffscreenMarkers, RightSideMarkersSitAtTheRightEdge) {
    Play();
    PlaceAndShow(0, 25, -1);
    ASSERT_GT(FramesUntil([this] { return MarkedOn(indicator->Right(), 0); }, 10), 0);
    const Vec2 at = CentreOf(*indicator->Right()[0].Rect->gameObject());
    EXPECT_NEAR(at.x, Height - OutOfScreenIndicator::EdgeInset * Scale(), 0.5f);
    EXPECT_NEAR(at.y, ScreenY(0), 0.5f);
    EXPECT_EQ(Marked(indicator->Left()), 0);
}

TEST_F(OffscreenMarkers, ATargetComingIntoViewLosesItsMarkerAtOnceAndRegainsItOnlyWithTheScan) {
    Play();
    PlaceAndShow(1, -30);
    ASSERT_GT(FramesUntil([this] { return MarkedOn(indicator->Left(), 1); }, 10), 0);
    PlaceAndShow(1, 0); // straight ahead
    Frames(1);
    EXPECT_FALSE(MarkedOn(indicator->Left(), 1));
    // Out again: not marked until the scan comes back to spawner 1.
    while (indicator->SpawnerRobin() != 3)
        Frames(1);
    PlaceAndShow(1, -30);
    Frames(1);
    EXPECT_FALSE(MarkedOn(indicator->Left(), 1)) << "the scan is at another spawner";
    const int frames = FramesUntil([this] { return MarkedOn(indicator->Left(), 1); }, 10);
    EXPECT_EQ(frames, 3) << "spawners 4, 0, then 1";
}

TEST_F(OffscreenMarkers, MoreOffscreenTargetsThanMarkersShowAsManyAsThereAreMarkers) {
    Play();
    for (int i = 0; i < 4; ++i)
        PlaceAndShow(i, -30 - 5.0f * i);
    PlaceAndShow(4, 0);
    Frames(10);
    EXPECT_EQ(Marked(indicator->Left()), 3);
    EXPECT_EQ(Marked(indicator->Right()), 0);
    // A marker freed by a hit goes to the one left waiting when the scan reaches it.
    int waiting = -1;
    for (int i = 0; i < 4; ++i)
        if (!MarkedOn(indicator->Left(), i)) waiting = i;
    ASSERT_GE(waiting, 0);
    Spawner(waiting == 0 ? 1 : 0)->InstantDiscard();
    Frames(6);
    EXPECT_TRUE(MarkedOn(indicator->Left(), waiting));
    EXPECT_EQ(Marked(indicator->Left()), 3);
}

TEST_F(OffscreenMarkers, TheStageEndFreesEveryMarker) {
    Play();
    PlaceAndShow(0, -30);
    PlaceAndShow(1, 30);
    Frames(6);
    EXPECT_EQ(Marked(indicator->Left()) + Marked(indicator->Right()), 2);
    gm->CurrentStage()->GradeNow();
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }, 50), 0);
    EXPECT_EQ(Marked(indicator->Left()) + Marked(indicator->Right()), 0);
    EXPECT_EQ(indicator->SpawnerRobin(), 0);
}
} // namespace
