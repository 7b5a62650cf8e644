// The shipped kicker's foot decides when the ball leaves: the kick clip's contact event fires once
// per kick, and the held ball is launched in that very frame. A kick cut short still leaves on the
// launcher's timer.
#include "KickScene.h"

#include "Core/PlayerAnimationListener.h"
#include "Platform/Layers.h"
#include "Platform/SceneList.h"

namespace {
constexpr float Step = 1.0f / 60.0f;

class KickContact : public KickSceneTest {
protected:
    void LoadShipped() {
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        Assets::Clear();
        Layers::LoadFromDataDir();
        SceneList::Reload();
        SceneList::Load(engine->ActiveScene(), "survival");
        engine->GetInput().SetScreenSize(1280, 720);
        gm = GameManager::GetInstance();
        ASSERT_NE(gm, nullptr);
        launcher = gm->Launcher.Get();
        kicker = gm->playerAnimator.Get();
        ASSERT_NE(kicker, nullptr);
        ASSERT_GT(FramesUntil([&] { return ReadyToKick(); }, 400), 0);
    }
    bool ReadyToKick() const {
        return gm->StageActive() && gm->CanShoot() && launcher->CurrentBall() && launcher->Cooldown() <= 0 &&
               !launcher->ShootLock() && !launcher->IsTutorialRunning();
    }
    // A short drag and its release, as a player's; returns once the release has reached the game.
    void DragAndRelease() {
        InputSystem& in = engine->GetInput();
        in.PointerPressed(0, {640, 400});
        engine->RunFrames(1, Step);
        in.PointerMoved(0, {646, 404});
        engine->RunFrames(1, Step);
        in.PointerReleased(0, {646, 404});
        engine->RunFrames(1, Step);
    }
    template <class F> int StepsUntil(F done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            engine->RunFrames(1, Step);
            if (done()) return i;
        }
        return -1;
    }
    // The clip state the shipped "Kick" trigger plays.
    Animator::ClipState& KickClip() {
        for (Animator::ClipState& c : kicker->Clips)
            if (c.Trigger == "Kick") return c;
        throw std::runtime_error("no Kick clip");
    }
    Animator* kicker = nullptr;
};

struct ContactCase {
    const char* Name;
    float ContactTime; // < 0: as shipped
    float Cooldown;    // < 0: as shipped
    int Kicks;
};

class KickContactCases : public KickContact, public ::testing::WithParamInterface<ContactCase> {};
} // namespace

TEST_P(KickContactCases, TheBallLeavesInTheFrameOfTheFootsContact) {
    const ContactCase& c = GetParam();
    LoadShipped();
    ASSERT_TRUE(kicker->Announces("Kick", PlayerAnimationListener::KickEvent))
        << "the shipped kick clip lost its contact event";
    ASSERT_NE(kicker->GetComponent<PlayerAnimationListener>(), nullptr);
    Animator::ClipEvent* contact = nullptr;
    for (Animator::ClipEvent& e : KickClip().Events)
        if (e.Name == PlayerAnimationListener::KickEvent) contact = &e;
    ASSERT_NE(contact, nullptr);
    // Today's contact is the launcher's old timer, so runs of a seed play out as they did.
    EXPECT_FLOAT_EQ(contact->Time, BallLauncher::KickDelay);
    if (c.ContactTime >= 0) contact->Time = c.ContactTime;
    if (c.Cooldown >= 0) launcher->shootCooldown = c.Cooldown;
    const float expected = contact->Time;

    for (int k = 0; k < c.Kicks; ++k) {
        SCOPED_TRACE(k);
        ASSERT_GT(FramesUntil([&] { return ReadyToKick(); }, 100), 0);
        BallProjectile* held = launcher->CurrentBall();
        const int events = kicker->FiredEventCount(PlayerAnimationListener::KickEvent);
        DragAndRelease();
        ASSERT_TRUE(launcher->ShootLock());
        EXPECT_TRUE(launcher->KickWaitsForContact());
        const double triggered = kicker->Fired().back().Time;
        int eventFrame = -1, launchFrame = -1;
        for (int f = 0; f < 60 && launchFrame < 0; ++f) {
            if (eventFrame < 0 && kicker->FiredEventCount(PlayerAnimationListener::KickEvent) > events)
                eventFrame = f;
            EXPECT_EQ(eventFrame >= 0, held->Launched()) << "frame " << f;
            if (held->Launched()) launchFrame = f;
            if (launchFrame < 0) engine->RunFrames(1, Step);
        }
        ASSERT_GE(launchFrame, 0) << "the ball never left";
        EXPECT_EQ(eventFrame, launchFrame);
        const double left = engine->GetTime().Time - triggered;
        EXPECT_GE(left, expected - 1e-6);
        EXPECT_LT(left, expected + Step);
        EXPECT_EQ(kicker->FiredEventCount(PlayerAnimationListener::KickEvent), events + 1);
        // The rest of the clip plays out without announcing the contact again.
        engine->RunFrames(20, Step);
        EXPECT_EQ(kicker->FiredEventCount(PlayerAnimationListener::KickEvent), events + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, KickContactCases,
                         ::testing::Values(ContactCase{"AsShipped", -1, -1, 2},
                                           ContactCase{"AnEarlierContact", 0.1f, -1, 1},
                                           ContactCase{"ALaterContact", 0.4f, -1, 1},
                                           ContactCase{"RapidFire", -1, 0.05f, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A cheer (or a slump) cutting the kick clip short before the contact: the ball still leaves, on
// the launcher's timer, and no contact is announced for it.
TEST_F(KickContact, AKickCutShortLeavesOnTheTimer) {
    LoadShipped();
    BallProjectile* held = launcher->CurrentBall();
    const int events = kicker->FiredEventCount(PlayerAnimationListener::KickEvent);
    DragAndRelease();
    const double triggered = kicker->Fired().back().Time;
    engine->RunFrames(3, Step);
    kicker->SetTrigger("Success");
    ASSERT_GT(StepsUntil([&] { return held->Launched(); }, 60), 0);
    EXPECT_EQ(kicker->PlayingClip(), "Cheer");
    const double left = engine->GetTime().Time - triggered;
    EXPECT_GE(left, BallLauncher::KickDelay - 1e-6);
    EXPECT_LT(left, BallLauncher::KickDelay + Step);
    EXPECT_EQ(kicker->FiredEventCount(PlayerAnimationListener::KickEvent), events);
    EXPECT_FALSE(launcher->ShootLock());
}
