// A target that carries a game effect: kicked, it primes the effect for the display's pick.
#include "../Shooting/KickScene.h"

#include "GameEffects/AGameEffect.h"

TEST_F(KickSceneTest, AMysteryTargetPrimesItsEffectWhenKicked) {
    Start(GameMode::ScriptedLevels,
          {"Title Mystery\nRegular balls 5\n0 stars: any\nSequence start:\n\tHit all:\n"
           "\t\t+A.0 Effect ReverseGravity\n\t\t+A.1\n\t\t---\n"});
    Frames(5);
    ASSERT_NE(Spawner(0)->CurrentBallTarget(), nullptr);
    EXPECT_EQ(gm->PrimedEffect(), nullptr);
    DragTo(AimAt(BoardOf(0)));
    ASSERT_GT(FramesUntil([&] { return !Spawner(0)->HasTarget(); }, 20), 0);
    // It waits for the effect display (this scene has none); the stage goes on.
    Frames(10);
    EXPECT_TRUE(gm->StageActive());
    EXPECT_EQ(gm->PrimedEffect(), GameEffectFactory::Instance(EffectId::ReverseGravity));
    EXPECT_FALSE(gm->IsEffectActive());
}
