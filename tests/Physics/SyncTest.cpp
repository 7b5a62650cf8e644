// What the game changes between steps reaches the simulation: moved transforms of scenery, kinematic
// bodies and children, colliders parked and brought back, layers, reparenting, objects destroyed
// after a move. Each change is made after the world has settled, so only the sync can pick it up.
#include "PhysicsTestKit.h"

#include <functional>
#include <string>

namespace {
constexpr float NearFace = 2.5f; // a unit box at z = 3 seen from the origin along +z

struct MoveCase {
    const char* Name;
    // Builds the scene; returns the object the change acts on. A unit box ends up in front of the
    // origin along +z.
    std::function<GameObject*(PhysicsTest&)> Build;
    std::function<void(GameObject*)> Change;
    float Distance; // of the ray's hit after the change; < 0: no hit
};

// Gives the fixture's protected helpers to the table's lambdas.
class SyncScene : public PhysicsTest {
public:
    using PhysicsTest::AddBody;
    using PhysicsTest::AddBox;
    using PhysicsTest::Make;
    using PhysicsTest::RunSteps;
    using PhysicsTest::StaticBox;
    Scene& Room() { return scene; }
};

// How the change is pushed in before the ray is cast.
enum class Push { Step, SyncTransforms };

class Moves : public SyncScene, public ::testing::WithParamInterface<std::tuple<MoveCase, Push>> {};

SyncScene& Kit(PhysicsTest& t) {
    return static_cast<SyncScene&>(t);
}

const MoveCase MoveCases[] = {
    {"StaticBoxMoved",
     [](PhysicsTest& t) {
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         o->transform().SetPosition({0, 0, 6});
     },
     5.5f},
    {"StaticBoxMovedAway",
     [](PhysicsTest& t) {
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         o->transform().SetPosition({4, 0, 3});
     },
     -1},
    {"KinematicBodyMoved",
     [](PhysicsTest& t) {
         GameObject* o = Kit(t).StaticBox("Lift", {0, 0, 3});
         Kit(t).AddBody(o)->SetKinematic(true);
         return o;
     },
     [](GameObject* o) {
         o->transform().SetPosition({0, 0, 7});
     },
     6.5f},
    {"ParentOfAStaticBoxMoved",
     [](PhysicsTest& t) {
         GameObject* rig = Kit(t).Make("Rig", {0, 0, 1});
         GameObject* box = Kit(t).Make("Box", {0, 0, 2}, &rig->transform());
         Kit(t).AddBox(box, {1, 1, 1});
         return rig;
     },
     [](GameObject* rig) {
         rig->transform().SetPosition({0, 0, 4});
     },
     5.5f},
    {"GrandparentTurned",
     [](PhysicsTest& t) {
         GameObject* top = Kit(t).Make("Top", {0, 0, 0});
         GameObject* arm = Kit(t).Make("Arm", {0, 0, 0}, &top->transform());
         GameObject* box = Kit(t).Make("Box", {0, 0, 3}, &arm->transform());
         Kit(t).AddBox(box, {1, 1, 1});
         return top;
     },
     [](GameObject* top) {
         top->transform().SetEulerAngles({0, 90, 0});
     },
     -1},
    {"ChildOfAKinematicBodyMovedWithin",
     [](PhysicsTest& t) {
         GameObject* rig = Kit(t).Make("Rig", {0, 0, 1});
         Kit(t).AddBody(rig)->SetKinematic(true);
         Kit(t).AddBox(rig, {0.2f, 0.2f, 0.2f}, {3, 0, 0}); // off to the side, out of the ray
         GameObject* box = Kit(t).Make("Box", {0, 0, 2}, &rig->transform());
         Kit(t).AddBox(box, {1, 1, 1});
         return box;
     },
     [](GameObject* box) {
         box->transform().SetLocalPosition({0, 0, 5});
     },
     5.5f},
    {"TriggerOfAKinematicBodyMovedWithin",
     [](PhysicsTest& t) {
         GameObject* rig = Kit(t).Make("Rig", {0, 0, 1});
         Kit(t).AddBody(rig)->SetKinematic(true);
         GameObject* ring = Kit(t).Make("Ring", {0, 0, 2}, &rig->transform());
         Kit(t).AddBox(ring, {1, 1, 1})->IsTrigger = true;
         return ring;
     },
     [](GameObject* ring) {
         ring->transform().SetLocalPosition({0, 0, 4});
     },
     4.5f},
    {"ParkedMovedAndBroughtBack",
     [](PhysicsTest& t) {
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         o->SetActive(false);
         o->transform().SetPosition({0, 0, 9});
         o->SetActive(true);
     },
     8.5f},
    {"ParkedResizedAndBroughtBack",
     [](PhysicsTest& t) {
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         o->SetActive(false);
         o->GetComponent<BoxCollider>()->Size = {1, 1, 3};
         o->SetActive(true);
     },
     1.5f},
    {"ParkedRescaledAndBroughtBack",
     [](PhysicsTest& t) {
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         o->SetActive(false);
         o->transform().SetLocalScale({1, 1, 0.5f});
         o->SetActive(true);
     },
     2.75f},
    {"ParkedBodyBroughtBackElsewhere",
     [](PhysicsTest& t) {
         GameObject* o = Kit(t).StaticBox("Crate", {0, 0, 3});
         Kit(t).AddBody(o)->SetKinematic(true);
         return o;
     },
     [](GameObject* o) {
         o->SetActive(false);
         o->transform().SetPosition({0, 0, 5});
         o->SetActive(true);
     },
     4.5f},
    {"ComponentSwitchedOffStaysOut",
     [](PhysicsTest& t) {
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         o->GetComponent<BoxCollider>()->SetEnabled(false);
         o->transform().SetPosition({0, 0, 4});
     },
     -1},
    {"ReparentedUnderAMovingRig",
     [](PhysicsTest& t) {
         Kit(t).Make("Rig", {0, 0, 10});
         return Kit(t).StaticBox("Box", {0, 0, 3});
     },
     [](GameObject* o) {
         Transform* rig = &o->GetScene()->Find("Rig")->transform();
         o->transform().SetParent(rig);
         rig->SetPosition({0, 0, 13}); // the box keeps its place under the rig and goes along
     },
     5.5f},
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<MoveCase, Push>>& info) {
    return std::string(std::get<0>(info.param).Name) +
           (std::get<1>(info.param) == Push::Step ? "_Step" : "_SyncTransforms");
}
} // namespace

TEST_P(Moves, ShowInRayCastsAfterThePush) {
    const auto& [c, push] = GetParam();
    GameObject* o = c.Build(*this);
    RunSteps(3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit, 50, AllLayers, true));
    ASSERT_NEAR(hit.Distance, NearFace, 1e-4f);

    c.Change(o);
    if (push == Push::Step)
        RunSteps(1);
    else
        Physics::SyncTransforms();
    const bool found = Physics::Raycast({0, 0, 0}, Vectors::Forward, hit, 50, AllLayers, true);
    if (c.Distance < 0) {
        EXPECT_FALSE(found) << hit.HitObject()->Name() << " at " << hit.Distance;
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f);
    // And it stays there over later steps, which see no new change.
    RunSteps(2);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit, 50, AllLayers, true));
    EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Moves,
                         ::testing::Combine(::testing::ValuesIn(MoveCases),
                                            ::testing::Values(Push::Step, Push::SyncTransforms)),
                         CaseName);

TEST_F(PhysicsTest, KinematicBodyMovedByTheGamePushesARestingBall) {
    GameObject* lift = Make("Lift", {0, -0.5f, 0});
    AddBox(lift, {4, 1, 4});
    AddBody(lift)->SetKinematic(true);
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    RunSeconds(2);
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    // Moved a little at a time by game code, as a rig does: the ball must ride up with it.
    for (int i = 1; i <= 50; ++i) {
        lift->transform().SetPosition({0, -0.5f + 0.02f * i, 0});
        RunSteps(1);
    }
    EXPECT_GT(Height(ball), 1.3f); // a teleporting lift has no speed to carry it; it pushes it up
    EXPECT_LT(Height(ball), 1.55f);
}

TEST_F(PhysicsTest, StaticFloorMovedAwayDropsWhatSleptOnIt) {
    GameObject* floor = Floor(0, {4, 1, 4});
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    RunSeconds(2);
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    floor->transform().SetPosition({10, -0.5f, 0});
    RunSeconds(1);
    EXPECT_LT(Height(ball), -1);
}

// Layers decide what touches what; a change of a resting collider's layer must wake what lies on it.
TEST_F(PhysicsTest, FloorMovedToALayerTheBallIgnoresDropsIt) {
    Physics::IgnoreLayerCollision(9, 0); // before anything rests, so only the floor's change can wake it
    GameObject* floor = Floor();
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    RunSeconds(2);
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    floor->SetLayer(9);
    RunSeconds(1);
    EXPECT_LT(Height(ball), -1);
}

TEST_F(PhysicsTest, LayerChangedAndBackBeforeTheStepChangesNothing) {
    Physics::IgnoreLayerCollision(9, 0);
    GameObject* floor = Floor();
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    RunSeconds(2);
    floor->SetLayer(9);
    floor->SetLayer(0);
    RunSeconds(1);
    EXPECT_NEAR(Height(ball), 0.5f, 0.02f);
    // A layer picked up by a ray's mask at once, without a step.
    floor->SetLayer(9);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, Vectors::Down, hit, 10, 1 << 0));
    EXPECT_TRUE(Physics::Raycast({3, 5, 0}, Vectors::Down, hit, 10, 1 << 9));
}

TEST_F(PhysicsTest, ParkedBodyComesBackAsNew) {
    Floor(-20);
    GameObject* ball = Ball("Ball", {0, 5, 0});
    Rigidbody* rb = BodyOf(ball);
    rb->UseGravity = false;
    rb->SetVelocity({3, 0, 0});
    RunSteps(5);
    ball->SetActive(false);
    EXPECT_EQ(rb->Velocity(), Vec3(0, 0, 0));
    rb->MovePosition({50, 50, 50}); // nothing to move while parked
    ball->transform().SetPosition({0, 5, 0});
    ball->SetActive(true);
    EXPECT_EQ(rb->Velocity(), Vec3(0, 0, 0));
    RunSteps(5);
    ExpectNear(ball->transform().Position(), {0, 5, 0}, 1e-4f, "no old speed, no old move");
    rb->SetUseGravity(true);
    RunSteps(25);
    EXPECT_LT(Height(ball), 4);
}

TEST_F(PhysicsTest, ColliderDestroyedAfterAMoveLeavesNothingBehind) {
    GameObject* a = StaticBox("A", {0, 0, 3});
    GameObject* b = StaticBox("B", {0, 0, 6});
    RunSteps(1);
    a->transform().SetPosition({0, 0, 4});
    scene.DestroyImmediate(a);
    b->transform().SetPosition({0, 0, 5});
    RunSteps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_EQ(hit.HitObject(), b);
    EXPECT_NEAR(hit.Distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsTest, ColliderParkedManyTimesKeepsOneObjectInTheWorld) {
    GameObject* o = StaticBox("Box", {0, 0, 3});
    AddBody(o)->SetKinematic(true);
    RunSteps(1);
    const int bodies = engine.Physics().BodyCount(), colliders = engine.Physics().ColliderCount();
    for (int i = 0; i < 20; ++i) {
        o->SetActive(false);
        RunSteps(1);
        EXPECT_EQ(engine.Physics().ColliderCount(), colliders - 1);
        o->SetActive(true);
        o->transform().SetPosition({0, 0, 3.0f + 0.1f * i});
        RunSteps(1);
    }
    EXPECT_EQ(engine.Physics().BodyCount(), bodies);
    EXPECT_EQ(engine.Physics().ColliderCount(), colliders);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vectors::Forward, hit));
    EXPECT_NEAR(hit.Distance, 2.5f + 1.9f, 1e-4f);
}
