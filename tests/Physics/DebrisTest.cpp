// Debris (bodies on the debris layer) is simulated more cheaply than the game's bodies, and must not
// reach them: the game's bodies move exactly as they would without it, a ball among loose pieces
// falls asleep as it would alone, pieces come to rest sooner than game bodies moving as slowly, and
// the pieces of one model (one pass-through group) do not collide with each other.
#include "PhysicsTestKit.h"

#include "Platform/Cosmetics.h"

#include <memory>
#include <vector>

namespace {
constexpr int BallLayer = 8;
constexpr int Debris = Cosmetics::DebrisLayer;

// What the game's bodies do, next to debris or not.
enum class Play {
    Stack, // three boxes dropped on the floor: rich in contacts, so the solver's passes show
    Balls, // swept balls bouncing off a box floor and a box wall: a ball and a box touch twice, once
           // in the step and once ahead of it, and the two contacts look alike
};

// The game's bodies of `play`, optionally with debris tumbling onto the floor beside them (made and
// dropped again as the steps go, so the library's lists shift). Returns every body's position after
// every step; the world is a fresh one each time.
std::vector<Vec3> PlayGame(Play play, bool debris) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    Physics::IgnoreLayerCollision(Debris, BallLayer);
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->Size = {40, 1, 40};
    std::vector<Transform*> bodies;
    if (play == Play::Stack)
        for (int i = 0; i < 3; ++i) {
            GameObject* box = scene.CreateObject("Box" + std::to_string(i));
            box->SetLayer(BallLayer);
            box->transform().SetPosition(
                {0.05f * static_cast<float>(i), 0.6f + 1.02f * static_cast<float>(i), 0});
            box->AddComponent<BoxCollider>()->Size = {1, 1, 1};
            box->AddComponent<Rigidbody>();
            bodies.push_back(&box->transform());
        }
    else {
        GameObject* wall = scene.CreateObject("Wall");
        wall->transform().SetPosition({3, 1, 0});
        wall->AddComponent<BoxCollider>()->Size = {0.5f, 2, 6};
        for (int i = 0; i < 3; ++i) {
            GameObject* ball = scene.CreateObject("Ball" + std::to_string(i));
            ball->SetLayer(BallLayer);
            ball->transform().SetPosition({-1.0f * static_cast<float>(i), 0.8f + 0.5f * static_cast<float>(i),
                                           0.7f * static_cast<float>(i) - 0.7f});
            auto* sphere = ball->AddComponent<SphereCollider>();
            sphere->Radius = 0.11f;
            sphere->Bounciness = 0.6f;
            auto* body = ball->AddComponent<Rigidbody>();
            body->Mass = 0.45f;
            body->Detection = CollisionDetection::Continuous;
            body->SetVelocity({6.0f + static_cast<float>(i), 1, 0.3f * static_cast<float>(i)});
            bodies.push_back(&ball->transform());
        }
    }
    std::vector<GameObject*> pieces;
    auto drop = [&](int i) {
        GameObject* piece = scene.CreateObject("Piece" + std::to_string(i));
        piece->SetLayer(Debris);
        // Close enough to share the game bodies' bounds, so the broad phase pairs them up.
        piece->transform().SetPosition(
            {0.4f + 0.3f * static_cast<float>(i % 3), 1.5f + 0.4f * static_cast<float>(i / 3 % 2), 0.6f});
        piece->AddComponent<BoxCollider>()->Size = {0.3f, 0.05f, 0.3f};
        auto* body = piece->AddComponent<Rigidbody>();
        body->Mass = 0.08f;
        body->SetAngularVelocity({3, 1, 2});
        pieces.push_back(piece);
    };
    if (debris)
        for (int i = 0; i < 6; ++i)
            drop(i);
    std::vector<Vec3> path;
    for (int step = 0; step < 120; ++step) {
        if (debris && step % 15 == 7) {
            // The oldest piece goes, a new one falls.
            scene.Destroy(pieces.front());
            pieces.erase(pieces.begin());
            drop(step);
        }
        engine.RunFrames(1, 0.02f);
        for (Transform* t : bodies)
            path.push_back(t->Position());
    }
    return path;
}

class GameBesideDebris : public ::testing::TestWithParam<Play> {};

TEST_P(GameBesideDebris, MovesExactlyAsWithoutIt) {
    const std::vector<Vec3> alone = PlayGame(GetParam(), false);
    const std::vector<Vec3> beside = PlayGame(GetParam(), true);
    ASSERT_EQ(alone.size(), beside.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        ASSERT_EQ(alone[i].x, beside[i].x) << "body " << i % 3 << ", step " << i / 3;
        ASSERT_EQ(alone[i].y, beside[i].y) << "body " << i % 3 << ", step " << i / 3;
        ASSERT_EQ(alone[i].z, beside[i].z) << "body " << i % 3 << ", step " << i / 3;
    }
}
INSTANTIATE_TEST_SUITE_P(Debris, GameBesideDebris, ::testing::Values(Play::Stack, Play::Balls),
                         [](const auto& info) { return info.param == Play::Stack ? "Stack" : "Balls"; });

TEST_F(PhysicsTest, ABallAmongLoosePiecesFallsAsleepAsAlone) {
    Physics::IgnoreLayerCollision(Debris, BallLayer);
    Floor();
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    ball->SetLayer(BallLayer);
    // A piece spinning in the air inside the ball's bounds, awake for as long as the test runs.
    GameObject* piece = Make("Piece", {0.2f, 0.9f, 0});
    piece->SetLayer(Debris);
    AddBox(piece, {0.3f, 0.05f, 0.3f});
    Rigidbody* spinning = AddBody(piece, 0.08f);
    spinning->UseGravity = false;
    spinning->AngularDrag = 0;
    spinning->SetAngularVelocity({0, 5, 0});
    RunSeconds(2);
    EXPECT_FALSE(spinning->IsSleeping());
    EXPECT_TRUE(BodyOf(ball)->IsSleeping());
}

struct CreepCase {
    const char* Name;
    int Layer;
    bool RelayerInFlight; // the layer is set after the body has joined the world
    bool Sleeps;
};

class Creep : public PhysicsTest, public ::testing::WithParamInterface<CreepCase> {};

// A body held gliding at 0.3 units a second (between the game's and the debris' sleeping speeds).
TEST_P(Creep, SleepsByItsLayersThreshold) {
    const CreepCase& c = GetParam();
    GameObject* o = Make("Glider", {0, 5, 0});
    if (!c.RelayerInFlight) o->SetLayer(c.Layer);
    AddBox(o, {0.3f, 0.05f, 0.3f});
    Rigidbody* body = AddBody(o, 0.08f);
    body->UseGravity = false;
    body->SetVelocity({0.3f, 0, 0});
    RunSteps(2);
    if (c.RelayerInFlight) o->SetLayer(c.Layer);
    RunSeconds(1);
    EXPECT_EQ(body->IsSleeping(), GetParam().Sleeps);
}

INSTANTIATE_TEST_SUITE_P(Layers, Creep,
                         ::testing::Values(CreepCase{"GameBody", 0, false, false},
                                           CreepCase{"Piece", Debris, false, true},
                                           CreepCase{"BodyTurnedPiece", Debris, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct GroupCase {
    const char* Name;
    int Lower, Upper; // pass-through groups of the two boxes
    bool Stacks;
};

class Groups : public PhysicsTest, public ::testing::WithParamInterface<GroupCase> {};

// A box dropped onto another rests on it, unless both share a group other than 0.
TEST_P(Groups, BodiesOfOneGroupPassThroughEachOther) {
    const GroupCase& c = GetParam();
    Floor();
    GameObject* lower = Make("Lower", {0, 0.25f, 0});
    AddBox(lower, {1, 0.5f, 1});
    AddBody(lower)->PassThroughGroup = c.Lower;
    GameObject* upper = Make("Upper", {0, 1.5f, 0});
    AddBox(upper, {0.6f, 0.5f, 0.6f});
    AddBody(upper)->PassThroughGroup = c.Upper;
    RunSeconds(2);
    EXPECT_NEAR(Height(upper), c.Stacks ? 0.75f : 0.25f, 0.03f);
    EXPECT_NEAR(Height(lower), 0.25f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Debris, Groups,
                         ::testing::Values(GroupCase{"SameGroup", 7, 7, false},
                                           GroupCase{"OtherGroups", 7, 8, true},
                                           GroupCase{"NoGroup", 0, 0, true},
                                           GroupCase{"OneInAGroup", 7, 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });
} // namespace
