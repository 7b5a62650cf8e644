// What a newcomer meets in the first minutes of the shipped game, played headless in process from a
// fresh save: the controls tutorial of the first stage costs neither clock nor balls.
#include "ShippedGame.h"

#include "Core/GameManager.h"
#include "Logic/Stage.h"
#include "Platform/Animator.h"
#include "Platform/Engine.h"
#include "Platform/Time.h"
#include "Shooting/BallLauncher.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
class FirstMinutes : public ::testing::Test {
protected:
    void Load(const std::string& scene) {
        save = FreshShippedSave("first-minutes-" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        UseShippedData(engine);
        engine.LoadSceneNow(scene);
        game = GameManager::Existing();
        ASSERT_TRUE(game);
    }
    void TearDown() override {
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    template <class F> int FramesUntil(F&& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done()) return i;
        }
        return -1;
    }
    void Tap(const std::string& path) {
        GameObject* o = engine.ActiveScene().Find(path);
        ASSERT_TRUE(o) << path;
        Vec2 c[4];
        o->GetComponent<RectTransform>()->GetScreenCorners(c);
        engine.GetInput().ScriptTap(0, (c[0] + c[2]) * 0.5f);
        Frame();
    }
    fs::path save;
    Engine engine;
    GameManager* game = nullptr;
};

TEST_F(FirstMinutes, TheControlsTutorialCostsNeitherClockNorBalls) {
    Load("range");
    PlayUntilTheFirstStageRuns(engine, *game);
    BallLauncher* launcher = game->Launcher.Get();
    ASSERT_TRUE(launcher);
    ASSERT_GT(FramesUntil([&] { return launcher->IsTutorialRunning(); }, 60), 0)
        << "the warehouse's first play shows the controls";
    const int stock = game->GetBallCount(0);
    EXPECT_EQ(stock, 15);
    ASSERT_GT(FramesUntil([&] { return !launcher->IsTutorialRunning(); }, 60 * 10), 0);
    // The demonstration kick leaves the foot a moment after the tutorial lets go.
    const int kicks = launcher->Kicks();
    ASSERT_GT(FramesUntil([&] { return launcher->Kicks() > kicks; }, 60), 0) << "the tutorial kicks";
    Frame();
    Stage* stage = game->CurrentStage();
    ASSERT_TRUE(stage);
    EXPECT_LT(stage->TimeElapsed(), 0.5f) << "the stage clock ran during the tutorial";
    EXPECT_EQ(game->GetBallCount(0), 15) << "the tutorial's kick came out of the stock";
    EXPECT_EQ(stage->BallShots, 0);

    // From here the clock and the stock are the player's.
    const float clock = stage->TimeElapsed();
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(stage->TimeElapsed(), clock + 2.0f, 0.05f);
}

// The menu opened while the camera swings round the player after a win: the game stands still under
// the menu until it closes, and then runs at normal speed, not at the spin's.
TEST_F(FirstMinutes, TheMenuHoldsTheGameThroughAWinsCameraSpin) {
    Load("range");
    PlayUntilTheFirstStageRuns(engine, *game);
    const Vec3 player = game->playerAnimator ? game->playerAnimator->transform()->Position() : Vec3{0, 0, 0};
    game->StartRoutine(game->DoCameraSpin(player, 3, 0.5f, 0.3f, false));
    for (int i = 0; i < 30; ++i)
        Frame();
    Tap("HUD/SafeArea/MenuButton/Panel/Button");
    for (int i = 0; i < 60; ++i)
        Frame();
    for (int i = 0; i < 60 * 5; ++i) {
        Frame();
        ASSERT_EQ(Time::TimeScale(), 0) << "the game ran under the open menu " << i << " frames on";
    }
    Tap("HUD/GameMenu/Panel/Resume");
    for (int i = 0; i < 180; ++i)
        Frame();
    EXPECT_EQ(Time::TimeScale(), 1);
}
} // namespace
