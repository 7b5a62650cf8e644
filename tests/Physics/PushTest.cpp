// A change to what rests on what reaches the simulation in the next step, whichever way it is made:
// a field of a collider or a body written as plain data, a collider or body switched off, a layer, a
// transform moved, scaled or moved by MovePosition. Each change is made once a ball has come to rest
// on a floor and fallen asleep, so nothing but the push of that change can move the ball again.
#include "PhysicsTestKit.h"

#include <functional>
#include <string>

namespace {
struct PushCase {
    const char* Name;
    bool KinematicFloor; // the floor is a kinematic body rather than scenery
    bool BallOnAChild;   // the ball's sphere sits on a child object of its body's object, "Shape"
    std::function<void(GameObject* floor, GameObject* ball)> Change;
    float Height; // of the ball a second later; < -1: it fell through
};

constexpr float Fell = -2;

const PushCase PushCases[] = {
    {"FloorMovedAside", false, false,
     [](GameObject* f, GameObject*) {
         f->transform().SetPosition({50, -0.5f, 0});
     },
     Fell},
    {"FloorLowered", false, false,
     [](GameObject* f, GameObject*) {
         f->transform().SetPosition({0, -0.8f, 0});
     },
     0.2f},
    {"FloorThinner", false, false,
     [](GameObject* f, GameObject*) {
         f->GetComponent<BoxCollider>()->Size = {40, 0.2f, 40};
     },
     0.1f},
    {"FloorCentreMovedAside", false, false,
     [](GameObject* f, GameObject*) {
         f->GetComponent<BoxCollider>()->Center = {50, 0, 0};
     },
     Fell},
    {"FloorScaledDown", false, false,
     [](GameObject* f, GameObject*) {
         f->transform().SetLocalScale({1, 0.5f, 1});
     },
     0.25f},
    {"FloorSwitchedOff", false, false,
     [](GameObject* f, GameObject*) { f->GetComponent<BoxCollider>()->SetEnabled(false); }, Fell},
    {"FloorMadeATrigger", false, false,
     [](GameObject* f, GameObject*) { f->GetComponent<BoxCollider>()->IsTrigger = true; }, Fell},
    {"BallOnALayerThatIgnoresTheFloor", false, false, [](GameObject*, GameObject* b) { b->SetLayer(9); },
     Fell},
    {"BallRadiusShrunk", false, false,
     [](GameObject*, GameObject* b) { b->GetComponent<SphereCollider>()->Radius = 0.25f; }, 0.25f},
    {"BallCentreMovedDown", false, false,
     [](GameObject*, GameObject* b) {
         b->GetComponent<SphereCollider>()->Center = {0, -0.3f, 0};
     },
     0.8f},
    {"BallShapeMovedWithinTheBall", false, true,
     [](GameObject*, GameObject* b) {
         b->transform().Find("Shape")->SetLocalPosition({0, -0.3f, 0});
     },
     0.8f},
    {"KinematicFloorMovedByItsTransform", true, false,
     [](GameObject* f, GameObject*) {
         f->transform().SetPosition({0, -0.8f, 0});
     },
     0.2f},
    {"KinematicFloorMovedAsideByItsTransform", true, false,
     [](GameObject* f, GameObject*) {
         f->transform().SetPosition({50, -0.5f, 0});
     },
     Fell},
    {"KinematicFloorMovedAsideByMovePosition", true, false,
     [](GameObject* f, GameObject*) {
         f->GetComponent<Rigidbody>()->MovePosition({50, -0.5f, 0});
     },
     Fell},
    {"KinematicFloorBodySwitchedOff", true, false,
     [](GameObject* f, GameObject*) { f->GetComponent<Rigidbody>()->SetEnabled(false); }, 0.5f},
    {"KinematicFloorSwitchedOffAsAWhole", true, false,
     [](GameObject* f, GameObject*) { f->SetActive(false); }, Fell},
};

class Pushes : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};
} // namespace

TEST_P(Pushes, ReachTheSimulationAtTheNextStep) {
    const PushCase& c = GetParam();
    Physics::IgnoreLayerCollision(9, 0);
    GameObject* floor = Floor(0, {40, 1, 40});
    if (c.KinematicFloor) AddBody(floor)->SetKinematic(true);
    GameObject* ball = nullptr;
    if (c.BallOnAChild) {
        ball = Make("Ball", {0, 0.6f, 0});
        AddSphere(Make("Shape", {0, 0, 0}, &ball->transform()), 0.5f);
        AddBody(ball);
    } else {
        ball = Ball("Ball", {0, 0.6f, 0});
    }
    RunSeconds(2);
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    ASSERT_NEAR(Height(ball), 0.5f, 0.03f);

    c.Change(floor, ball);
    RunSeconds(1);
    if (c.Height < -1)
        EXPECT_LT(Height(ball), -1);
    else
        EXPECT_NEAR(Height(ball), c.Height, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Pushes, ::testing::ValuesIn(PushCases),
                         [](const ::testing::TestParamInfo<PushCase>& info) {
                             return std::string(info.param.Name);
                         });

// A kinematic body moved onto a ball by MovePosition touches it in that very step: the step's
// collision tests see the body where the move put it, not where it stood at the last step.
TEST_F(PhysicsTest, KinematicMoveOntoABallTouchesItInTheSameStep) {
    GameObject* paddle = StaticBox("Paddle", {0, 5, -3}, {1, 1, 1});
    AddBody(paddle)->SetKinematic(true);
    GameObject* ball = Ball("Ball", {0, 5, 0});
    BodyOf(ball)->UseGravity = false;
    auto* log = ball->AddComponent<ContactLog>();
    RunSteps(3);
    ASSERT_EQ(log->Collisions(), 0);
    BodyOf(paddle)->MovePosition({0, 5, -0.95f}); // its face 0.05 into the ball
    RunSteps(1);
    EXPECT_EQ(log->Collisions(), 1);
}
