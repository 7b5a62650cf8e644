// A spawner with a real target template: the copy under the attachment point, its pop-up, the
// hide wobble and shrink with their timings, and who hears what.
#include "../Shooting/KickScene.h"

#include "Platform/Log.h"

namespace {
// Follows one target on a spawner from its showing to its end by a hit, a timeout, a requested
// hide or a discard. The fixture starts a Survival game, stops the endless spawning and empties
// the room's spawners, so that targets come from the tests' own calls to Show. The listener writes
// down each notice in order, and comparing the whole list catches a missing notice as well as a
// doubled one. Times are counted in frames of an eighth of a second, except for the finer steps of
// the pop-up test.
struct Listener : ITargetListener {
    std::vector<std::string> heard;
    // Meant for comparing addresses only, since the target can be destroyed while the listener
    // lives on.
    ITarget* last = nullptr;
    void NotifyTargetShown(ITarget& t) override { Note("shown", t); }
    void NotifyTargetHit(ITarget& t) override { Note("hit", t); }
    void NotifyTargetHidden(ITarget& t) override { Note("hidden", t); }
    void Note(const char* what, ITarget& t) {
        heard.emplace_back(what);
        last = &t;
    }
};

// Survival: the script waits, the manager's own spawning is held back.
class Spawning : public KickSceneTest {
protected:
    void SetUp() override {
        KickSceneTest::SetUp();
        Start(GameMode::Survival, {Scripts::Survival});
        Frames(10);
        gm->StopEndlessSpawning();
        // The ten frames above may already have shown targets. Discarding sends no notice, and a
        // spawner that still had one would ignore the next Show.
        for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
            s->InstantDiscard();
        spawner = Spawner(0);
    }
    // With a timeout of 0 the target stays up until a test hides, hits or discards it.
    void Show(float timeout = 0, ITargetListener* who = nullptr) {
        spawner->SpawnTarget(who ? who : &listener, 0, timeout, false, false, 0, std::nullopt);
    }
    TargetSpawner* spawner = nullptr;
    Listener listener;
};
} // namespace

TEST_F(Spawning, ShowCopiesTheTemplateAndPopsItUp) {
    Show();
    GameObject* dummy = spawner->DummyObject();
    ASSERT_NE(dummy, nullptr);
    Transform* pivot = &spawner->attachmentPoint->transform();
    EXPECT_EQ(pivot->Parent(), spawner->transform());
    EXPECT_EQ(dummy->transform().Parent(), pivot);
    ASSERT_NE(spawner->CurrentBallTarget(), nullptr);
    EXPECT_EQ(spawner->CurrentBallTarget()->parentSpawner.Get(), spawner);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"shown"}));
    EXPECT_EQ(listener.last, spawner->CurrentBallTarget());
    // Flat and small at first, upright and full size after the pop-up.
    EXPECT_NEAR(Rotations::Angle(pivot->LocalRotation(), Rotations::Identity()), 90, 0.1f);
    EXPECT_LT(dummy->transform().LocalScale().x, 0.5f);
    // 40 short frames are about 0.67 s, enough for the pivot to turn from 90 degrees to upright.
    engine->RunFrames(40, 1.0f / 60);
    EXPECT_NEAR(Rotations::Angle(pivot->LocalRotation(), Rotations::Identity()), 0, 1);
    EXPECT_NEAR(dummy->transform().LocalScale().x, 1, 0.05f);
    EXPECT_FALSE(spawner->IsPoppingUp());
}

TEST_F(Spawning, SecondShowIsIgnoredAndAnotherListenerHearsNothing) {
    Show();
    Listener other;
    GameObject* first = spawner->DummyObject();
    Show(0, &other);
    EXPECT_EQ(spawner->DummyObject(), first);
    EXPECT_TRUE(other.heard.empty());
}

TEST_F(Spawning, TimedTargetStartsHidingAfterItsTimeoutAndIsGoneFourSecondsLater) {
    Show(3);
    Handle<GameObject> dummy = spawner->DummyObject();
    Frames(23); // 2.875 s
    EXPECT_FALSE(spawner->IsHiding());
    // 25 frames are 3.125 s, just past the timeout of 3 s. The hide then takes 4 s, so the target
    // is still there at 6.875 s and gone at 7.125 s.
    Frames(2);
    EXPECT_TRUE(spawner->IsHiding());
    Frames(30); // 6.875 s
    EXPECT_TRUE(spawner->HasTarget());
    Frames(2);
    EXPECT_FALSE(spawner->HasTarget());
    EXPECT_FALSE(dummy);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(Spawning, HideFromTwoLastsAThirdOfTheWholeAndReportsOnce) {
    Show();
    Frames(4);
    ASSERT_TRUE(spawner->HideTarget(2));
    Frames(10); // 1.25 s
    EXPECT_TRUE(spawner->HasTarget());
    Frames(1); // 1.375 s > 4/3 s
    EXPECT_FALSE(spawner->HasTarget());
    // Runs on after the end so that a second "hidden" would show up in the list.
    Frames(10);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_FALSE(spawner->HideTarget(2));
}

TEST_F(Spawning, HitDuringTheWobbleIsAHit) {
    Show();
    Frames(4);
    spawner->HideTarget(0);
    Frames(8);
    BallTarget* t = spawner->CurrentBallTarget();
    BallProjectile* b = launcher->CurrentBall();
    ASSERT_NE(t, nullptr);
    // The ball is given its speed by hand and the collision is called directly, so no flight is
    // needed. At speed 0 the target would be left standing.
    b->rigidBody->SetKinematic(false);
    b->rigidBody->SetVelocity({0, 0, 10});
    t->CollideWithBall(*b);
    // 5 s, longer than the whole 4 s hide, so a hide still running after the hit would have added
    // its "hidden" by now.
    Frames(40);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"shown", "hit"}));
}

TEST_F(Spawning, DiscardRemovesTheTargetTellingNobody) {
    Show();
    Handle<GameObject> dummy = spawner->DummyObject();
    spawner->InstantDiscard();
    EXPECT_FALSE(spawner->HasTarget());
    EXPECT_FALSE(dummy);
    Frames(40);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"shown"}));
}

TEST_F(Spawning, ScaledSpawnerIsReported) {
    LogCapture log;
    GameObject* o = engine->ActiveScene().CreateObject("Skewed");
    // Set before the spawner is added, because the scale is checked during its set-up and no frame
    // follows.
    o->transform().SetLocalScale({1, 2, 1});
    o->AddComponent<TargetSpawner>();
    EXPECT_TRUE(log.Contains("Spawner 'Skewed' has non-identity scaling! Please fix!"));
}
