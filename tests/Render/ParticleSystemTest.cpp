// Cosmetic particles: a burst where the effect stands, a pool that never grows past its room, and
// the game's random numbers untouched, so play is the same with particles or without.
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Layers.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"
#include "Platform/Render/ImpactParticles.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
TEST(ParticleSystemTest, BurstsWhereItIsPutFliesAndDies) {
    Engine engine;
    GameObject* o = engine.ActiveScene().CreateObject("Sparks");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->Burst = 20;
    ps->Lifetime = {0.5f, 0.5f};
    ps->Speed = {2, 2};
    ps->Spread = 30;
    ps->Direction = {0, 1, 0};
    // Moved after it was enabled, as a spawned effect is: the burst comes from where it ends up.
    o->transform().SetPosition({3, 1, 2});
    engine.Step(0.02f);
    ASSERT_EQ(ps->Alive(), 20);
    for (const ParticleSystem::Particle& p : ps->Particles()) {
        EXPECT_GT(p.Position.y, 1.0f); // upwards within the cone
        EXPECT_LT(glm::distance(p.Position, Vec3(3, 1, 2)), 0.1f);
        EXPECT_GT(p.Velocity.y, 2 * std::cos(30 * Mathf::Deg2Rad) - 1e-3f);
    }
    const Bounds b = ps->GetBounds();
    EXPECT_LE(b.Min.y, 1.0f);
    EXPECT_GE(b.Max.y, 1.0f);
    engine.Step(0.5f);
    EXPECT_EQ(ps->Alive(), 0);
}

TEST(ParticleSystemTest, RateNeverOverfillsThePool) {
    Engine engine;
    GameObject* o = engine.ActiveScene().CreateObject("Crackle");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->Burst = 0;
    ps->Rate = 1000;
    ps->Lifetime = {10, 10};
    ps->MaxParticles = 40;
    ps->Awake(); // picks up the smaller room, as one loaded from a file does
    for (int i = 0; i < 10; ++i) {
        engine.Step(0.02f);
        EXPECT_LE(ps->Alive(), 40);
    }
    EXPECT_EQ(ps->Alive(), 40);
}

TEST(ParticleSystemTest, LeavesTheGamesRandomNumbersAlone) {
    auto draws = [](bool withParticles) {
        Engine engine;
        Random::Seed(7);
        if (withParticles) {
            GameObject* o = engine.ActiveScene().CreateObject("Smoke");
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->Burst = 30;
            ps->Rate = 50;
        }
        std::vector<float> v;
        for (int i = 0; i < 5; ++i) {
            engine.Step(0.02f);
            v.push_back(Random::Value());
        }
        return v;
    };
    EXPECT_EQ(draws(true), draws(false));
}
} // namespace

// Dust where the shipped ball strikes the floor: one puff a bounce, thicker the harder it lands,
// none for a ball set down gently, and the ball's flight the same with the dust or without.
namespace {
struct Drop {
    Vec3 Position, Velocity;
    bool WithDust = true;
};
struct Landing {
    int Puffs = 0;
    int Particles = 0; // the most alive at once
    Vec3 BallAfter{0, 0, 0};
};
Landing DropShippedBall(const Drop& d) {
    Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    Assets::Clear();
    Layers::LoadFromDataDir();
    Engine engine;
    Scene& s = engine.ActiveScene();
    GameObject* floor = s.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->Size = {40, 1, 40};
    GameObject* original = Assets::Template("ball");
    EXPECT_NE(original, nullptr);
    if (!original) return {};
    GameObject* ball = s.Instantiate(*original, d.Position, Rotations::Identity());
    auto* dust = ball->GetComponent<ImpactParticles>();
    EXPECT_NE(dust, nullptr) << "the shipped ball throws dust";
    if (!dust) return {};
    EXPECT_EQ(dust->Particles->gameObject()->Name(), "Dust");
    if (!d.WithDust) dust->SetEnabled(false);
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetVelocity(d.Velocity);
    Landing out;
    for (int i = 0; i < 90; ++i) {
        engine.Step(1.0f / 60.0f);
        out.Particles = std::max(out.Particles, dust->Particles->Alive());
    }
    out.Puffs = dust->Puffs();
    out.BallAfter = ball->transform().Position();
    return out;
}
} // namespace

TEST(ImpactParticlesTest, TheShippedBallThrowsDustWhereItBounces) {
    const Landing hard = DropShippedBall({{0, 2, 0}, {0, -8, 0}});
    const Landing soft = DropShippedBall({{0, 1.2f, 0}, {0, -2, 0}});
    const Landing gentle = DropShippedBall({{0, 0.13f, 0}, {0, 0, 0}});
    EXPECT_GE(hard.Puffs, 1);
    EXPECT_GT(hard.Particles, 0);
    EXPECT_GE(soft.Puffs, 1);
    EXPECT_LT(soft.Particles, hard.Particles) << "a softer bounce throws less";
    EXPECT_EQ(gentle.Puffs, 0);
    EXPECT_EQ(gentle.Particles, 0);
    const Landing without = DropShippedBall({{0, 2, 0}, {0, -8, 0}, false});
    EXPECT_EQ(without.Puffs, 0);
    EXPECT_EQ(without.BallAfter, hard.BallAfter) << "the dust never moves the ball";
}
