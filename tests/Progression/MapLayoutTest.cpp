// The avenue as the generator lays it out: section and wall lengths, marker places and sides, the
// camera's box, skipped bonus stages, the right wall's own rhythm, and the gate's lock status.
#include "MapTestScene.h"

#include "Platform/UI/Text.h"
#include "Targets/GateLockStatus.h"
#include "Targets/InfiniteRoom.h"
#include "Targets/PositionSlider.h"

#include <stdexcept>

namespace {
// Checks where the map generator puts things along the z axis. Each test writes a small campaign,
// sets the records it needs, loads the map and then looks objects up by their path in the scene.
// The campaign has to be written before the load, since the layout is built from it. Expected
// places come from a few lengths: ten units for each numbered stage plus ten more, then eight for
// the gate. CountChildren counts the wall pieces of one side by the start of their names.
int CountChildren(GameObject* room, const std::string& prefix) {
    int n = 0;
    for (Transform* c : room->transform().Children())
        if (c->Owner()->Name().rfind(prefix, 0) == 0) ++n;
    return n;
}
} // namespace

TEST_F(MapTest, TwoSectionsOfTenUnitWallsLayOutAsMeasured) {
    WriteCampaign({{"A", {false, false, false, false}, 12}, {"B", {false, false, false, false, false}, 0}});
    Returning();
    LogCapture log;
    LoadMap();
    // 58 + 68 for the sections, 8 for the survival entrance's room.
    EXPECT_TRUE(log.Contains("Progression scene length = 134"));
    EXPECT_FLOAT_EQ(Map().AvenueLength(), 134);
    // The camera's box: at its near end the view's lower edge meets the avenue's start; at its far end
    // the survival entrance stands a quarter down the screen (the view beyond the room's end at 144
    // is what that costs).
    EXPECT_TRUE(Dragger().stopAtBox);
    EXPECT_FLOAT_EQ(Dragger().boxMin.y, 30);
    EXPECT_FLOAT_EQ(Dragger().boxMax.y, 30);
    Camera& camera = *Dragger().camera;
    Dragger().ScrollTo({0, 30, -100}, true);
    EXPECT_FLOAT_EQ(Dragger().Point().z, Dragger().boxMin.z);
    const Ray foot = camera.ViewportPointToRay({0.5f, 0});
    EXPECT_NEAR(foot.Origin.z - foot.Origin.y / foot.Direction.y * foot.Direction.z, 0, 0.01f);
    Dragger().ScrollTo({0, 30, 1000}, true);
    EXPECT_FLOAT_EQ(Dragger().Point().z, Dragger().boxMax.z);
    Vec3 lo, hi;
    engine->ActiveScene().FindFirst<InfiniteRoom>()->GetComponent<Collider>()->GetBounds(lo, hi);
    EXPECT_NEAR(camera.WorldToViewportPoint((lo + hi) * 0.5f).y, 0.75f, 0.01f);
    EXPECT_LT(Dragger().boxMax.z, 144);
    GameObject* a = Find("Progression/A");
    GameObject* b = Find("Progression/B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CountChildren(a, "Left_Wall_"), 5);
    EXPECT_EQ(CountChildren(b, "Left_Wall_"), 6);
    EXPECT_FLOAT_EQ(b->transform().Position().z, 58);
    EXPECT_FLOAT_EQ(Find("Progression/A/Gate")->transform().Position().z, 50);
    EXPECT_FLOAT_EQ(Find("Progression/B/Gate")->transform().Position().z, 58 + 60);
    EXPECT_FLOAT_EQ(Find("Progression/Infinite/Gate")->transform().Position().z, 126 + 10);

    const float az[] = {7.909f, 18.455f, 29.0f, 39.545f};
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = Marker(i)->transform()->Position();
        EXPECT_NEAR(p.z, az[i], 0.01f) << i;
        EXPECT_FLOAT_EQ(p.x, i % 2 ? -4 : 4) << i;
    }
    // The sides alternate along the whole avenue.
    for (int k = 0; k < 5; ++k) {
        const Vec3 p = Marker(4 + k)->transform()->Position();
        EXPECT_NEAR(p.z, 58 + 68 * (0.75f + k) / 6.5f, 0.01f) << k;
        EXPECT_FLOAT_EQ(p.x, k % 2 ? -4 : 4) << k;
    }
    EXPECT_EQ(Marker(4)->Level().Key, "progression.levels.B_0");
    EXPECT_EQ(Marker(8)->levelNumber->GetText(), "9");
    // Ground planes cover body and gate, one per section, and trees line both sides.
    EXPECT_TRUE(Find("Progression/A/Ground"));
    EXPECT_TRUE(Find("Progression/Tree_0"));
}

TEST_F(MapTest, TheRightWallKeepsItsOwnRhythm) {
    // The block is centred at half its depth and scaled to the full depth, so the piece runs from
    // 0 to depth along z and can be measured as that long.
    auto piece = [&](const std::string& name, float depth) {
        Json t = {
            {"name", name},
            {"children",
             Json::array({{{"name", "Block"},
                           {"position", {0, 1, depth / 2}},
                           {"scale", {1, 2, depth}},
                           {"components", Json::array({{{"type", "MeshRenderer"}, {"Mesh", "box"}}})}}})}};
        // The temporary stream closes at the end of this statement, so the template is complete on
        // disk before the map is loaded.
        std::ofstream(dir / "data" / "templates" / (name + ".json")) << t.dump();
    };
    piece("wall-10", 10);
    piece("wall-4", 4);
    piece("wall-8", 8);
    WriteCampaign({{"A", {false, false, false, false}, 0, {"wall-10"}, {"wall-4", "wall-8"}}});
    Returning();
    LoadMap();
    GameObject* a = Find("Progression/A");
    EXPECT_EQ(CountChildren(a, "Left_Wall_"), 5);
    EXPECT_EQ(CountChildren(a, "Right_Wall_"), 5);
    // The right side repeats its pieces of 4 and 8 units, so the rows start at 0, 4, 12, 16 and
    // 24.
    const float right[] = {0, 4, 12, 16, 24};
    for (int row = 0; row < 5; ++row) {
        EXPECT_FLOAT_EQ(Find("Progression/A/Left_Wall_" + std::to_string(row))->transform().Position().z,
                        row * 10.0f);
        EXPECT_FLOAT_EQ(Find("Progression/A/Right_Wall_" + std::to_string(row))->transform().Position().z,
                        right[row]);
    }
    // The gate follows the left wall, five pieces of 10, although the right wall's pieces add up
    // to only 28.
    EXPECT_FLOAT_EQ(Find("Progression/A/Gate")->transform().Position().z, 50);
    const ProgRoomDescription& room = Data().scenes[0].ProgressionRoom;
    // The first argument picks the right wall. Its second piece is 8 long, while the left wall has
    // a single piece and so no index 1.
    EXPECT_FLOAT_EQ(room.GetSegmentLength(true, 1), 8);
    try {
        room.GetSegmentLength(false, 1);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "SegmentID = 1 is out of bounds for left walls.");
    }
}

TEST_F(MapTest, SkippedBonusStagesGetNoMarkerAndNoNumber) {
    WriteCampaign({{"A", {false, false}, 0}, {"B", {false, true, false, false}, 0}}, "", true);
    Records({{"A_0", 3}, {"A_1", 3}});
    Returning();
    LoadMap();
    // The skipped stage keeps its place as a null entry, so indexes still count every stage of the
    // campaign while the shown numbers close the gap.
    EXPECT_EQ(Map().StageMarkers.size(), 6u);
    EXPECT_EQ(Marker(3), nullptr);
    EXPECT_EQ(Marker(2)->levelNumber->GetText(), "3");
    EXPECT_EQ(Marker(4)->levelNumber->GetText(), "4");
    EXPECT_EQ(Marker(5)->levelNumber->GetText(), "5");
    // Three markers share B's 40 + 8: the bonus stage takes no room.
    const float b = Find("Progression/B")->transform().Position().z;
    EXPECT_NEAR(MarkerZ(2) - b, 48 * 0.75f / 4.5f, 0.01f);
}

TEST_F(MapTest, GatesShowTheStarsTheyNeedOrStandOpen) {
    WriteCampaign({{"A", {false, false}, 1}, {"B", {false}, 0}});
    Records({{"A_0", 3}, {"A_1", 1}});
    Returning();
    LoadMap();
    GateLockStatus* status = Find("Progression/A/Gate")->GetComponentInChildren<GateLockStatus>(true);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->gameObject()->ActiveSelf());
    // Two stages hold 6 stars and one may be missing, so the gate asks for 5. The records give 3 +
    // 1 = 4.
    EXPECT_EQ(status->starLabel->GetText(), "4/5");
    std::vector<PositionSlider*> leaves;
    Find("Progression/A/Gate")->GetComponentsInChildren<PositionSlider>(leaves, true);
    ASSERT_EQ(leaves.size(), 2u);
    for (PositionSlider* s : leaves)
        EXPECT_EQ(s->CurrentState(), "Closed");
    EXPECT_TRUE(engine->ActiveScene().FindFirst<InfiniteRoom>()->locked);

    // With the stars there on the first start of the process, the gate simply stands open.
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    PlayTracking::Reset();
    ProgRoomGenerator::firstStart = true;
    // Only A_1 is raised. A_0 keeps its 3 stars, and 3 + 2 reaches the 5 needed.
    Records({{"A_1", 2}});
    LoadMap();
    status = Find("Progression/A/Gate")->GetComponentInChildren<GateLockStatus>(true);
    EXPECT_FALSE(status->gameObject()->ActiveSelf());
    leaves.clear();
    Find("Progression/A/Gate")->GetComponentsInChildren<PositionSlider>(leaves, true);
    for (PositionSlider* s : leaves) {
        EXPECT_EQ(s->CurrentState(), "Open");
        // Open without moving means that the gate was placed open, with no slide to watch.
        EXPECT_FALSE(s->Moving());
    }
    EXPECT_FALSE(Find("GateUnlock")->ActiveSelf());
}

TEST_F(MapTest, ASectionWithoutWallsHasItsGateAtItsStartAndTheLengthItNeeds) {
    // Walls need pieces on both sides; with one side empty there are none.
    WriteCampaign({{"A", {false, false, false, false}, 0, {}, {"map-wall-brick"}}, {"B", {false}, 0}});
    Returning();
    LoadMap();
    GameObject* a = Find("Progression/A");
    EXPECT_EQ(CountChildren(a, "Left_Wall_") + CountChildren(a, "Right_Wall_"), 0);
    EXPECT_FLOAT_EQ(Find("Progression/A/Gate")->transform().Position().z, 0);
    // The section still gets the 50 units that four stages need, plus 8 for the gate, though its
    // gate stands at 0.
    EXPECT_FLOAT_EQ(Find("Progression/B")->transform().Position().z, 50 + 8);
    EXPECT_NEAR(MarkerZ(0), 58 * 0.75f / 5.5f, 0.01f);
}
