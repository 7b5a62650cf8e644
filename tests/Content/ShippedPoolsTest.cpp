// The shipped survival scene keeps what its busiest moments need ready before play: popups, targets,
// balls and blasts waiting in the scene's pool, fractured models in reserve where debris is on, and
// a blast that comes back to the pool whole once it is over.
#include "ShippedGame.h"

#include "Platform/Cosmetics.h"
#include "Scoring/ScoringSystem.h"
#include "Targets/FracturePool.h"
#include "Targets/SpawnerRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
    GameManager* game = GameManager::Existing();
    ASSERT_NE(game, nullptr);
    size_t spawners = 0; // of the busiest room
    for (SpawnerRoom* room : game->Rooms())
        spawners = std::max(spawners, room->AllSpawners().size());
    ASSERT_GT(spawners, 0u);
    EXPECT_GT(scene.WaitingCopiesOf(*Assets::Template("target")), static_cast<int>(spawners));
    for (const char* name : {"ball", "explosion", "fire-trail"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Assets::Template(name), nullptr);
        EXPECT_GE(scene.WaitingCopiesOf(*Assets::Template(name)), 2);
    }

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
    const int waiting = scene.WaitingCopiesOf(*blast);
    ASSERT_GT(waiting, 0);
    scene.Spawn(*blast, Vec3{0, 1, 5}, Quat{1, 0, 0, 0});
    EXPECT_EQ(scene.WaitingCopiesOf(*blast), waiting - 1);
    for (int i = 0; i < 4 * 60; ++i)
        engine.Step(1.0f / 60.0f);
    EXPECT_EQ(scene.WaitingCopiesOf(*blast), waiting) << "the spent blast waits to be used again";
    GameObject* second = scene.Spawn(*blast, Vec3{0, 1, 5}, Quat{1, 0, 0, 0});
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
