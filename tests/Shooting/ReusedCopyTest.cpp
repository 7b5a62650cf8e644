// Balls and targets of the shipped templates handed out again by the scene's pool: a reused ball flies
// exactly as a fresh one, and a reused target carries nothing of its former life.
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Layers.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Model.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/Scene.h"
#include "Shooting/BallProjectile.h"
#include "Targets/BallTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
// Compares the first life of a pooled copy with its second. Spawn hands out a copy, Destroy
// followed by a step puts it back in the pool, and the next Spawn must return the same object; the
// tests assert that first, because otherwise the comparison would say nothing about reuse. Balls
// are compared by flying them through Fly and matching the recorded Flights, targets by reading
// their fields and bonus icon. Between the two lives each test changes the copy on purpose, so
// that there is something to forget.
constexpr float Frame = 0.02f; // one physics step a frame, so every flight meets the same steps

// What one ball did: its state after a step in the hand, then its position and velocity after each
// step of the flight.
struct Flight {
    Vec3 heldVelocity{};
    bool heldKinematic = false;
    // Stays -1 when the ball has no trail, which keeps that case apart from a trail with no
    // points.
    int heldTrailPoints = -1;
    std::vector<Vec3> positions;
    std::vector<Vec3> velocities;
    bool flyingAtEnd = false;
};

class ReusedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The data directory is set first because the layers and both templates are read from it,
        // and clearing the assets drops what an earlier test loaded.
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        Assets::Clear();
        Layers::LoadFromDataDir();
        engine = std::make_unique<Engine>();
        GameObject* floor = engine->ActiveScene().CreateObject("Floor");
        // A box 1 high centred at -0.5 has its top at y = 0, so heights in the tests are heights
        // above the floor.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->Size = {40, 1, 40};
        ball = Assets::Template("ball");
        target = Assets::Template("target");
        ASSERT_TRUE(ball && target);
    }
    void TearDown() override {
        // The engine goes before the assets, so the scene and its copies are gone by the time
        // their templates are cleared.
        engine.reset();
        Assets::Clear();
    }

    // Held as the launcher holds a ball, then kicked; the flight bounces on the floor.
    Flight Fly(GameObject& copy) {
        Flight f;
        auto* p = copy.GetComponent<BallProjectile>();
        Rigidbody* body = p->rigidBody.Get();
        EXPECT_TRUE(p && body);
        if (!p || !body) return f;
        body->SetDetectCollisions(false);
        body->SetKinematic(true);
        // Both lives start from model 0, so a type chosen in the former life cannot account for a
        // difference.
        p->SetType(nullptr, 0);
        // One step in the hand lets leftover motion or trail points show up in the values recorded
        // next.
        engine->Step(Frame);
        f.heldVelocity = body->Velocity();
        f.heldKinematic = body->IsKinematic;
        if (TrailRenderer* trail = p->trailRenderer.Get()) f.heldTrailPoints = trail->PointCount();
        // Every flight draws the same spin from the same seed; otherwise two bounces could differ
        // for reasons unrelated to reuse.
        Random::Seed(3); // the launch spin
        p->Launch({1, 5, 7}, nullptr);
        for (int i = 0; i < 120; ++i) { // 2.4 s, inside the 3 s a ball lives
            engine->Step(Frame);
            f.positions.push_back(copy.transform().Position());
            f.velocities.push_back(body->Velocity());
        }
        f.flyingAtEnd = p->IsFlying();
        return f;
    }

    std::unique_ptr<Engine> engine;
    GameObject* ball = nullptr;
    GameObject* target = nullptr;
};

// The held state must match exactly, the path within small tolerances.
void ExpectSameFlight(const Flight& a, const Flight& b) {
    EXPECT_EQ(a.heldVelocity, b.heldVelocity);
    EXPECT_EQ(a.heldKinematic, b.heldKinematic);
    EXPECT_EQ(a.heldTrailPoints, b.heldTrailPoints);
    EXPECT_EQ(a.flyingAtEnd, b.flyingAtEnd);
    // Fatal, because the loop below indexes both lists by the length of the first.
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        // Stops at the first frame that differs, since every later frame would most likely differ
        // too and bury the one that matters.
        ASSERT_LT(glm::length(a.positions[i] - b.positions[i]), 1e-4f) << "frame " << i;
        ASSERT_LT(glm::length(a.velocities[i] - b.velocities[i]), 1e-3f) << "frame " << i;
    }
}
} // namespace

TEST_F(ReusedCopy, AReusedBallFliesAsAFreshOne) {
    Scene& s = engine->ActiveScene();
    const Vec3 spot{0, 0.3f, -4};
    GameObject* first = s.Spawn(*ball, spot, Rotations::Identity());
    const Flight fresh = Fly(*first);
    ASSERT_GT(glm::length(fresh.positions.back() - spot), 3.0f) << "the ball flew";
    // Leave it in a state no fresh ball has: moving, spun, flashed, another model shown, hits counted.
    auto* p = first->GetComponent<BallProjectile>();
    p->rigidBody->SetVelocity({4, 4, 4});
    p->hits = 4;
    p->Flash(3);
    p->SetType(nullptr, 2);
    first->SetTag("Used");
    // The step runs with the changed state in place, before the ball is given up.
    engine->Step(Frame);
    s.Destroy(first);
    // Destroy alone is not enough: the copy is counted as waiting in the pool after this step.
    engine->Step(Frame);
    ASSERT_EQ(s.WaitingCopies(), 1);

    GameObject* again = s.Spawn(*ball, spot, Rotations::Identity());
    ASSERT_EQ(again, first) << "the pool handed the ball out again";
    EXPECT_EQ(again->Tag(), ball->Tag());
    EXPECT_EQ(again->transform().Parent(), nullptr);
    EXPECT_EQ(again->GetComponent<BallProjectile>()->hits, 0);
    EXPECT_FALSE(again->GetComponent<BallProjectile>()->IsFlying());
    ExpectSameFlight(fresh, Fly(*again));

    // And both fly as a copy made the plain way in the same world.
    s.Destroy(again);
    engine->Step(Frame);
    ExpectSameFlight(fresh, Fly(*s.Instantiate(*ball, spot, Rotations::Identity())));
}

TEST_F(ReusedCopy, AReusedTargetCarriesNothingOfItsFormerLife) {
    Scene& s = engine->ActiveScene();
    GameObject* first = s.Spawn(*target, {0, 0, 8}, Rotations::Identity());
    auto* t = first->GetComponent<BallTarget>();
    ASSERT_NE(t, nullptr);
    // Both lives are read after exactly one step, so anything the first frame sets is included on
    // both sides.
    engine->Step(Frame);
    const int freshScore = t->scoreValue;
    const bool markerShown = t->bonusAttachmentPoint->ActiveSelf();
    t->SetTimeBonus(3);
    t->SetDukatBonus(5);
    t->showOff = t->bonus = t->dead = true;
    t->scoreValue = 900;
    engine->Step(Frame);
    // Proves the marker was really on; without this the later comparison could pass with nothing
    // to undo.
    ASSERT_TRUE(t->bonusAttachmentPoint->ActiveSelf());
    s.Destroy(first);
    engine->Step(Frame);

    GameObject* again = s.Spawn(*target, {0, 0, 8}, Rotations::Identity());
    ASSERT_EQ(again, first);
    BallTarget* r = again->GetComponent<BallTarget>();
    engine->Step(Frame);
    EXPECT_FALSE(r->dead);
    EXPECT_FALSE(r->showOff);
    EXPECT_FALSE(r->bonus);
    EXPECT_EQ(r->dukatBonus, 0);
    EXPECT_EQ(r->timeBonus, 0);
    EXPECT_FALSE(r->effect.has_value());
    EXPECT_EQ(r->scoreValue, freshScore);
    EXPECT_EQ(r->bonusAttachmentPoint->ActiveSelf(), markerShown);
    // The icon is optional in the template, so its material is checked only where there is one.
    if (Renderer* icon = r->bonusIconRenderer.Get()) {
        EXPECT_FALSE(icon->HasOwnMaterial()) << "the marker's tint went with the old life";
        const Renderer* original = target->GetComponent<BallTarget>()->bonusIconRenderer.Get();
        ASSERT_NE(original, nullptr);
        // Having no material of its own is not enough: the shared one must also be the template's
        // again.
        EXPECT_EQ(icon->SharedMaterial(), original->SharedMaterial());
    }
}

// The mark over a bonus target is the bonus's own model (a coin, a clock, a mystery box), and a
// reused target wears the template's again.
TEST_F(ReusedCopy, EachBonusShowsItsOwnModelAndAReusedTargetForgetsIt) {
    struct Case {
        const char* Kind;
        std::function<void(BallTarget&)> Mark;
        const char* Model;
    };
    // Each entry marks the target through a different setter and names the model that setter must
    // put on the icon.
    const Case cases[] = {
        {"dukats", [](BallTarget& t) { t.SetDukatBonus(5); }, "coin"},
        {"time", [](BallTarget& t) { t.SetTimeBonus(3); }, "clock"},
        {"mystery", [](BallTarget& t) { t.SetEffect(EffectId::DoubleScore); }, "mystery"},
    };
    // The cast gives null for a missing icon as well as for a renderer that is no mesh, so both
    // read as "(none)", like a mesh without a model.
    auto iconModel = [](const BallTarget& t) -> std::string {
        auto* mesh = dynamic_cast<const MeshRenderer*>(t.bonusIconRenderer.Get());
        return mesh && mesh->GetModel() ? mesh->GetModel()->Name : std::string("(none)");
    };
    // Taken from the template itself, which the loop never marks, so it stays the reference for
    // all three kinds.
    const std::string fresh = iconModel(*target->GetComponent<BallTarget>());
    Scene& s = engine->ActiveScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        GameObject* copy = s.Spawn(*target, {0, 0, 8}, Rotations::Identity());
        auto* t = copy->GetComponent<BallTarget>();
        ASSERT_NE(t, nullptr);
        engine->Step(Frame);
        c.Mark(*t);
        EXPECT_TRUE(t->bonusAttachmentPoint->ActiveSelf());
        EXPECT_EQ(iconModel(*t), c.Model);
        s.Destroy(copy);
        engine->Step(Frame);
        GameObject* again = s.Spawn(*target, {0, 0, 8}, Rotations::Identity());
        ASSERT_EQ(again, copy);
        // No step runs between Spawn and this check, so the template's model must be back as soon
        // as the copy is handed out.
        EXPECT_EQ(iconModel(*again->GetComponent<BallTarget>()), fresh);
        // Returned to the pool so that the next kind again starts with no other target in play.
        s.Destroy(again);
        engine->Step(Frame);
    }
}
