// The launcher, ball, target, fracture pool and rigs read from scene and template files with the
// field names level designers use, then a kick through the pointer breaks the room's target.
#include "KickScene.h"

#include "Platform/SceneLoader.h"
#include "Targets/ButtonTrigger.h"
#include "Targets/Spinner.h"

TEST_F(KickSceneTest, SceneFilesBuildAPlayableRoom) {
    const std::filesystem::path data = std::filesystem::path(KICKRANGE_SOURCE_DIR) / "tests/Shooting/data";
    Assets::SetDataDir(data);
    Assets::Clear();
    SceneLoader::LoadFile(engine->ActiveScene(), data / "kick-scene.json");
    engine->GetInput().SetScreenSize(1000, 1000);
    SettingsManager::Get(Pref::SensitivityX).SetFloatValue(Sensitivity);
    SettingsManager::Get(Pref::SensitivityY).SetFloatValue(Sensitivity);
    gm = GameManager::GetInstance();
    ASSERT_NE(gm, nullptr);
    launcher = gm->Launcher.Get();
    scoring = gm->Scoring();
    ASSERT_GT(FramesUntil([&] { return gm->StageActive(); }, 100), 0);
    gm->StopEndlessSpawning();
    Spawner(0)->SpawnTarget(gm, 0, 0, false, false, 0, std::nullopt);
    Frames(5); // popped up
    ASSERT_NE(launcher->CurrentBall(), nullptr);
    EXPECT_FLOAT_EQ(launcher->BallDragCoefficient(), 0.05f);
    ArcBall* arc = launcher->CurrentBall()->GetComponentInChildren<ArcBall>(true);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->parentBall.Get(), launcher->CurrentBall());

    DragTo(AimAt(BoardOf(0)));
    ASSERT_GT(FramesUntil([&] { return gm->GetBallsHit(0, false) == 1; }, 20), 0);
    EXPECT_GE(scoring->Score(), 500);
    int pieces = 0;
    for (GameObject* r : engine->ActiveScene().Roots())
        pieces += r->IsAlive() && r->Name().starts_with("Piece");
    EXPECT_GT(pieces, 0);

    // The rigs' references came through too.
    auto* button = engine->ActiveScene().FindFirst<ButtonTrigger>();
    auto* wheel = engine->ActiveScene().FindFirst<Spinner>();
    auto* door = engine->ActiveScene().FindFirst<PositionSlider>();
    ASSERT_TRUE(button && wheel && door);
    button->Hit();
    EXPECT_EQ(door->CurrentState(), "Open");
    EXPECT_FALSE(wheel->Enabled());
}
