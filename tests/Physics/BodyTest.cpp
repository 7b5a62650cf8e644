// Rigid bodies: falling and resting, drag, kinematic moves, force units, gravity, sleep, continuous
// detection, compound bodies, enabling and copying.
#include "PhysicsTestKit.h"

#include "Platform/ComponentRegistry.h"

#include <cmath>

// ---- falling and resting ----

struct LandingCase {
    // Becomes the last part of the test name through the lambda below, so it must be unique among
    // the rows and hold only letters, digits and underscores.
    const char* Name;
    bool Sphere;      // else a box
    Vec3 Size;        // radius in x for a sphere
    bool MeshFloor;   // a triangle-mesh plane instead of a box
    // Does not change the rest height: the floor box hangs at local y -0.5, so with scale 2 it is
    // centred at -1 and 2 thick, and its top stays at 0.
    float FloorScale; // uniform scale of the floor's parent
    // Height of the body's centre once it lies still on y = 0: half its vertical size, such as
    // 0.25 for the box 0.5 tall.
    float RestHeight;
    // Takes precedence over Sphere and Size when set; rows that leave it out get nullptr and are
    // built from those two.
    const char* BodyMesh = nullptr; // a moving body carries a mesh as its bounds box
};

class Landing : public PhysicsTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, FallsLandsAndSleeps) {
    const LandingCase& c = GetParam();
    GameObject* root = Make("Room", {0, 0, 0});
    root->transform().SetLocalScale(Vec3(c.FloorScale));
    GameObject* floor = Make("Floor", {0, 0, 0}, &root->transform());
    if (c.MeshFloor) {
        floor->AddComponent<MeshCollider>()->SetMesh(Mesh::Primitive("plane"));
    } else {
        // 1 unit thick before scaling, top at y = 0 after it.
        floor->transform().SetLocalPosition({0, -0.5f, 0});
        AddBox(floor, {10, 1, 10});
    }
    // Off the plane's diagonal, where its two triangles meet.
    GameObject* body = Make("Body", {2.0f, 3.0f, -1.0f});
    if (c.BodyMesh)
        body->AddComponent<MeshCollider>()->SetMesh(Mesh::Primitive(c.BodyMesh));
    else if (c.Sphere)
        AddSphere(body, c.Size.x);
    else
        AddBox(body, c.Size);
    AddBody(body);

    // The longest fall, from 3 to about 0.1, takes roughly sqrt(2 x 2.9 / 9.81) = 0.77 s. The rest
    // of the time is for settling and falling asleep.
    RunSeconds(3);
    EXPECT_NEAR(Height(body), c.RestHeight, 0.02f);
    EXPECT_NEAR(body->transform().Position().x, 2.0f, 0.05f);
    EXPECT_LT(glm::length(BodyOf(body)->Velocity()), 0.05f);
    EXPECT_TRUE(BodyOf(body)->IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Landing,
    ::testing::Values(LandingCase{"BallOnBox", true, {0.5f, 0, 0}, false, 1, 0.5f},
                      LandingCase{"SmallBallOnMesh", true, {0.11f, 0, 0}, true, 1, 0.11f},
                      LandingCase{"BoxOnBox", false, {1, 0.5f, 1}, false, 1, 0.25f},
                      LandingCase{"BoxOnMesh", false, {1, 0.4f, 0.6f}, true, 1, 0.2f},
                      LandingCase{"BallOnScaledFloor", true, {0.5f, 0, 0}, false, 2, 0.5f},
                      // The cylinder primitive: radius 0.5, height 2.
                      LandingCase{"MeshBodyOnBox", false, {}, false, 1, 1.0f, "cylinder"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Fifty steps of 0.02 s drop the ball by 9.81 x 0.0004 x 1275 = 5.003, while the exact parabola
// gives 4.905. The tolerance of 0.001 thus pins the order within a step: velocity first, then
// position with the new velocity.
TEST_F(PhysicsTest, FreeFallFollowsTheFixedStep) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    RunSteps(50);
    // Semi-implicit Euler: after n steps y drops by g dt^2 n (n + 1) / 2.
    const float n = 50;
    EXPECT_NEAR(Height(ball), 10 - 9.81f * Step * Step * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(BodyOf(ball)->Velocity().y, -9.81f * Step * n, 1e-3f);
}

// ---- drag ----

struct DragCase {
    float Drag, AngularDrag;
};

class Drag : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

// With drag 0.5 and a step of 0.02 s the factor is 0.99, and 0.99^50 leaves 6.05 of the 10. A
// smooth decay, e^-0.5, would leave 6.07 and miss the tolerance of 0.002.
TEST_P(Drag, ScalesVelocityEachStep) {
    const DragCase& c = GetParam();
    GameObject* ball = Ball("Ball", {0, 5, 0});
    Rigidbody* rb = BodyOf(ball);
    rb->UseGravity = false;
    rb->Drag = c.Drag;
    rb->AngularDrag = c.AngularDrag;
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 5, 0});
    RunSteps(50);
    // Each step keeps 1 - drag * dt of the speed, like the launcher's predicted path assumes.
    EXPECT_NEAR(rb->Velocity().x, 10 * std::pow(1 - c.Drag * Step, 50.0f), 2e-3f);
    EXPECT_NEAR(rb->AngularVelocity().y, 5 * std::pow(1 - c.AngularDrag * Step, 50.0f), 2e-3f);
    EXPECT_NEAR(rb->Velocity().y, 0, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Drag,
                         ::testing::Values(DragCase{0, 0}, DragCase{0.5f, 0.05f}, DragCase{2, 1}));

TEST_F(PhysicsTest, DragChangedAtRunTimeTakesEffect) {
    Rigidbody* rb = BodyOf(Ball("Ball", {0, 5, 0}));
    rb->UseGravity = false;
    rb->SetVelocity({10, 0, 0});
    RunSteps(10);
    EXPECT_NEAR(rb->Velocity().x, 10, 1e-4f);
    // From here a step keeps 1 - 5 x 0.02 = 0.9 of the speed, so ten steps take 10 down to about
    // 3.49. The check above shows that the steps before had no drag.
    rb->SetDrag(5);
    RunSteps(10);
    EXPECT_NEAR(rb->Velocity().x, 10 * std::pow(0.9f, 10.0f), 1e-3f);
}

// ---- kinematic bodies ----

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndFollowsItsTransform) {
    GameObject* crate = Make("Crate", {0, 5, 0});
    AddBox(crate, {1, 1, 1});
    Rigidbody* rb = AddBody(crate);
    rb->IsKinematic = true;
    RunSeconds(1);
    EXPECT_FLOAT_EQ(Height(crate), 5);

    crate->transform().SetPosition({3, 5, 0});
    RunSteps(1);
    RaycastHit hit;
    // The box's top lies at 5.5, so the ray from 10 must travel 4.5; a collider left behind at x =
    // 0 would not be hit at all.
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, Vectors::Down, hit));
    EXPECT_EQ(hit.HitObject(), crate);
    EXPECT_NEAR(hit.Distance, 4.5f, 1e-4f);
    // A jump by the transform gives the body no velocity.
    ExpectNear(rb->Velocity(), {0, 0, 0}, 1e-4f);
}

TEST_F(PhysicsTest, MovePositionMovesAKinematicBodyWithVelocityAndPushes) {
    Floor();
    GameObject* ball = Ball("Ball", {2, 0.5f, 0});
    GameObject* pusher = Make("Pusher", {0, 0.5f, 0});
    AddBox(pusher, {1, 1, 1});
    Rigidbody* rb = AddBody(pusher);
    rb->SetKinematic(true);
    RunSeconds(0.5f);

    for (int i = 1; i <= 50; ++i) {
        // The target is an absolute position, moved on by 0.05 for each step: 0.05 / 0.02 = 2.5
        // units per second. The gap between the box's face at 0.5 and the ball's side at 1.5
        // closes after 20 steps; the remaining 30 push the ball.
        rb->MovePosition({0.05f * i, 0.5f, 0});
        RunSteps(1);
        if (i == 1) {
            EXPECT_NEAR(pusher->transform().Position().x, 0.05f, 1e-5f);
            EXPECT_NEAR(rb->Velocity().x, 0.05f / Step, 1e-2f);
        }
    }
    EXPECT_NEAR(pusher->transform().Position().x, 2.5f, 1e-5f);
    // The ball stood in the way: it has been pushed ahead of the box.
    EXPECT_GT(ball->transform().Position().x, 2.9f);
}

TEST_F(PhysicsTest, KinematicMeshPlatformLiftsWhatRestsOnIt) {
    GameObject* lift = Make("Lift", {0, 0, 0});
    lift->AddComponent<MeshCollider>()->SetMesh(Mesh::Primitive("plane"));
    Rigidbody* rb = AddBody(lift);
    rb->SetKinematic(true);
    GameObject* ball = Ball("Ball", {2, 0.5f, -1});
    RunSeconds(1);
    ASSERT_NEAR(Height(ball), 0.5f, 0.02f);
    for (int i = 1; i <= 50; ++i) {
        rb->MovePosition({0, 0.02f * i, 0});
        RunSteps(1);
    }
    // A ball riding at 1 unit per second may hop when the lift stops. Such a hop lasts 2 x 1 /
    // 9.81 = 0.2 s, which is these ten steps, and ends at 1 + 0.5.
    RunSteps(10);
    EXPECT_NEAR(Height(ball), 1.5f, 0.03f);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsADynamicBodyKeepingItsVelocity) {
    Rigidbody* rb = BodyOf(Ball("Ball", {0, 5, 0}));
    rb->UseGravity = false;
    rb->SetVelocity({1, 0, 0});
    RunSteps(5);
    // The jump must not be read as motion: 20 units in one step would be about 1000 units per
    // second. The step then moves the ball by 1 x 0.02 from the new place, to -19.98.
    rb->transform()->SetPosition({-20, 5, 0});
    RunSteps(1);
    EXPECT_NEAR(rb->transform()->Position().x, -20 + 1 * Step, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-4f);
}

// ---- forces ----

struct ForceCase {
    const char* Name;
    std::function<void(Rigidbody&)> Apply;
    Vec3 VelocityChange, AngularVelocityChange;
};

class Forces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// A ball of mass 2 and radius 0.5: inertia 0.4 m r^2 = 0.2 about every axis.
TEST_P(Forces, ChangeVelocityByTheirUnits) {
    const ForceCase& c = GetParam();
    Rigidbody* rb = BodyOf(Ball("Ball", {0, 5, 0}, 0.5f, 2));
    rb->UseGravity = false;
    rb->AngularDrag = 0;
    rb->MaxAngularVelocity = 1000; // the units, not the spin cap, are under test here
    RunSteps(1);
    c.Apply(*rb);
    RunSteps(1);
    ExpectNear(rb->Velocity(), c.VelocityChange, 1e-4f, "velocity");
    ExpectNear(rb->AngularVelocity(), c.AngularVelocityChange, 1e-3f, "angular velocity");
    // Forces last one step only.
    RunSteps(1);
    ExpectNear(rb->Velocity(), c.VelocityChange, 1e-4f, "velocity a step later");
    ExpectNear(rb->AngularVelocity(), c.AngularVelocityChange, 1e-3f, "angular velocity a step later");
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Forces,
    ::testing::Values(ForceCase{"Force",
                                [](Rigidbody& r) {
                                    // 10 / mass 2 x 0.02 s = 0.1: a force acts for one step and is
                                    // divided by the mass.
                                    r.AddForce({10, 0, 0});
                                },
                                {0.1f, 0, 0},
                                {0, 0, 0}},
                      ForceCase{"Acceleration",
                                [](Rigidbody& r) {
                                    // Mass drops out: 10 x 0.02 s = 0.2.
                                    r.AddForce({10, 0, 0}, ForceMode::Acceleration);
                                },
                                {0.2f, 0, 0},
                                {0, 0, 0}},
                      ForceCase{"Impulse",
                                [](Rigidbody& r) {
                                    // The step length drops out: 10 / mass 2 = 5.
                                    r.AddForce({10, 0, 0}, ForceMode::Impulse);
                                },
                                {5, 0, 0},
                                {0, 0, 0}},
                      ForceCase{"VelocityChange",
                                [](Rigidbody& r) {
                                    r.AddForce({10, 0, 0}, ForceMode::VelocityChange);
                                },
                                {10, 0, 0},
                                {0, 0, 0}},
                      ForceCase{"ForcesAccumulate",
                                [](Rigidbody& r) {
                                    // Calls made before the same step add up, here 10 and 20 along
                                    // different axes, which gives 0.1 and 0.2.
                                    r.AddForce({10, 0, 0});
                                    r.AddForce({0, 0, 20});
                                },
                                {0.1f, 0, 0.2f},
                                {0, 0, 0}},
                      ForceCase{"Torque",
                                [](Rigidbody& r) {
                                    // 1 / inertia 0.2 x 0.02 s = 0.1: the inertia takes the place
                                    // that mass has for a force.
                                    r.AddTorque({0, 1, 0});
                                },
                                {0, 0, 0},
                                {0, 0.1f, 0}},
                      ForceCase{"TorqueAcceleration",
                                [](Rigidbody& r) {
                                    r.AddTorque({0, 1, 0}, ForceMode::Acceleration);
                                },
                                {0, 0, 0},
                                {0, 0.02f, 0}},
                      ForceCase{"TorqueImpulse",
                                [](Rigidbody& r) {
                                    r.AddTorque({0, 1, 0}, ForceMode::Impulse);
                                },
                                {0, 0, 0},
                                {0, 5, 0}},
                      ForceCase{"TorqueVelocityChange",
                                [](Rigidbody& r) {
                                    r.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
                                },
                                {0, 0, 0},
                                {0, 1, 0}},
                      ForceCase{"ImpulseAtPosition",
                                [](Rigidbody& r) {
                                    // The point lies 0.5 above the centre, so the arm (0, 0.5, 0)
                                    // crossed with (10, 0, 0) gives an angular impulse of -5 about
                                    // z, and -5 / 0.2 = -25. The linear part is that of a push
                                    // through the centre.
                                    r.AddForceAtPosition({10, 0, 0}, {0, 5.5f, 0}, ForceMode::Impulse);
                                },
                                {5, 0, 0},
                                {0, 0, -25}},
                      ForceCase{"VelocityChangeAtPosition",
                                [](Rigidbody& r) {
                                    // The change first becomes an impulse, mass 2 x 1 = 2; with
                                    // the arm of 0.5 that is -1 about z, and -1 / 0.2 = -5. Taking
                                    // the moment of the change itself would give -0.5.
                                    r.AddForceAtPosition({1, 0, 0}, {0, 5.5f, 0}, ForceMode::VelocityChange);
                                },
                                {1, 0, 0},
                                {0, 0, -5}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A kicked ball gets an angular impulse that would spin a light, small ball thousands of times a
// second; the cap keeps it at 7 rad/s, so rolling on the floor cannot throw it off its path.
TEST_F(PhysicsTest, SpinIsCappedAtMaxAngularVelocity) {
    Floor();
    Rigidbody* rb = BodyOf(Ball("Ball", {0, 0.12f, 0}, 0.12f, 0.43f));
    RunSteps(1);
    // The inertia is 0.4 x 0.43 x 0.12^2 = 0.00248 and the impulse has length 14.1, which would
    // mean about 5700 rad/s without the cap.
    rb->AddTorque({10, -10, 0}, ForceMode::Impulse);
    rb->AddForce({0, 0, 20}, ForceMode::VelocityChange);
    RunSteps(1);
    // The cap holds for the length of the vector, not for each axis: two axes at 7 would give 9.9.
    EXPECT_NEAR(glm::length(rb->AngularVelocity()), 7.0f, 1e-3f);
    EXPECT_LT(rb->Velocity().y, 1.0f) << "the floor contact did not fling the ball up";
    // The new limit applies from the next step on. This torque alone would give about 4000 rad/s,
    // and a result above 7 shows that the old limit is gone.
    rb->MaxAngularVelocity = 50;
    rb->AddTorque({10, 0, 0}, ForceMode::Impulse);
    RunSteps(1);
    EXPECT_LE(glm::length(rb->AngularVelocity()), 50.0f + 1e-3f);
    EXPECT_GT(glm::length(rb->AngularVelocity()), 7.0f);
}

TEST_F(PhysicsTest, ForcesOnAKinematicBodyDoNothing) {
    Rigidbody* rb = BodyOf(Ball("Ball", {0, 5, 0}));
    rb->SetKinematic(true);
    rb->AddForce({0, 100, 0}, ForceMode::VelocityChange);
    RunSteps(5);
    EXPECT_FLOAT_EQ(Height(rb->gameObject()), 5);
}

// ---- gravity and sleep ----

TEST_F(PhysicsTest, GravityChangedAtRunTimeWakesSleepingBodies) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    GameObject* floater = Ball("Floater", {5, 3, 0});
    BodyOf(floater)->UseGravity = false;
    RunSeconds(2);
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());

    Physics::SetGravity({0, 9.81f * 0.3f, 0});
    EXPECT_EQ(Physics::Gravity(), Vec3(0, 9.81f * 0.3f, 0));
    // Checked before a step runs: SetGravity itself must wake the ball. Left asleep, it would stay
    // on the floor, because sleeping bodies are not moved.
    EXPECT_FALSE(BodyOf(ball)->IsSleeping());
    RunSeconds(1);
    EXPECT_GT(Height(ball), 1.5f);
    EXPECT_NEAR(Height(floater), 3, 1e-4f);

    Physics::SetGravity({0, -9.81f, 0});
    RunSeconds(3);
    EXPECT_NEAR(Height(ball), 0.5f, 0.02f);
}

TEST_F(PhysicsTest, SleepAndWakeUpOnRequest) {
    Rigidbody* rb = BodyOf(Ball("Ball", {0, 10, 0}));
    RunSteps(5);
    // Sleep also clears the speed gained in five steps, so after WakeUp the ball falls from rest:
    // ten steps give 9.81 x 0.0004 x 55 = 0.216, above the 0.1 asked for.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    ExpectNear(rb->Velocity(), {0, 0, 0}, 0);
    RunSteps(10);
    EXPECT_TRUE(rb->IsSleeping());
    const float h = Height(rb->gameObject());
    rb->WakeUp();
    RunSteps(10);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(Height(rb->gameObject()), h - 0.1f);
    // A push wakes a sleeping body too.
    rb->Sleep();
    rb->AddForce({0, 0, 5}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
}

// ---- continuous collision detection ----

struct CcdCase {
    CollisionDetection Detection;
    bool Stopped;
};

class Continuous : public PhysicsTest, public ::testing::WithParamInterface<CcdCase> {};

TEST_P(Continuous, FastSmallBallAndThinWall) {
    // 2 units per step against a wall 0.02 thick: no step ends inside the wall.
    StaticBox("Wall", {5, 0, 0}, {0.02f, 4, 4});
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.05f);
    Rigidbody* rb = BodyOf(ball);
    rb->UseGravity = false;
    rb->Detection = GetParam().Detection;
    // The ball's centre lands on x = 2, 4 and 6, and with a radius of 0.05 it touches the wall
    // from 4.99 to 5.01 at none of them. A check of positions alone lets it through; a sweep along
    // the path finds the wall.
    rb->SetVelocity({100, 0, 0});
    RunSteps(10);
    if (GetParam().Stopped)
        EXPECT_LT(ball->transform().Position().x, 5.0f);
    else
        EXPECT_GT(ball->transform().Position().x, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Continuous,
                         ::testing::Values(CcdCase{CollisionDetection::Discrete, false},
                                           CcdCase{CollisionDetection::Continuous, true}));

TEST_F(PhysicsTest, ContinuousDetectionHonoursTheLayerMatrix) {
    GameObject* wall = StaticBox("Wall", {5, 0, 0}, {0.02f, 4, 4}, 3);
    (void)wall;
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.05f);
    ball->SetLayer(4);
    // The sweep must skip the same layer pairs as ordinary contacts; if it did not, this ball
    // would stop at the wall as in the continuous case above.
    Physics::IgnoreLayerCollision(3, 4);
    Rigidbody* rb = BodyOf(ball);
    rb->UseGravity = false;
    rb->SetDetection(CollisionDetection::Continuous);
    rb->SetVelocity({100, 0, 0});
    RunSteps(10);
    EXPECT_GT(ball->transform().Position().x, 5.0f);
}

// ---- compound bodies ----

TEST_F(PhysicsTest, ChildCollidersFormOneBody) {
    Floor();
    // A dumbbell: two boxes on children of the body, none on the body itself.
    GameObject* bell = Make("Bell", {0, 2, 0});
    Rigidbody* rb = AddBody(bell, 2);
    GameObject* left = Make("Left", {-1, 0, 0}, &bell->transform());
    GameObject* right = Make("Right", {1, 0, 0}, &bell->transform());
    AddBox(left, {1, 1, 1});
    AddBox(right, {1, 1, 1});
    RunSeconds(3);
    EXPECT_EQ(engine.Physics().BodyCount(), 1);
    EXPECT_NEAR(Height(bell), 0.5f, 0.02f);
    EXPECT_NEAR(Rotations::Angle(bell->transform().Rotation(), Rotations::Identity()), 0, 1.0f);
    EXPECT_EQ(left->GetComponent<Collider>()->AttachedRigidbody(), rb);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, Vectors::Down, hit));
    // The hit names the child that owns the collider, while HitRigidbody is the body on the
    // parent; code that looks for the moving object needs the second.
    EXPECT_EQ(hit.HitObject(), right);
    EXPECT_EQ(hit.HitRigidbody, rb);
    EXPECT_NEAR(hit.Distance, 4, 0.02f);
}

TEST_F(PhysicsTest, OffCentreCompoundTurnsAboutItsCentreOfMass) {
    // A big box and a small one: the body spins about their common centre of mass.
    GameObject* body = Make("Body", {0, 5, 0});
    Rigidbody* rb = AddBody(body);
    rb->UseGravity = false;
    rb->AngularDrag = 0;
    AddBox(body, {1, 1, 1});
    GameObject* nub = Make("Nub", {2, 0, 0}, &body->transform());
    // Mass is shared out by volume: 0.5^3 = 1/8 against 1 for the big box, which puts the centre
    // of mass at 2/9.
    AddBox(nub, {0.5f, 0.5f, 0.5f});
    RunSteps(1);
    // PI rad/s for 50 steps of 0.02 s is half a turn. This holds because angular drag is off and
    // the speed lies below the default cap of 7.
    rb->SetAngularVelocity({0, Mathf::PI, 0});
    RunSteps(50); // half a turn
    // Centre of mass at 2 * (1/8) / (1 + 1/8) = 2/9 on x; the origin swings round it.
    EXPECT_NEAR(body->transform().Position().x, 4.0f / 9.0f, 0.02f);
    EXPECT_NEAR(nub->transform().Position().x, 4.0f / 9.0f - 2, 0.03f);
}

TEST_F(PhysicsTest, ColliderAddedUnderAMovingBodyJoinsIt) {
    GameObject* body = Ball("Body", {0, 20, 0});
    RunSteps(5);
    GameObject* extra = Make("Extra", {0, 1, 0}, &body->transform());
    AddBox(extra, {1, 1, 1});
    RunSteps(1);
    EXPECT_EQ(extra->GetComponent<Collider>()->AttachedRigidbody(), BodyOf(body));
    EXPECT_EQ(engine.Physics().BodyCount(), 1);
    EXPECT_EQ(engine.Physics().ColliderCount(), 2);
    // It falls with the body instead of staying behind as scenery.
    const float before = extra->transform().Position().y;
    RunSteps(5);
    EXPECT_LT(extra->transform().Position().y, before - 0.1f);
}

// ---- enabling, disabling, destroying ----

TEST_F(PhysicsTest, DisablingTheFloorDropsWhatRestsOnIt) {
    GameObject* floor = Floor();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    RunSeconds(2);
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    // The ball sleeps on this collider, so its removal must wake the ball; asleep it would hang in
    // the air. The count falls at once, without a step.
    floor->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(engine.Physics().ColliderCount(), 1);
    RunSeconds(1);
    EXPECT_LT(Height(ball), -1);
}

TEST_F(PhysicsTest, DeactivatedObjectLeavesTheWorldAndComesBack) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    RunSteps(10);
    EXPECT_EQ(engine.Physics().BodyCount(), 1);
    ball->SetActive(false);
    // Leaving takes effect inside SetActive: the counts and the ray below see it with no step
    // between. The way back is as direct, so the second ray hits before the world has stepped.
    EXPECT_EQ(engine.Physics().BodyCount(), 0);
    EXPECT_EQ(engine.Physics().ColliderCount(), 0);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 20, 0}, Vectors::Down, hit));
    const float h = Height(ball);
    RunSteps(10);
    EXPECT_FLOAT_EQ(Height(ball), h);

    ball->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 20, 0}, Vectors::Down, hit));
    EXPECT_EQ(hit.HitObject(), ball);
    RunSteps(10);
    EXPECT_LT(Height(ball), h - 0.1f);
}

TEST_F(PhysicsTest, DisabledRigidbodyLeavesItsCollidersAsScenery) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    RunSteps(10);
    // Just the body goes: the collider stays in the world without a rigidbody, so rays still hit
    // it but gravity no longer moves it.
    BodyOf(ball)->SetEnabled(false);
    const float h = Height(ball);
    RunSteps(10);
    EXPECT_FLOAT_EQ(Height(ball), h);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vectors::Down, hit));
    EXPECT_EQ(hit.HitObject(), ball);
    EXPECT_EQ(hit.HitRigidbody, nullptr);

    BodyOf(ball)->SetEnabled(true);
    RunSteps(10);
    EXPECT_LT(Height(ball), h - 0.1f);
}

TEST_F(PhysicsTest, DestroyedBodiesLeaveTheWorld) {
    Floor();
    GameObject* a = Ball("A", {0, 3, 0});
    Ball("B", {3, 3, 0});
    RunSteps(10);
    scene.Destroy(a);
    // Destroy is given a step to take effect before the counts, while DestroyImmediate below is
    // counted straight away. What remains here is B's body and the colliders of B and the floor.
    RunSteps(1);
    EXPECT_EQ(engine.Physics().BodyCount(), 1);
    EXPECT_EQ(engine.Physics().ColliderCount(), 2);
    scene.DestroyImmediate(scene.Find("Floor"));
    EXPECT_EQ(engine.Physics().ColliderCount(), 1);
    // After 11 steps B has dropped just 0.26 and has not met the floor; 100 more without it take B
    // to about -21.
    RunSteps(100);
    EXPECT_LT(Height(scene.Find("B")), -10);
}

// ---- copies and fields ----

TEST_F(PhysicsTest, InstantiatedBodyTreeComesUpWorking) {
    Floor();
    // A separate scene whose objects take no part in the simulation and serve as templates. The
    // counts below cover just the two copies and the floor: 2 bodies and 1 + 2 x 2 = 5 colliders.
    Scene templates(nullptr, "templates");
    GameObject* crate = templates.CreateObject("Crate");
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->Mass = 3;
    rb->Drag = 0.5f;
    rb->AngularDrag = 0.25f;
    crate->AddComponent<BoxCollider>()->Size = {1, 1, 1};
    GameObject* knob = templates.CreateObject("Knob", &crate->transform());
    knob->transform().SetLocalPosition({0, 0.75f, 0});
    knob->AddComponent<SphereCollider>()->Radius = 0.25f;

    GameObject* a = scene.Instantiate(*crate, {0, 3, 0}, Rotations::Identity());
    GameObject* b = scene.Instantiate(*crate, {4, 5, 0}, Rotations::Identity());
    RunSeconds(3);
    EXPECT_EQ(engine.Physics().BodyCount(), 2);
    EXPECT_EQ(engine.Physics().ColliderCount(), 5);
    EXPECT_NEAR(Height(a), 0.5f, 0.02f);
    EXPECT_NEAR(Height(b), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(BodyOf(b)->Mass, 3);
    EXPECT_FLOAT_EQ(BodyOf(b)->Drag, 0.5f);
    EXPECT_FLOAT_EQ(BodyOf(b)->AngularDrag, 0.25f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({4, 5, 0}, Vectors::Down, hit));
    EXPECT_EQ(hit.HitObject()->Name(), "Knob");
    EXPECT_EQ(hit.HitRigidbody, BodyOf(b));
    // The knob's top lies 0.75 + 0.25 = 1 above the crate's centre, which rests at 0.5, so the ray
    // meets it at 1.5.
    EXPECT_NEAR(hit.Distance, 5 - 1.5f, 0.03f);
}

struct FieldCase {
    const char* Type;
    const char* Json;
    const char* Error; // part of the message, or empty when the fields load
};

class FieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTable, LoadsOrNamesTheFault) {
    const FieldCase& c = GetParam();
    const ComponentType* type = ComponentRegistry::Find(c.Type);
    // Ends the test for an unregistered type name; the next line would otherwise use a null
    // pointer.
    ASSERT_NE(type, nullptr) << c.Type;
    auto component = type->Create();
    LoadContext ctx;
    ctx.File = "room.json";
    ctx.ObjectPath = "Room/Thing";
    Json j = Json::parse(c.Json);
    if (*c.Error) {
        try {
            ReadFields(type->Fields, component.get(), j, ctx, c.Type);
            FAIL() << "no error for " << c.Json;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("room.json"), std::string::npos) << e.what();
        }
        return;
    }
    ReadFields(type->Fields, component.get(), j, ctx, c.Type);
    // Written back, the same values come out.
    SaveContext save;
    Json written = WriteFields(type->Fields, component.get(), save);
    // Walks the keys of the input, so fields that a row leaves out may appear in the output
    // unchecked. The comparison is exact: the numbers in the rows, such as 2.5 or 0.25, fit a
    // float without rounding, where 0.1 could come back different.
    for (auto it = j.begin(); it != j.end(); ++it)
        EXPECT_EQ(written[it.key()], it.value()) << it.key();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FieldTable,
    ::testing::Values(
        FieldCase{"Rigidbody",
                  R"({"Mass": 2.5, "Drag": 0.25, "AngularDrag": 0.5, "UseGravity": false, "IsKinematic": true,
                      "Detection": "Continuous", "DetectCollisions": false})",
                  ""},
        FieldCase{"Rigidbody", R"({"Detection": "Sweep"})", "expected one of Discrete, Continuous"},
        FieldCase{"BoxCollider",
                  R"({"IsTrigger": true, "Center": [0, 1, 0], "Bounciness": 0.5, "Friction": 0.25,
                                     "Size": [1, 2, 3]})",
                  ""},
        FieldCase{"SphereCollider", R"({"Radius": 0.25, "Center": [0, 0.5, 0]})", ""},
        FieldCase{"SphereCollider", R"({"Size": [1, 1, 1]})", "no such field"},
        FieldCase{"MeshCollider", R"({"Mesh": "plane", "IsTrigger": false})", ""},
        FieldCase{"MeshCollider", R"({"Mesh": "teapot"})", "unknown mesh 'teapot'"},
        FieldCase{"MeshCollider", R"({"Mesh": 3})", "expected a text"}));

TEST(MeshColliderField, KeepsThePrimitiveName) {
    MeshCollider m;
    m.SetMesh(Mesh::Primitive("cylinder"));
    EXPECT_EQ(m.MeshName, "cylinder");
    // A mesh made at run time has no name that would load back.
    m.SetMesh(Mesh::Box({2, 1, 1}));
    // The name of the earlier mesh must be cleared as well; if "cylinder" stayed, a saved box
    // would load back as a cylinder.
    EXPECT_EQ(m.MeshName, "");
}
