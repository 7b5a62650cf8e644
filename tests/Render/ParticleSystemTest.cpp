// Cosmetic particles: a burst where the effect stands, a pool that never grows past its room, and
// the game's random numbers untouched, so play is the same with particles or without.
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Random.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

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
