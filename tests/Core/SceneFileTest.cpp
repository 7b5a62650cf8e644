// A survival scene read from a scene file: the manager's fields, the room's script file, spawner
// indexes and the default shooting spot all come from the file.
#include "GameTestScene.h"
#include "Platform/SceneLoader.h"

TEST_F(GameSceneTest, SurvivalSceneFileLoadsAndPlays) {
    const std::filesystem::path data = std::filesystem::path(KICKRANGE_SOURCE_DIR) / "tests/Core/data";
    Assets::SetDataDir(data);
    Assets::Clear();
    SceneLoader::LoadFile(engine->ActiveScene(), data / "survival-scene.json");
    GameManager* game = GameManager::GetInstance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->BallCounts()[0], 20);
    EXPECT_EQ(game->ballTypes[1].Effect, BallEffect::Exploding);
    ASSERT_EQ(game->Rooms().size(), 1u);
    SpawnerRoom* room = game->Rooms()[0];
    // "S1" asked for index 0; the others got the lowest free ones, in hierarchy order.
    EXPECT_EQ(room->GetSpawner("A.0")->Name(), "S1");
    EXPECT_EQ(room->GetSpawner("A.1")->Name(), "S0");
    EXPECT_EQ(room->GetSpawner("A.2")->Name(), "S2");
    ASSERT_TRUE(room->ShootingSpot);
    EXPECT_EQ(room->ShootingSpot->Name(), "Spot");
    ASSERT_GT(FramesUntil([game] { return game->StageActive(); }), 0);
    // Spawning keeps one spawner free: at most two of three are shown.
    Frames(80);
    EXPECT_GE(game->ActiveTargets(), 1);
    EXPECT_LE(game->ActiveTargets(), 2);
}
