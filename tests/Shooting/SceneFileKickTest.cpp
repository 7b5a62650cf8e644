// The launcher, ball, target, fracture pool and rigs read from scene and template files with the
// field names level designers use, then a kick through the pointer breaks the room's target.
#include "KickScene.h"

#include "Platform/Layers.h"
#include "Platform/SceneList.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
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

// The shipped survival scene's aiming HUD: the aim dot fades in at the finger; while aiming the
// cancel strip shows with the ball status following the finger along the bottom, and the bottom of
// the screen swaps the status for the cancel panel; a release there keeps the ball and marks the dot.
TEST_F(KickSceneTest, ShippedAimHudFollowsTheFingerAndTheCancelZone) {
    const std::filesystem::path data = std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data";
    Assets::SetDataDir(data);
    Assets::Clear();
    Layers::LoadFromDataDir();
    SceneList::Reload();
    SceneList::Load(engine->ActiveScene(), "survival");
    InputSystem& in = engine->GetInput();
    in.SetScreenSize(1280, 720); // the canvas's reference size: one canvas unit per pixel
    gm = GameManager::GetInstance();
    ASSERT_NE(gm, nullptr);
    launcher = gm->Launcher.Get();
    ASSERT_GT(FramesUntil([&] { return gm->StageActive() && gm->CanShoot() && launcher->CurrentBall(); }, 400), 0);

    GameObject* dot = launcher->aimDotTransform.Get();
    Image* check = launcher->aimDotCheck.Get();
    GameObject* status = launcher->ballStatusPanel.Get();
    GameObject* cancelPanel = launcher->ballCancelPanel.Get();
    GameObject* container = launcher->cancelContainer.Get();
    GameObject* strip = launcher->cancelButton.Get();
    Text* quantity = launcher->ballStatusQuantity.Get();
    ASSERT_TRUE(dot && check && status && cancelPanel && container && strip && quantity);
    auto* group = dot->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Alpha, 0);
    EXPECT_FALSE(strip->ActiveSelf());
    EXPECT_FALSE(status->ActiveInHierarchy());

    in.PointerPressed(0, {640, 400});
    Frames(1);
    in.PointerMoved(0, {700, 420});
    Frames(8); // more than the 0.1 s fade-in
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_TRUE(strip->ActiveSelf());
    EXPECT_TRUE(status->ActiveInHierarchy());
    EXPECT_FALSE(cancelPanel->ActiveSelf());
    EXPECT_EQ(quantity->GetText(), std::to_string(gm->GetBallCount(gm->SelectedBallID())));
    EXPECT_NEAR(dot->GetComponent<RectTransform>()->AnchoredPosition.x, 700, 1);
    EXPECT_NEAR(dot->GetComponent<RectTransform>()->AnchoredPosition.y, 420, 1);
    const float containerY = container->GetComponent<RectTransform>()->AnchoredPosition.y;
    EXPECT_NEAR(container->GetComponent<RectTransform>()->AnchoredPosition.x, 700, 1);

    in.PointerMoved(0, {760, 20}); // the bottom 7.5 % of the screen
    Frames(2);
    EXPECT_TRUE(launcher->InCancelZone());
    EXPECT_TRUE(cancelPanel->ActiveSelf());
    EXPECT_FALSE(status->ActiveSelf());
    EXPECT_NEAR(container->GetComponent<RectTransform>()->AnchoredPosition.x, 760, 1);
    EXPECT_FLOAT_EQ(container->GetComponent<RectTransform>()->AnchoredPosition.y, containerY);
    EXPECT_NEAR(dot->GetComponent<RectTransform>()->AnchoredPosition.y, 0.08f * 720, 1);

    BallProjectile* held = launcher->CurrentBall();
    in.PointerReleased(0, {760, 20});
    Frames(30);
    EXPECT_EQ(launcher->CurrentBall(), held);
    EXPECT_EQ(launcher->Kicks(), 0);
    EXPECT_TRUE(check->gameObject()->ActiveSelf());
    EXPECT_EQ(check->Sprite, launcher->iconCancel);
    EXPECT_FALSE(strip->ActiveSelf());
    EXPECT_FALSE(status->ActiveInHierarchy());
    EXPECT_EQ(group->Alpha, 0); // faded out within 0.2 s
}

// The shipped ball shows one model per type, and its electro model sparks for the copy it sits on.
TEST_F(KickSceneTest, ShippedBallShowsTheSelectedTypesModelAndSparksAsElectro) {
    Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    Assets::Clear();
    Layers::LoadFromDataDir();
    GameObject* original = Assets::Template("ball");
    ASSERT_NE(original, nullptr);
    Scene& s = engine->ActiveScene();
    GameObject* copy = s.Instantiate(*original);
    Frames(1);
    auto* ball = copy->GetComponent<BallProjectile>();
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->models.size(), 3u);
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        ball->SetType(nullptr, type);
        Frames(1);
        for (int m = 0; m < 3; ++m) {
            ASSERT_NE(ball->models[m].Get(), nullptr);
            EXPECT_EQ(ball->models[m]->ActiveSelf(), m == type);
            EXPECT_TRUE(ball->models[m]->transform().IsChildOf(&copy->transform()));
        }
    }
    auto* arc = ball->models[2]->GetComponent<ArcBall>();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->parentBall.Get(), ball);
    ASSERT_NE(arc->majorArc.Get(), nullptr);
    ASSERT_NE(arc->minorArcContainer.Get(), nullptr);
    EXPECT_EQ(arc->minorArcContainer->transform().ChildCount(), 3);
}
