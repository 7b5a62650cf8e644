// The shipped survival scene keeps what its busiest moments need ready before play: popups waiting
// in the scene's pool, fractured models in reserve where debris is on, and a blast that comes back
// to the pool whole once it is over.
#include "ShippedGame.h"

#include "Platform/Cosmetics.h"
#include "Scoring/ScoringSystem.h"
#include "Targets/FracturePool.h"

#include <gtest/gtest.h>

namespace {
struct DebrisOn {
    DebrisOn() { Cosmetics::SetDebrisEnabled(true); }
    ~DebrisOn() { Cosmetics::SetDebrisEnabled(false); }
};
} // namespace

TEST(ShippedPools, SurvivalHasItsPopupsAndFracturedModelsReadyAndABlastComesBackWhole) {
    FreshShippedSave("shipped-pools");
    DebrisOn debris;
    Engine engine;
    UseShippedData(engine);
    engine.LoadSceneNow("survival");
    engine.Step(1.0f / 60.0f);
    Scene& scene = engine.ActiveScene();
    ASSERT_GE(scene.WaitingCopies(), 3 * ScoringSystem::PopupReserve) << "score, Dukat and time popups";

    FracturePool* pool = FracturePool::Instance();
    ASSERT_NE(pool, nullptr);
    ASSERT_FALSE(pool->spare.empty());
    EXPECT_EQ(static_cast<int>(pool->spare[0].size()), pool->reserve);
    EXPECT_GT(pool->reserve, 0);
    for (auto& waiting : pool->spare[0])
        EXPECT_FALSE(waiting->gameObject()->ActiveSelf()) << "out of the physics world and the frame";

    // The bomb's blast: a fireball that ends before the blast's own despawner.
    GameObject* blast = Assets::Template("explosion");
    ASSERT_NE(blast, nullptr);
    const int waiting = scene.WaitingCopies();
    GameObject* first = scene.Spawn(*blast, Vec3{0, 1, 5}, Quat{1, 0, 0, 0});
    for (int i = 0; i < 4 * 60; ++i)
        engine.Step(1.0f / 60.0f);
    EXPECT_EQ(scene.WaitingCopies(), waiting + 1) << "the spent blast waits to be used again";
    GameObject* second = scene.Spawn(*blast, Vec3{0, 1, 5}, Quat{1, 0, 0, 0});
    EXPECT_EQ(second, first);
    int active = 0, parts = 0;
    std::vector<Transform*> todo{&second->transform()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        ++parts;
        active += t->Owner()->ActiveInHierarchy() ? 1 : 0;
        for (Transform* c : t->Children())
            todo.push_back(c);
    }
    EXPECT_EQ(active, parts) << "its fireball is back on with it";
}
