// Ray casts and sphere overlaps: masks, triggers, order, buffers, shapes.
#include "PhysicsTestKit.h"

#include "Platform/Log.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
// Builds small scenes of known geometry, queries them and compares the hits with values worked out
// by hand. Two parameterised suites run tables of cases over a shared layout, a row for rays and a
// ring around a probe for overlaps; the other tests mostly build their own scene. The order of
// calls matters: a moved transform shows in queries only after a step or SyncTransforms, while a
// changed layer or a switched-off collider must show at once. Objects on the target layer let a
// mask single them out from the default-layer things around them.
constexpr int TargetLayer = 9;
constexpr int TargetMask = 1 << TargetLayer;

// The set drops order and duplicates, so a caller that cares about either has to check it
// separately.
std::set<std::string> Names(std::span<Collider* const> colliders) {
    std::set<std::string> names;
    for (Collider* c : colliders)
        names.insert(c->gameObject()->Name());
    return names;
}
} // namespace

// A row of things along +z from the origin.
class RayScene : public PhysicsTest {
protected:
    // The objects stand on the z axis with gaps between them, so a ray along +z meets one at a
    // time and its distance is the front face's z minus the origin's z. Gate is a trigger and
    // Target is on its own layer, so each flag and mask changes which object comes first.
    void SetUp() override {
        StaticBox("Near", {0, 0, 3});                                             // front face at z = 2.5
        StaticBox("Gate", {0, 0, 5})->GetComponent<Collider>()->IsTrigger = true; // 4.5
        GameObject* target = Make("Target", {0, 0, 8});                           // 7.5
        target->SetLayer(TargetLayer);
        AddSphere(target, 0.5f);
        StaticBox("Far", {0, 0, 12}); // 11.5
    }
};

struct RayCase {
    const char* Name;
    Vec3 Origin;
    float MaxDistance;
    int Mask;
    bool Triggers;
    // Also decides which half of the test runs: with a null name, Distance is not looked at.
    const char* Hit; // nullptr: nothing
    // Measured from Origin, not from the world's origin: Target's front at z = 7.5 is 3.5 away
    // from a ray that starts at z = 4.
    float Distance;
};

class Raycasts : public RayScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Raycasts, FindTheNearestAllowedCollider) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool found = Physics::Raycast(c.Origin, Vectors::Forward, hit, c.MaxDistance, c.Mask, c.Triggers);
    if (!c.Hit) {
        // The message is built only if the check fails, which means something was hit, so
        // HitObject() is not dereferenced after a miss.
        EXPECT_FALSE(found) << hit.HitObject()->Name();
        return;
    }
    // Stops the test on a miss, because the lines below read the hit.
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.HitObject()->Name(), c.Hit);
    EXPECT_NEAR(hit.Distance, c.Distance, 1e-4f);
    ExpectNear(hit.Point, c.Origin + Vectors::Forward * c.Distance, 1e-4f);
    // A ray along +z meets each of these shapes head on, the sphere at its pole, so the normal
    // points straight back at the origin for boxes and sphere alike.
    ExpectNear(hit.Normal, Vectors::Back, 1e-4f);
    EXPECT_EQ(hit.HitTransform(), &hit.HitObject()->transform());
}

// The edge cases are in the numbers. MaxDistance is inclusive: 2.5 reaches Near's face at 2.5,
// while 2.4 misses it. The mask ~1 clears bit 0, the default layer, leaving Target. A ray that
// starts inside Near at z = 3 does not report Near and goes on to Target, 7.5 - 3 = 4.5 away.
INSTANTIATE_TEST_SUITE_P(
    Queries, Raycasts,
    ::testing::Values(RayCase{"Everything", {0, 0, 0}, Infinity, AllLayers, false, "Near", 2.5f},
                      RayCase{"TargetsOnly", {0, 0, 0}, Infinity, TargetMask, false, "Target", 7.5f},
                      RayCase{"AllButDefault", {0, 0, 0}, Infinity, ~1, false, "Target", 7.5f},
                      RayCase{"NoLayers", {0, 0, 0}, Infinity, 0, true, nullptr, 0},
                      RayCase{"TooShort", {0, 0, 0}, 2.4f, AllLayers, false, nullptr, 0},
                      RayCase{"JustLongEnough", {0, 0, 0}, 2.5f, AllLayers, false, "Near", 2.5f},
                      RayCase{"TriggerSkipped", {0, 0, 4}, Infinity, AllLayers, false, "Target", 3.5f},
                      RayCase{"TriggerAskedFor", {0, 0, 4}, Infinity, AllLayers, true, "Gate", 0.5f},
                      RayCase{"StartingInsideABox", {0, 0, 3}, Infinity, AllLayers, false, "Target", 4.5f},
                      RayCase{"Beside", {2, 0, 0}, Infinity, AllLayers, true, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RayScene, RaycastNonAllocFillsNearestFirstUpToTheBuffer) {
    struct Case {
        // The room given to the call; fewer slots than hits must keep the nearest ones, and zero
        // slots must give zero hits.
        size_t Buffer;
        bool Triggers;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {8, false, {"Near", "Target", "Far"}},
        {8, true, {"Near", "Gate", "Target", "Far"}},
        {2, false, {"Near", "Target"}},
        {1, true, {"Near"}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        // The vector's size is the limit the query sees, so it is sized rather than reserved.
        std::vector<RaycastHit> buffer(c.Buffer);
        // A direction that is not of unit length gives the same distances.
        int n = Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 4}, buffer, Infinity, AllLayers, c.Triggers);
        // Must hold before the loop, which uses n to index both the buffer and the expected names.
        ASSERT_EQ(n, static_cast<int>(c.Expected.size())) << "buffer " << c.Buffer;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(buffer[i].HitObject()->Name(), c.Expected[i]) << "buffer " << c.Buffer << " hit " << i;
            if (i > 0) {
                EXPECT_LT(buffer[i - 1].Distance, buffer[i].Distance);
            }
        }
    }
}

TEST_F(PhysicsTest, RaycastNonAllocKeepsTheNearestOfManyInAnyOrder) {
    // Made far to near, so the broad phase meets them in no helpful order.
    for (int i = 9; i >= 0; --i)
        StaticBox("Box" + std::to_string(i), {0, 0, 3.0f + 2 * i}, {1, 1, 1});
    // Room for four of the ten boxes. The farther ones are created first, so a query that just
    // stopped when the buffer was full could return the wrong four.
    RaycastHit buffer[4];
    ASSERT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, Vectors::Forward, buffer), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer[i].HitObject()->Name(), "Box" + std::to_string(i));
        // Box i has its centre at 3 + 2i and is 1 deep, so its front is at 2.5 + 2i: 2.5, 4.5, 6.5
        // and 8.5 for the four kept.
        EXPECT_NEAR(buffer[i].Distance, 2.5f + 2 * i, 1e-4f);
    }
}

TEST_F(PhysicsTest, RayHitsShapesWhereTheyAre) {
    // A box turned 45 degrees about y shows its edge; a sphere under a parent scaled 2 is twice as big.
    GameObject* turned = StaticBox("Turned", {0, 0, 3});
    // Turned before the first step or query, so the box enters the world in this pose; a turn made
    // later would need a step or a sync to be seen.
    turned->transform().SetRotation(Rotations::Euler(0, 45, 0));
    GameObject* parent = Make("Parent", {5, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* ball = Make("Ball", {0, 0, 0}, &parent->transform());
    AddSphere(ball, 0.5f);
    // A quad facing -z: rays from -z hit it, rays from behind pass.
    GameObject* quad = Make("Quad", {-5, 0, 6});
    quad->AddComponent<MeshCollider>()->SetMesh(Mesh::Primitive("quad"));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    // The edge that faces the ray is half the unit square's diagonal from the centre: 3 - 0.707 =
    // 2.293.
    EXPECT_NEAR(hit.Distance, 3 - std::sqrt(0.5f), 1e-4f);
    ASSERT_TRUE(Physics::Raycast({5, 0, -5}, Vectors::Forward, hit));
    EXPECT_EQ(hit.HitObject(), ball);
    // The radius becomes 0.5 * 2 = 1 through the parent's scale, so from z = -5 the surface is 5 -
    // 1 = 4 away.
    EXPECT_NEAR(hit.Distance, 4, 1e-4f);
    // Passes 0.2 and 0.1 off the quad's centre, away from a square's diagonals, so the result does
    // not hang on an edge shared by two triangles.
    ASSERT_TRUE(Physics::Raycast({-5.2f, 0.1f, 0}, Vectors::Forward, hit));
    EXPECT_EQ(hit.HitObject(), quad);
    EXPECT_NEAR(hit.Distance, 6, 1e-4f);
    ExpectNear(hit.Normal, Vectors::Back, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({-5.2f, 0.1f, 10}, Vectors::Back, hit));
    // A very long ray keeps its precision on the mesh.
    ASSERT_TRUE(Physics::Raycast({-5.2f, 0.1f, -5000}, Vectors::Forward, hit));
    // Near 5000 neighbouring floats are about 0.0005 apart, so the 1e-4 used above would be finer
    // than a float can hold; 1e-2 allows about twenty such steps.
    EXPECT_NEAR(hit.Distance, 5006, 1e-2f);
}

TEST_F(PhysicsTest, RayReportsTheBodyAndSeesItWhereItFell) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    RunSteps(20);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vectors::Down, hit));
    EXPECT_EQ(hit.HitRigidbody, BodyOf(ball));
    // The expected distance comes from the ball's transform after the fall, so this checks that
    // query and transform agree, not how fast it fell. With the centre at 9, say, the top is at
    // 9.5 and the ray travels 10.5.
    EXPECT_NEAR(hit.Distance, 20 - (Height(ball) + 0.5f), 1e-3f);
}

TEST_F(PhysicsTest, MovedSceneryIsSeenAfterTheStepOrASync) {
    GameObject* box = StaticBox("Box", {0, 0, 3});
    RaycastHit hit;
    // No step has run yet: a newly made collider is already found by the first query, unlike a
    // later move of it.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    box->transform().SetPosition({0, 0, 6});
    // Queries see the poses of the last step until then.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_NEAR(hit.Distance, 2.5f, 1e-4f);
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_NEAR(hit.Distance, 5.5f, 1e-4f);
    box->transform().SetPosition({0, 0, 4});
    RunSteps(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_NEAR(hit.Distance, 3.5f, 1e-4f);
}

TEST_F(PhysicsTest, ColliderFieldsChangedAtRunTimeReshapeIt) {
    GameObject* o = StaticBox("Box", {0, 0, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    // Three deep around z = 3 puts the front at 3 - 1.5 = 1.5.
    o->GetComponent<BoxCollider>()->Size = {1, 1, 3};
    RunSteps(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_NEAR(hit.Distance, 1.5f, 1e-4f);
    o->GetComponent<BoxCollider>()->Center = {0, 0, 1};
    o->transform().SetLocalScale({1, 1, 0.5f});
    RunSteps(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    // The scale of 0.5 applies to the centre offset as well as the size: the middle is at 3 + 1 *
    // 0.5 = 3.5 and half the depth is 3 * 0.5 / 2 = 0.75, so the front is at 2.75.
    EXPECT_NEAR(hit.Distance, 3 + 0.5f - 0.75f, 1e-4f);
}

TEST_F(PhysicsTest, FieldsChangedWhileAColliderChangesHandsApply) {
    GameObject* o = Make("Crate", {0, 0, 3});
    auto* box = AddBox(o, {1, 1, 1});
    Rigidbody* rb = AddBody(o);
    // Keeps the crate on the ray's line during the step below.
    rb->UseGravity = false;
    RunSteps(1);
    // Without its body the box turns into scenery; it must come out at its new size.
    rb->SetEnabled(false);
    // Written after the body is switched off, with no step or sync before the ray, so the query
    // has to see both changes by itself.
    box->Size = {1, 1, 3};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_NEAR(hit.Distance, 1.5f, 1e-4f);
    EXPECT_EQ(hit.HitRigidbody, nullptr);
}

TEST_F(PhysicsTest, LayerOutsideTheRangeIsReported) {
    // Must exist before the call below, so that it catches the message.
    LogCapture log;
    Physics::IgnoreLayerCollision(3, 40);
    EXPECT_TRUE(log.ContainsPart("layer 40 is outside 0..31"));
    // The rejected call has left this pair alone, which also makes it a clean start for the next
    // check.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
    // Set as (4, 3) and read back as (3, 4): the order of the two layers does not matter.
    Physics::IgnoreLayerCollision(4, 3);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 4));
}

// ---- sphere overlaps ----

class OverlapScene : public PhysicsTest {
protected:
    // Distances lie just inside or just outside the radius, so a small error in a shape test
    // changes the result. Corner guards against testing bounds only: each of its nearest
    // coordinates is 1.5, within the probe's bounding box, yet the point is sqrt(3 * 1.5 * 1.5) =
    // 2.6 away.
    void SetUp() override {
        // Around a probe of radius 2 at the origin.
        StaticBox("BoxTouching", {2.4f, 0, 0});                          // near face at 1.9
        Make("BallApart", {0, 0, 2.6f})->AddComponent<SphereCollider>(); // gap of 0.1
        Make("BallTouching", {0, 0, -2.4f})->AddComponent<SphereCollider>();
        StaticBox("TriggerAbove", {0, 2.4f, 0})->GetComponent<Collider>()->IsTrigger = true;
        StaticBox("TargetBox", {-2.3f, 0, 0}, {1, 1, 1}, TargetLayer);
        GameObject* ground = Make("GroundNear", {0, -1.5f, 0});
        ground->AddComponent<MeshCollider>()->SetMesh(Mesh::Primitive("plane"));
        // 0.5 below the probe's lowest point, while GroundNear cuts through the probe.
        GameObject* deep = Make("GroundFar", {0, -2.5f, 0});
        deep->AddComponent<MeshCollider>()->SetMesh(Mesh::Primitive("plane"));
        StaticBox("Corner", {1.6f, 1.6f, 1.6f}, {0.2f, 0.2f, 0.2f}); // corner at 1.5: 2.6 away
    }
};

struct OverlapCase {
    const char* Name;
    int Mask;
    bool Triggers;
    // Names in no particular order; the order of overlap results is checked in OverlapOrder.
    std::set<std::string> Expected;
};

class Overlaps : public OverlapScene, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlaps, FindTouchingColliders) {
    const OverlapCase& c = GetParam();
    auto found = Physics::OverlapSphere({0, 0, 0}, 2, c.Mask, c.Triggers);
    EXPECT_EQ(Names(found), c.Expected);
    EXPECT_EQ(found.size(), c.Expected.size()); // each collider once
}

INSTANTIATE_TEST_SUITE_P(
    Queries, Overlaps,
    ::testing::Values(
        OverlapCase{"Everything",
                    AllLayers,
                    true,
                    {"BoxTouching", "BallTouching", "TriggerAbove", "TargetBox", "GroundNear"}},
        OverlapCase{
            "NoTriggers", AllLayers, false, {"BoxTouching", "BallTouching", "TargetBox", "GroundNear"}},
        OverlapCase{"TargetsOnly", TargetMask, true, {"TargetBox"}}, OverlapCase{"Nothing", 0, true, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OverlapScene, NonAllocStopsAtTheBuffer) {
    Collider* buffer[8];
    int n = Physics::OverlapSphereNonAlloc({0, 0, 0}, 2, buffer);
    // The same five as in the Everything case, so the default arguments take in triggers and both
    // layers used here.
    EXPECT_EQ(n, 5);
    Collider* small[2];
    n = Physics::OverlapSphereNonAlloc({0, 0, 0}, 2, small);
    ASSERT_EQ(n, 2);
    // Covers just the five slots that were filled; the rest of the array was never written. The
    // two hits in the small buffer need only be among these five.
    auto all = Names(std::span<Collider* const>(buffer, 5));
    for (auto& name : Names(small))
        EXPECT_TRUE(all.count(name)) << name;
}

// Which target an electro strike finds first must not depend on what else is in the world: the hits
// come nearest first, and a full buffer keeps the nearest, with or without pieces lying about.
TEST(OverlapOrder, NearestFirstWhateverElseIsInTheWorld) {
    // Each call builds a fresh engine, so no broad phase state carries over and the number of
    // pieces is what differs between runs with the same room.
    auto query = [](int pieces, size_t room) {
        Engine engine;
        Scene& scene = engine.ActiveScene();
        // Listed out of order on purpose of the check: the centres are about 3.04, 1.41, 3.20,
        // 0.71 and 3.46 from the origin, which gives T3, T1, T0, T2, T4. Measuring to the box
        // surfaces gives the same order, so the test does not depend on which of the two is used.
        const Vec3 targets[] = {{3, 0, 0.5f}, {-1, 0, 1}, {0, 2.5f, -2}, {0.5f, -0.5f, 0}, {2, 2, 2}};
        for (size_t i = 0; i < std::size(targets); ++i) {
            GameObject* t = scene.CreateObject("T" + std::to_string(i));
            t->SetLayer(TargetLayer);
            t->transform().SetPosition(targets[i]);
            t->AddComponent<BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
        }
        // Debris all around, on another layer: it reshapes the broad phase's tree.
        for (int i = 0; i < pieces; ++i) {
            // Stays on the default layer, so the query's mask leaves it out although many pieces
            // lie within the radius.
            GameObject* p = scene.CreateObject("Piece");
            p->transform().SetPosition({-4.0f + 0.37f * static_cast<float>(i % 23),
                                        0.3f * static_cast<float>(i % 7),
                                        -3.0f + 0.29f * static_cast<float>(i / 23)});
            p->AddComponent<BoxCollider>()->Size = {0.2f, 0.05f, 0.2f};
        }
        engine.RunFrames(1, 0.02f);
        std::vector<Collider*> buffer(room);
        // Radius 5 reaches all five targets, so a shorter result can come only from the room in
        // the buffer.
        const int n = Physics::OverlapSphereNonAlloc({0, 0, 0}, 5, buffer, TargetMask);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(buffer[static_cast<size_t>(i)]->gameObject()->Name());
        return names;
    };
    const std::vector<std::string> nearestFirst{"T3", "T1", "T0", "T2", "T4"};
    for (int pieces : {0, 7, 150}) {
        SCOPED_TRACE(pieces);
        EXPECT_EQ(query(pieces, 8), nearestFirst);
        EXPECT_EQ(query(pieces, 2), (std::vector<std::string>{"T3", "T1"}))
            << "a full buffer keeps the nearest";
    }
}

TEST_F(PhysicsTest, OverlapFindsChildCollidersOfBodies) {
    GameObject* body = Ball("Body", {0, 5, 0});
    BodyOf(body)->UseGravity = false;
    GameObject* arm = Make("Arm", {3, 0, 0}, &body->transform());
    AddBox(arm, {1, 1, 1});
    RunSteps(1);
    // The arm's box spans x from 2.5 to 3.5 around the probe, while the body's own sphere ends at
    // x = 0.5, so one hit is expected.
    auto found = Physics::OverlapSphere({3, 5, 0}, 0.2f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), arm);
    // The collider sits on the child, but it belongs to the body on its parent.
    EXPECT_EQ(found[0]->AttachedRigidbody(), BodyOf(body));
}

// A ball bouncing off a wall ends the step on the far side of where it was heading; a query right
// after the step must still find it there.
TEST_F(PhysicsTest, RaySeesABallWhereItBouncedBackTo) {
    // The near face is at x = 0.8, so the ball of radius 0.25 touches it with its centre at 0.55.
    GameObject* wall = StaticBox("Wall", {1.0f, 0, 0}, {0.4f, 4, 4});
    wall->GetComponent<BoxCollider>()->Bounciness = 1;
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    ball->GetComponent<SphereCollider>()->Bounciness = 1;
    Rigidbody* body = BodyOf(ball);
    body->UseGravity = false;
    body->SetVelocity({20, 0, 0});
    // Stops right after the step in which the ball turned round; one more step could hide a stale
    // pose. The limit of ten ends the loop if it never bounces.
    for (int step = 0; step < 10 && body->Velocity().x > 0; ++step)
        RunSteps(1);
    ASSERT_LT(body->Velocity().x, 0) << "the ball did not bounce";
    const Vec3 at = ball->transform().Position();
    RaycastHit hit;
    // Cast straight down at the x the transform reports, so it misses if the query still holds the
    // ball where it was heading.
    ASSERT_TRUE(Physics::Raycast(at + Vec3{0, 5, 0}, Vectors::Down, hit)) << "ball at x = " << at.x;
    EXPECT_EQ(hit.HitRigidbody, body);
}

// A ray for one layer among many other colliders (a ball's path looking for targets in a full room)
// finds what a ray for every layer finds on that layer: the body's child, the trigger, a collider
// moved onto the layer after it was placed; not one moved off it, nor a switched-off one.
TEST_F(PhysicsTest, ARayForOneLayerAmongManyFindsWhatTheWholeWorldRayFinds) {
    // Odd walls stand on the ray and even ones at x = 3, clear of it. They run from z = 2 to 31.5,
    // in front of, between and behind the target objects.
    for (int i = 0; i < 60; ++i) // walls beside the ray and crossing it, on the default layer
        StaticBox("Wall" + std::to_string(i), {i % 2 ? 0.0f : 3.0f, 0, 2.0f + 0.5f * i}, {1, 1, 0.1f});
    GameObject* body = Make("Body", {0, 0, 6});
    AddBody(body)->IsKinematic = true;
    GameObject* child = Make("Child", {0, 0, 3}, &body->transform()); // at z = 9
    child->SetLayer(TargetLayer);
    AddBox(child, {1, 1, 1});
    GameObject* gate = StaticBox("Gate", {0, 0, 14});
    gate->SetLayer(TargetLayer);
    gate->GetComponent<Collider>()->IsTrigger = true;
    GameObject* joined = StaticBox("Joined", {0, 0, 18});
    GameObject* left = StaticBox("Left", {0, 0, 20});
    left->SetLayer(TargetLayer);
    GameObject* off = StaticBox("Off", {0, 0, 22});
    off->SetLayer(TargetLayer);
    // Places everything on its first layer, so the three changes below happen to colliders already
    // in the world. No step follows them: both rays must see them at once.
    RunSteps(1);
    joined->SetLayer(TargetLayer);
    left->SetLayer(0);
    off->GetComponent<Collider>()->SetEnabled(false);

    // At most 35 colliders lie on the ray, 30 walls and five others, so 96 slots cannot cut the
    // reference list short.
    RaycastHit all[96], targets[8];
    const int n = Physics::RaycastNonAlloc({0, 0, 0}, Vectors::Forward, all, 100, AllLayers, true);
    std::vector<std::string> expected;
    for (int i = 0; i < n; ++i)
        if (all[i].HitObject()->Layer() == TargetLayer) expected.push_back(all[i].HitObject()->Name());
    // Pins the reference list itself; otherwise two rays wrong in the same way would still agree.
    EXPECT_EQ(expected, (std::vector<std::string>{"Child", "Gate", "Joined"}));
    const int m = Physics::RaycastNonAlloc({0, 0, 0}, Vectors::Forward, targets, 100, TargetMask, true);
    std::vector<std::string> found;
    for (int i = 0; i < m; ++i) {
        found.push_back(targets[i].HitObject()->Name());
        // Child is the one target under a body; the other two are scenery and must report none.
        EXPECT_EQ(targets[i].HitRigidbody, found.back() == "Child" ? BodyOf(body) : nullptr);
    }
    EXPECT_EQ(found, expected);
    ASSERT_GE(m, 1);
    EXPECT_NEAR(targets[0].Distance, 8.5f, 1e-4f); // the child's front face
}
