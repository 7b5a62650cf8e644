// Targets meeting balls: bombs wreck everything in their radius once, electro balls strike one
// target per frame at most, carried Dukats and time reach the account and the stage clock, and the
// pieces come from the fracture pool and go away again.
#include "../Shooting/KickScene.h"

#include "Analytics/VAEv.h"
#include "Platform/Log.h"

#include <algorithm>
#include <limits>

namespace {
std::string WreckStage(const std::string& stock, const std::string& targets) {
    return "Title Wreck\n" + stock + "\n0 stars: any\nSequence start:\n\tHit all:\n" + targets + "\t\t---\n";
}
const std::string FourTargets = "\t\t+A.0\n\t\t+A.1\n\t\t+A.2\n\t\t+A.3\n";

class Wreck : public KickSceneTest {
protected:
    int Shown() const {
        int n = 0;
        for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
            n += s->HasTarget();
        return n;
    }
    // The pieces flying about: root objects named Piece*.
    int LoosePieces() const {
        int n = 0;
        for (GameObject* r : engine->ActiveScene().Roots())
            n += r->IsAlive() && r->ActiveInHierarchy() &&
                 r->Name().starts_with("Piece"); // retired ones wait inactive
        return n;
    }
    GameObject* Wall(const Vec3& at) {
        GameObject* wall = engine->ActiveScene().CreateObject("Wall");
        wall->transform().SetPosition(at);
        wall->AddComponent<BoxCollider>()->Size = {12, 6, 0.5f};
        return wall;
    }
};
} // namespace

TEST_F(Wreck, BombWrecksEveryTargetInItsRadiusOnce) {
    Start(GameMode::ScriptedLevels, {WreckStage("Bomb balls 5", FourTargets)});
    Frames(5);
    ASSERT_TRUE(gm->SelectBalls(1));
    ASSERT_EQ(Shown(), 4);
    const Vec3 wallAt = Spawner(0)->transform()->Position() + Vec3{0, 1.5f, -2.25f};
    Wall(wallAt);
    Frames(1); // the held ball turns into a bomb
    ASSERT_EQ(launcher->CurrentBall()->TypeID(), 1);
    const int before = scoring->Score();
    DragTo(AimAt(wallAt + Vec3{0, 0, -0.25f}));
    engine->RunFrames(100, 0.01f);
    // The three in front are within 7 units of the blast, the far one 8 units away is not.
    EXPECT_FALSE(Spawner(0)->HasTarget());
    EXPECT_FALSE(Spawner(1)->HasTarget());
    EXPECT_FALSE(Spawner(2)->HasTarget());
    EXPECT_TRUE(Spawner(3)->HasTarget());
    EXPECT_EQ(gm->GetBallsHit(1, false), 3);
    EXPECT_GE(scoring->Score() - before, 1500);
    EXPECT_EQ(scoring->FlyingBalls(), 0); // the bomb went with its blast
    EXPECT_EQ(Haptics::Calls().Count(Haptics::KindName(HapticKind::HeavyImpact)), 1);
    // Three strong breaks of 2 x 2 blocks, two wedges each, set 24 pieces loose; those beyond the
    // cap are retired at once.
    EXPECT_EQ(LoosePieces(), std::min(24, AutoDespawner::MaxLoosePieces));
}

TEST_F(Wreck, WreckingADeadTargetDoesNothing) {
    Start(GameMode::ScriptedLevels, {WreckStage("Bomb balls 5", FourTargets)});
    Frames(5);
    BallTarget* t = Spawner(0)->CurrentBallTarget();
    BallProjectile* b = launcher->CurrentBall();
    GameObject* part = nullptr;
    EXPECT_TRUE(t->WreckFrom(*b, 20, 7, part));
    EXPECT_NE(part, nullptr);
    const int score = scoring->Score();
    EXPECT_FALSE(t->WreckFrom(*b, 20, 7, part));
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(scoring->Score(), score);
    EXPECT_EQ(b->hits, 1);
}

TEST_F(Wreck, ElectroBallStrikesOneTargetPerFrameAtMost) {
    // Boards 1.8 units beside the flight line: out of the ball's path, within the arc's reach.
    spawnerPositions = {{1.8f, 0, 2}, {-1.8f, 0, 3}, {1.8f, 0, 4}, {-1.8f, 0, 5}};
    Start(GameMode::ScriptedLevels, {WreckStage("Electro balls 5", FourTargets)});
    Frames(5);
    ASSERT_TRUE(gm->SelectBalls(2));
    Frames(1);
    DragTo({0, 10});
    ArcBall* arc = launcher->CurrentBall()->GetComponentInChildren<ArcBall>();
    ASSERT_NE(arc, nullptr);
    int shown = Shown();
    double lastStrike = -1;
    int strikes = 0;
    for (int frame = 0; frame < 120; ++frame) {
        engine->RunFrames(1, 1.0f / 60);
        const int now = Shown();
        EXPECT_LE(shown - now, 1) << "frame " << frame;
        if (now < shown) {
            ++strikes;
            if (lastStrike >= 0) {
                EXPECT_GE(Time::Now() - lastStrike, 0.25 - 1e-3);
            }
            lastStrike = Time::Now();
        }
        shown = now;
    }
    EXPECT_GE(strikes, 2);
    EXPECT_EQ(gm->GetBallsHit(2, false), strikes);
}

TEST_F(Wreck, DukatsAndTimeOfAHitTargetReachTheAccountAndTheClock) {
    Start(GameMode::ScriptedLevels,
          {"Title Pay\nRegular balls 5\nTime limit 60 then grade\n0 stars: any\nSequence start:\n\tHit all:\n"
           "\t\t+A.0 $5 TimeBonus 3\n\t\t---\n"});
    Frames(5);
    BallTarget* t = Spawner(0)->CurrentBallTarget();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dukatBonus, 5);
    EXPECT_TRUE(t->bonusAttachmentPoint->ActiveSelf());
    const float clock = gm->CurrentStage()->TimeElapsed();
    DragTo(AimAt(BoardOf(0)));
    ASSERT_GT(FramesUntil([&] { return !Spawner(0)->HasTarget(); }, 20), 0);
    EXPECT_EQ(AccountManager::Dukats(), 5);
    EXPECT_EQ(CountSent(VAEv::DukatTargetHit), 1);
    EXPECT_LT(gm->CurrentStage()->TimeElapsed(), clock); // 3 s given back, less the flight
    Frames(10);
    EXPECT_EQ(AccountManager::Dukats(), 5); // paid once
}

TEST_F(Wreck, ABalanceNearTheTopStopsThereInsteadOfWrapping) {
    Start(
        GameMode::ScriptedLevels,
        {"Title Rich\nRegular balls 5\nTime limit 60 then grade\n0 stars: any\nSequence start:\n\tHit all:\n"
         "\t\t+A.0 $5\n\t\t---\n"});
    AccountManager::SetDukats(std::numeric_limits<int>::max() - 2);
    Frames(5);
    DragTo(AimAt(BoardOf(0)));
    ASSERT_GT(FramesUntil([&] { return !Spawner(0)->HasTarget(); }, 20), 0);
    EXPECT_EQ(AccountManager::Dukats(), std::numeric_limits<int>::max());
}

TEST_F(Wreck, TargetWorthFollowsItsDistanceFromTheShootingSpot) {
    struct Case {
        float z;
        int worth;
    };
    // The spot is at z = -5 in the room.
    const Case cases[] = {{4.5f, 300}, {-3, 100}, {1, 200}, {9, 400}};
    spawnerPositions.clear();
    for (const Case& c : cases)
        spawnerPositions.push_back({0, 0, c.z});
    Start(GameMode::ScriptedLevels, {WreckStage("Regular balls 5", FourTargets)});
    Frames(6); // the block shows one target a frame
    for (size_t i = 0; i < std::size(cases); ++i) {
        BallTarget* t = Spawner(static_cast<int>(i))->CurrentBallTarget();
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->scoreValue, cases[i].worth) << "at z = " << cases[i].z;
    }
}

TEST_F(Wreck, HitSpeedPicksTheFractureKindAndPiecesDespawn) {
    Start(GameMode::ScriptedLevels, {WreckStage("Regular balls 5", FourTargets)});
    Frames(5);
    struct Case {
        float speed;
        bool strong;
    };
    const Case cases[] = {{25, true}, {12, false}, {0, false}};
    int spawner = 0;
    for (const Case& c : cases) {
        TargetSpawner* s = Spawner(spawner++);
        BallTarget* t = s->CurrentBallTarget();
        BallProjectile* b = launcher->CurrentBall();
        b->rigidBody->SetKinematic(false);
        b->rigidBody->SetVelocity({0, 0, c.speed});
        const int piecesBefore = LoosePieces();
        Handle<BallTarget> handle = t;
        t->CollideWithBall(*b);
        EXPECT_FALSE(s->HasTarget());
        const int pieces = LoosePieces() - piecesBefore;
        if (c.speed == 0) {
            EXPECT_EQ(pieces, 0);
            EXPECT_TRUE(handle) << "a target met at speed 0 stays standing";
            EXPECT_TRUE(t->dead);
        } else {
            EXPECT_EQ(pieces, c.strong ? 8 : 2) << "speed " << c.speed;
            EXPECT_FALSE(handle);
        }
        b->rigidBody->SetKinematic(true);
        Frames(1);
    }
    // Loose pieces go after at most 5 s (or 1 s at rest).
    Frames(48);
    EXPECT_EQ(LoosePieces(), 0);
}

TEST_F(Wreck, ShowOffTargetMakesTheCameraCircleTheBall) {
    Start(GameMode::ScriptedLevels, {"Title Show\nRegular balls 5\n0 stars: any\nSequence start:\n\tHit "
                                     "all:\n\t\t+A.0 ShowOff\n\t\t---\n"});
    Frames(5);
    ASSERT_TRUE(Spawner(0)->CurrentBallTarget()->showOff);
    EXPECT_FALSE(gm->CameraGimmick());
    DragTo(AimAt(BoardOf(0)));
    ASSERT_GT(FramesUntil([&] { return !Spawner(0)->HasTarget(); }, 20), 0);
    EXPECT_TRUE(gm->CameraGimmick());
}

TEST_F(Wreck, TargetsOwnDespawnerWaitsForTheHit) {
    // A target met at speed 0 stays standing; its own despawner then clears it in 5 s at most.
    targetDespawner = true;
    Start(GameMode::ScriptedLevels, {WreckStage("Regular balls 5", FourTargets)});
    Frames(48); // 6 s standing: the despawner has not been counting
    Handle<BallTarget> t = Spawner(0)->CurrentBallTarget();
    ASSERT_TRUE(t);
    t->CollideWithBall(*launcher->CurrentBall());
    Frames(1);
    EXPECT_TRUE(t);
    Frames(41);
    EXPECT_FALSE(t);
}

TEST_F(Wreck, BrokenModelsGoBackToThePoolInsteadOfBeingRebuilt) {
    Start(GameMode::ScriptedLevels, {WreckStage("Regular balls 5", FourTargets)});
    Frames(5);
    FracturePool* pool = FracturePool::Instance();
    ASSERT_NE(pool, nullptr);
    auto models = [&] {
        std::vector<RBIndex*> all;
        engine->ActiveScene().FindAll(all, true);
        return all.size();
    };
    auto breakStrong = [&](int spawner) {
        BallProjectile* b = launcher->CurrentBall();
        b->rigidBody->SetKinematic(false);
        b->rigidBody->SetVelocity({0, 0, 25});
        Spawner(spawner)->CurrentBallTarget()->CollideWithBall(*b);
        b->rigidBody->SetKinematic(true);
    };
    const size_t built = models();
    for (auto& slot : pool->cache[0])
        EXPECT_FALSE(slot->ActiveInHierarchy()) << "a ready model waits switched off, out of physics";

    Handle<RBIndex> first = pool->components[0][static_cast<size_t>(pool->robin[0])];
    breakStrong(0);
    EXPECT_TRUE(first) << "the emptied model waits for its pieces";
    Frames(48); // every piece has run out its despawner; the slot was refilled with a new model
    ASSERT_TRUE(first);
    EXPECT_EQ(models(), built + 1);
    EXPECT_FALSE(first->gameObject()->ActiveInHierarchy());
    for (auto& body : first->bodies) {
        EXPECT_EQ(body->transform()->Parent(), first->transform()) << "the piece is back in its model";
        EXPECT_TRUE(body->IsKinematic);
    }

    // The next refill takes the returned model: nothing new is built.
    breakStrong(1);
    Frames(4);
    EXPECT_EQ(models(), built + 1);
    bool ready = false;
    for (auto& c : pool->components[0])
        ready |= c.Get() == first.Get();
    EXPECT_TRUE(ready) << "the returned model fills the slot";

    // A piece destroyed while loose: its model cannot be made whole and goes.
    Handle<RBIndex> second = pool->components[0][static_cast<size_t>(pool->robin[0])];
    ASSERT_TRUE(second);
    breakStrong(2);
    engine->ActiveScene().Destroy(second->bodies[0]->gameObject());
    Frames(48);
    EXPECT_FALSE(second);
}

TEST_F(Wreck, PiecesBeyondTheLooseCapAreRetiredLongestLooseFirst) {
    Start(GameMode::ScriptedLevels, {WreckStage("Regular balls 5", FourTargets)});
    Frames(5);
    auto loose = [&] {
        std::vector<GameObject*> pieces;
        for (GameObject* r : engine->ActiveScene().Roots())
            if (r->IsAlive() && r->ActiveInHierarchy() && r->Name().starts_with("Piece")) pieces.push_back(r);
        return pieces;
    };
    // Breaks, one a frame (strong ones while the pool has them, then weak ones), until more pieces
    // were set loose than the cap allows; each break's pieces are the loose ones it added.
    std::vector<std::vector<Handle<GameObject>>> breaks;
    size_t setLoose = 0;
    for (int spawner = 0; spawner < 4 && setLoose <= static_cast<size_t>(AutoDespawner::MaxLoosePieces);
         ++spawner) {
        const std::vector<GameObject*> before = loose();
        BallProjectile* b = launcher->CurrentBall();
        b->rigidBody->SetKinematic(false);
        b->rigidBody->SetVelocity({0, 0, spawner < 3 ? 25.0f : 2.0f});
        Spawner(spawner)->CurrentBallTarget()->CollideWithBall(*b);
        b->rigidBody->SetKinematic(true);
        auto& pieces = breaks.emplace_back();
        for (GameObject* p : loose())
            if (std::find(before.begin(), before.end(), p) == before.end()) pieces.emplace_back(p);
        ASSERT_FALSE(pieces.empty()) << "break " << spawner << " set nothing loose";
        setLoose += pieces.size();
        Frames(1);
    }
    ASSERT_GT(setLoose, static_cast<size_t>(AutoDespawner::MaxLoosePieces)) << "the test sets too few loose";
    EXPECT_EQ(loose().size(), static_cast<size_t>(AutoDespawner::MaxLoosePieces));
    // The newest breaks keep all their pieces; the retired ones are from the first set loose.
    size_t newer = 0;
    for (size_t i = breaks.size(); i-- > 0;) {
        size_t kept = 0;
        for (auto& piece : breaks[i])
            kept += piece->ActiveInHierarchy() && !piece->transform().Parent();
        const size_t room = static_cast<size_t>(AutoDespawner::MaxLoosePieces) - newer;
        EXPECT_EQ(kept, std::min(breaks[i].size(), room)) << "pieces of break " << i;
        newer += std::min(breaks[i].size(), room);
    }
}
