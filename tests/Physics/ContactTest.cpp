// Contact-begin reports: once per touch, with points and velocities, triggers, layers, compound
// bodies, and hooks that destroy or switch off what is being reported.
#include "PhysicsTestKit.h"

#include "Platform/Log.h"

#include <memory>
#include <set>
#include <stdexcept>

// Both sides get their own report of one touch, and the two must mirror each other: opposite
// normals, opposite relative velocities, and each naming the other. Three seconds leave the ball
// lying on the floor long after landing, so a count of 1 also shows that lasting contact isn't
// reported again.
TEST_F(PhysicsTest, RestingBallIsReportedOnceToBothSides) {
    GameObject* floor = Floor();
    GameObject* ball = Ball("Ball", {0, 2, 0});
    auto* floorLog = floor->AddComponent<ContactLog>();
    auto* ballLog = ball->AddComponent<ContactLog>();
    RunSeconds(3);
    // The counts are asserted rather than expected because Entries[0] is read below and must
    // exist.
    ASSERT_EQ(ballLog->Collisions(), 1);
    ASSERT_EQ(floorLog->Collisions(), 1);

    // It fell 1.5 units: about 5.4 units per second at the touch.
    const float impact = std::sqrt(2 * 9.81f * 1.5f);
    const auto& b = ballLog->Entries[0];
    EXPECT_EQ(b.This, "Ball");
    EXPECT_EQ(b.Other, "Floor");
    EXPECT_GE(b.Points, 1);
    ExpectNear(b.Normal, Vectors::Up, 1e-3f, "normal from the floor towards the ball");
    // Relative velocity is the listener's own velocity minus the other's: the ball hears about
    // -5.4 - 0, the floor 0 - (-5.4). The tolerance is wide because the touch falls on a whole
    // step, not at the exact moment of the formula.
    EXPECT_NEAR(b.RelativeVelocity.y, -impact, 0.3f);
    // The floor has no Rigidbody, so the body is null while the object is still given.
    EXPECT_EQ(b.OtherBody, nullptr);
    EXPECT_EQ(b.OtherObject, floor);

    const auto& f = floorLog->Entries[0];
    EXPECT_EQ(f.This, "Floor");
    EXPECT_EQ(f.Other, "Ball");
    ExpectNear(f.Normal, Vectors::Down, 1e-3f, "normal from the ball towards the floor");
    EXPECT_NEAR(f.RelativeVelocity.y, impact, 0.3f);
    EXPECT_EQ(f.OtherBody, BodyOf(ball));
    EXPECT_EQ(f.OtherObject, ball);
}

TEST_F(PhysicsTest, BouncingBallIsReportedAtEveryBounce) {
    GameObject* floor = Floor();
    floor->GetComponent<Collider>()->Bounciness = 0.8f;
    GameObject* ball = Ball("Ball", {0, 3, 0});
    ball->GetComponent<Collider>()->Bounciness = 0.8f;
    auto* log = ball->AddComponent<ContactLog>();
    float highest = 0;
    bool fell = false;
    for (int i = 0; i < 150; ++i) {
        RunSteps(1);
        // The ball starts at height 3, which would pass the height check below by itself. Heights
        // therefore count only once the ball has come down near the floor. A rebound at 0.8 of the
        // speed regains 0.64 of the drop: 2.5 units down, 1.6 up, centre near 2.1.
        fell = fell || Height(ball) < 1;
        if (fell) highest = std::max(highest, Height(ball));
    }
    EXPECT_GT(highest, 1.5f); // it did bounce back up
    EXPECT_GE(log->Collisions(), 3);
    // The upper bound catches a report for every step of contact, which over 150 steps would soon
    // pass 20.
    EXPECT_LT(log->Collisions(), 20);
}

TEST_F(PhysicsTest, TriggersReportEntryAndLetBodiesThrough) {
    Floor();
    GameObject* gate = StaticBox("Gate", {0, 1.5f, 0}, {2, 0.5f, 2});
    gate->GetComponent<Collider>()->IsTrigger = true;
    GameObject* ball = Ball("Ball", {0, 3, 0});
    auto* gateLog = gate->AddComponent<ContactLog>();
    auto* ballLog = ball->AddComponent<ContactLog>();
    RunSeconds(3);
    // A solid gate, with its top at 1.75, would have held the ball's centre at 2.25. At rest on
    // the floor the ball's top is at 1, below the gate's underside at 1.25.
    EXPECT_NEAR(Height(ball), 0.5f, 0.02f);
    ASSERT_EQ(gateLog->Triggers(), 1);
    EXPECT_EQ(gateLog->Entries[0].Other, "Ball");
    EXPECT_EQ(gateLog->Collisions(), 0);
    EXPECT_EQ(ballLog->Triggers(), 1);
    EXPECT_EQ(ballLog->Collisions(), 1); // the floor
}

TEST_F(PhysicsTest, KinematicBodiesReportOnlyTriggersAgainstScenery) {
    GameObject* wall = StaticBox("Wall", {3, 0, 0});
    auto* wallLog = wall->AddComponent<ContactLog>();
    GameObject* mover = Make("Mover", {0, 0, 0});
    AddBox(mover, {1, 1, 1});
    Rigidbody* rb = AddBody(mover);
    rb->SetKinematic(true);
    auto* moverLog = mover->AddComponent<ContactLog>();
    // As a child of the mover the sensor travels with it, and its trigger reports reach the log on
    // the mover, whose body it belongs to.
    GameObject* sensor = Make("Sensor", {0, 0, 0}, &mover->transform());
    AddBox(sensor, {1.2f, 1.2f, 1.2f})->IsTrigger = true;
    for (int i = 1; i <= 40; ++i) {
        // Steps of 0.1 carry the mover through the wall, from x = 0 to 4, without jumping over the
        // overlap.
        rb->MovePosition({0.1f * i, 0, 0});
        RunSteps(1);
    }
    EXPECT_NEAR(mover->transform().Position().x, 4, 1e-4f);
    EXPECT_EQ(wallLog->Collisions(), 0);
    EXPECT_EQ(moverLog->Collisions(), 0);
    ASSERT_EQ(wallLog->Triggers(), 1);
    // The wall hears of the sensor alone; the mover's solid box passes through it unreported.
    EXPECT_EQ(wallLog->Entries[0].Other, "Sensor");
    EXPECT_EQ(moverLog->Triggers(), 1);
}

TEST_F(PhysicsTest, ChildCollidersReportToTheBodyAndToThemselves) {
    Floor();
    GameObject* bell = Make("Bell", {0, 2, 0});
    // The body's object has no collider of its own, so whatever its log hears comes from the two
    // children.
    AddBody(bell);
    auto* bellLog = bell->AddComponent<ContactLog>();
    GameObject* left = Make("Left", {-1, 0, 0}, &bell->transform());
    GameObject* right = Make("Right", {1, 0, 0}, &bell->transform());
    AddBox(left, {1, 1, 1});
    AddBox(right, {1, 1, 1});
    auto* rightLog = right->AddComponent<ContactLog>();
    RunSeconds(2);
    std::set<std::string> touching;
    // This names the child collider that touched, not the body's object. Names go into a set
    // because the order in which the two sides land doesn't matter.
    for (auto& e : bellLog->Entries)
        touching.insert(e.This);
    EXPECT_EQ(bellLog->Collisions(), 2);
    EXPECT_EQ(touching, (std::set<std::string>{"Left", "Right"}));
    ASSERT_EQ(rightLog->Collisions(), 1);
    EXPECT_EQ(rightLog->Entries[0].This, "Right");
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughSilently) {
    Floor();
    GameObject* ghost = Ball("Ghost", {0, 2, 0});
    ghost->SetLayer(8);
    // Left on the default layer as a control: it lands, so the ghost's fall is due to the ignored
    // pair and not to a missing floor.
    GameObject* solid = Ball("Solid", {3, 2, 0});
    Physics::IgnoreLayerCollision(8, 0);
    auto* log = ghost->AddComponent<ContactLog>();
    RunSeconds(2);
    EXPECT_LT(Height(ghost), -2);
    EXPECT_NEAR(Height(solid), 0.5f, 0.02f);
    EXPECT_TRUE(log->Entries.empty());
}

TEST_F(PhysicsTest, LayerMatrixChangesApplyToBodiesAtRest) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    ball->SetLayer(8);
    RunSeconds(2);
    // The ball must be asleep before the matrix changes, or the fall below wouldn't show that the
    // change reaches a sleeping body.
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    Physics::IgnoreLayerCollision(8, 0);
    RunSeconds(1);
    EXPECT_LT(Height(ball), -1);

    // Passing false makes the two layers collide again, which the second ball proves by landing.
    Physics::IgnoreLayerCollision(8, 0, false);
    GameObject* second = Ball("Second", {3, 1, 0});
    second->SetLayer(8);
    RunSeconds(2);
    EXPECT_NEAR(Height(second), 0.5f, 0.02f);

    // Moving a resting body to an ignored layer drops it too.
    Physics::IgnoreLayerCollision(9, 0);
    second->SetLayer(9);
    RunSeconds(1);
    EXPECT_LT(Height(second), -1);
}

TEST_F(PhysicsTest, BodyWithCollisionsOffTouchesNothingButIsStillHitByRays) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 2, 0});
    BodyOf(ball)->SetDetectCollisions(false);
    auto* log = ball->AddComponent<ContactLog>();
    RunSeconds(1);
    EXPECT_LT(Height(ball), -1);
    EXPECT_TRUE(log->Entries.empty());
    RaycastHit hit;
    // The ray starts below the ball and points up. The ball has already dropped past the floor, so
    // it is the first thing in the way.
    ASSERT_TRUE(Physics::Raycast({0, Height(ball) - 5, 0}, Vectors::Up, hit));
    EXPECT_EQ(hit.HitObject(), ball);
}

// ---- hooks that change the world while it reports ----

struct ReactionCase {
    const char* Name;
    // Runs inside the ball's first contact report, while other listeners are still waiting to be
    // told.
    std::function<void(Scene&, GameObject* ball, GameObject* floor)> React;
    bool BallFallsThrough;
    // Checked first; when true, BallFallsThrough is not looked at.
    bool BallGone;
};

class Reactions : public PhysicsTest, public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(Reactions, AreSafeAndSilenceWhatTheyRemove) {
    const ReactionCase& c = GetParam();
    // The ball first, so its side hears first.
    GameObject* ball = Ball("Ball", {0, 2, 0});
    GameObject* floor = Floor();
    // The hook holds its own share of the counter, so the count can be read after the floor and
    // its log are destroyed, and the hook stays valid once the test body returns.
    auto heardByFloor = std::make_shared<int>(0);
    floor->AddComponent<ContactLog>()->OnReport = [heardByFloor] { ++*heardByFloor; };
    // Two logs on one object: the first reacts, and the second shows whether listeners later in
    // the same report are silenced.
    auto* first = ball->AddComponent<ContactLog>();
    auto* second = ball->AddComponent<ContactLog>();
    bool reacted = false;
    first->OnReport = [&] {
        if (reacted) return;
        reacted = true;
        c.React(scene, ball, floor);
    };
    RunSeconds(2);
    EXPECT_TRUE(reacted);
    EXPECT_EQ(*heardByFloor, 0);
    // Both logs went with the ball, so the checks below, which read them, must not be reached.
    if (c.BallGone) {
        EXPECT_EQ(scene.Find("Ball"), nullptr);
        return;
    }
    EXPECT_EQ(first->Entries.size(), 1u);
    EXPECT_TRUE(second->Entries.empty());
    if (c.BallFallsThrough)
        EXPECT_LT(Height(ball), -1);
    else
        EXPECT_GT(Height(ball), 0);
}

// The two flags closing each case are BallFallsThrough and BallGone. A deactivated ball is
// neither: it stays where it touched, above height 0.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Reactions,
    ::testing::Values(ReactionCase{"DestroyTheBall",
                                   [](Scene& s, GameObject* b, GameObject*) { s.Destroy(b); }, false, true},
                      ReactionCase{"DisableTheBallsCollider",
                                   [](Scene&, GameObject* b, GameObject*) {
                                       b->GetComponent<Collider>()->SetEnabled(false);
                                   },
                                   true, false},
                      ReactionCase{"DeactivateTheBall",
                                   [](Scene&, GameObject* b, GameObject*) { b->SetActive(false); }, false,
                                   false},
                      ReactionCase{"DestroyTheFloorAtOnce",
                                   [](Scene& s, GameObject*, GameObject* f) { s.DestroyImmediate(f); }, true,
                                   false},
                      ReactionCase{"DestroyTheFloorLater",
                                   [](Scene& s, GameObject*, GameObject* f) { s.Destroy(f); }, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

namespace {
struct Thrower : Component {
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
};
} // namespace

TEST_F(PhysicsTest, FailingHookIsLoggedAndTheOthersStillHear) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    // Added before the log, so the exception comes first and the log's entry proves that the
    // remaining hooks still ran.
    ball->AddComponent<Thrower>();
    auto* log = ball->AddComponent<ContactLog>();
    LogCapture capture;
    RunSeconds(1);
    EXPECT_TRUE(capture.ContainsPart("OnCollisionEnter on 'Ball' failed: boom"));
    EXPECT_EQ(log->Collisions(), 1);
}

// A ball meets a box from each side, made before or after the box (the library pairs them in
// creation order, so both orders of the pair are met): it stops at the face and is told the face's
// normal. Started with its centre inside the box, it is pushed out through the nearest face.
struct BallBoxCase {
    const char* Name;
    Vec3 Side; // the face's outward normal
    bool BallFirst;
    bool Inside; // starts with its centre just inside that face, at rest
};

class BallAgainstBox : public PhysicsTest, public ::testing::WithParamInterface<BallBoxCase> {};

TEST_P(BallAgainstBox, StopsAtTheFaceAndIsToldItsNormal) {
    const BallBoxCase& c = GetParam();
    constexpr float Radius = 0.25f;
    auto makeBall = [&] {
        // Inside, the centre is 0.05 from the chosen face and at least 0.5 from the others, so the
        // nearest face is unambiguous. Outside, the centre travels from 3 to 0.75, and 2.25 units
        // at speed 4 take about 0.56 of the 1.5 seconds.
        GameObject* ball = Ball("Ball", c.Side * (c.Inside ? 0.45f : 3.0f), Radius);
        Rigidbody* body = BodyOf(ball);
        // With gravity on, the balls sent at the side faces would drop away from their line.
        body->UseGravity = false;
        body->AngularDrag = 0;
        if (!c.Inside) body->SetVelocity(-c.Side * 4.0f);
        return ball;
    };
    GameObject* ball = c.BallFirst ? makeBall() : nullptr;
    StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    if (!ball) ball = makeBall();
    auto* log = ball->AddComponent<ContactLog>();
    RunSeconds(1.5f);
    ASSERT_GE(log->Collisions(), 1);
    ExpectNear(log->Entries[0].Normal, c.Side, 1e-3f, "the face's normal");
    // Out on the face's side, and not sunk into it.
    EXPECT_GT(glm::dot(ball->transform().Position(), c.Side), 0.5f + Radius - 0.02f);
}

// From outside, only the top face is met in both creation orders; the inside starts cover each
// order once, on different faces.
INSTANTIATE_TEST_SUITE_P(Contacts, BallAgainstBox,
                         ::testing::Values(BallBoxCase{"TopBallFirst", {0, 1, 0}, true, false},
                                           BallBoxCase{"TopBoxFirst", {0, 1, 0}, false, false},
                                           BallBoxCase{"LeftBallFirst", {-1, 0, 0}, true, false},
                                           BallBoxCase{"RightBoxFirst", {1, 0, 0}, false, false},
                                           BallBoxCase{"BackBallFirst", {0, 0, -1}, true, false},
                                           BallBoxCase{"InsideTopBallFirst", {0, 1, 0}, true, true},
                                           BallBoxCase{"InsideFrontBoxFirst", {0, 0, 1}, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });
