// Ball stock, shooting gates, automatic spawning and its bonus rolls, time bonuses and effects.
#include "GameEffects/AGameEffect.h"
#include "GameTestScene.h"
#include "Platform/Log.h"
#include "Platform/Sdk/DebugConsole.h"

namespace {
// Fixture for survival tests. Start builds the scene, runs frames until its stage is active and
// pushes automatic spawning 1e9 s away, so a test sees just the targets it asks for. Set
// spawnersPerRoom before Start, which builds the rooms. Stock fills the ball types by id: 0
// regular, 1 bomb, 2 electro.
class BallStock : public GameSceneTest {
protected:
    void Start() {
        Build(GameMode::Survival, {Scripts::Survival});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        gm->SetSpawnDelay(1e9f);
    }
    void Stock(int regular, int bomb, int electro) {
        gm->SetBalls(0, regular);
        gm->SetBalls(1, bomb);
        gm->SetBalls(2, electro);
    }
};

// Effect that counts its callbacks instead of changing the game. Its duration of 1 s spans eight
// frames of 0.125 s, so frame counts tell when it should expire.
class CountingEffect : public AGameEffect {
public:
    EffectId Id() const override { return EffectId::SlowMotion; }
    float Duration() const override { return 1; }
    void StartEffect(GameManager&) override { ++starts; }
    void StopEffect(GameManager&) override { ++stops; }
    void UpdateEffect(GameManager&) override { ++updates; }
    int starts = 0, stops = 0, updates = 0;
};
} // namespace

// Unlimited is a marker value, so adding -1 or 5 must leave it as it is instead of doing
// arithmetic on it. InfiniteBalls also depends on the other types: three bombs make it false, and
// emptying them makes it true.
TEST_F(BallStock, UnlimitedStocksNeverChange) {
    Start();
    Stock(GameManager::Unlimited, 3, 0);
    gm->AddBalls(0, -1);
    gm->AddBalls(0, 5);
    EXPECT_EQ(gm->GetBallCount(0), GameManager::Unlimited);
    EXPECT_FALSE(gm->InfiniteBalls()); // a bomb in stock
    gm->SetBalls(1, 0);
    EXPECT_TRUE(gm->InfiniteBalls());
    // Invalid ids: no count, no change.
    gm->AddBalls(3, 5);
    gm->AddBalls(-1, 5);
    EXPECT_EQ(gm->GetBallCount(3), 0);
    EXPECT_EQ(gm->GetBallCount(-1), 0);
}

// The bonus overlays one type and leaves the stock under it alone: GetBallCount(1) reports
// Unlimited while BallCounts()[1] still holds 2. A launch keeps that 2, and a gain of 3 makes it
// 5.
TEST_F(BallStock, TemporaryInfinityCostsNothingButAddsToTheRealCount) {
    Start();
    Stock(5, 2, 0);
    gm->TemporaryBallInfinity = 1;
    EXPECT_EQ(gm->SelectedBallID(), 1);
    EXPECT_EQ(gm->GetBallCount(1), GameManager::Unlimited);
    scoring->NotifyBallLaunch(); // kicks a bomb
    EXPECT_EQ(gm->BallCounts()[1], 2);
    gm->AddBalls(1, 3);
    EXPECT_EQ(gm->BallCounts()[1], 5);
    EXPECT_EQ(AccountManager::GetBallCount(1), 5); // survival hands special balls to the account
    // Electro balls are empty, yet selectable only while unlimited for now.
    EXPECT_FALSE(gm->SelectBalls(2));
    gm->TemporaryBallInfinity = 2;
    EXPECT_TRUE(gm->SelectBalls(2));
    // AnyBalls looks at the stock itself.
    gm->TemporaryBallInfinity = 2;
    Stock(0, 0, 0);
    EXPECT_FALSE(gm->AnyBalls());
    EXPECT_EQ(gm->SelectedBallsCount(), GameManager::Unlimited);
    EXPECT_TRUE(gm->CanShoot());
}

// Every case selects electro with one ball left and launches it. With {0, 1, 1} the stock becomes
// {0, 1, 0} and the search from type 0 upwards stops at 1; with {1, 1, 1} it stops at 0.
TEST_F(BallStock, AutoSwitchMovesToTheFirstTypeWithBalls) {
    Start();
    // The last ball of the selected type (electro) is kicked.
    struct Case {
        std::array<int, 3> stock;
        int expected;
    };
    const Case cases[] = {
        {{0, 1, 1}, 1}, // the first type that still has balls
        {{1, 1, 1}, 0},
        {{0, 0, 1}, 2}, // nothing anywhere: the selection stays
    };
    for (const Case& c : cases) {
        Stock(c.stock[0], c.stock[1], c.stock[2]);
        ASSERT_TRUE(gm->SelectBalls(2));
        scoring->NotifyBallLaunch();
        EXPECT_EQ(gm->SelectedBallID(), c.expected) << c.stock[0] << c.stock[1] << c.stock[2];
        scoring->NotifyBallDestroy();
    }
}

// The two flags are switched off one at a time and restored, so a refusal has a single cause.
// ShootingEnabled blocks shots but leaves the player in control, while InputEnabled takes away
// both.
TEST_F(BallStock, ShootingGates) {
    Start();
    EXPECT_TRUE(gm->PlayerInControl());
    EXPECT_TRUE(gm->CanShoot());
    gm->ShootingEnabled = false;
    EXPECT_TRUE(gm->PlayerInControl());
    EXPECT_FALSE(gm->CanShoot());
    gm->ShootingEnabled = true;
    gm->InputEnabled = false;
    EXPECT_FALSE(gm->PlayerInControl());
    EXPECT_FALSE(gm->CanShoot());
    gm->InputEnabled = true;
    gm->SetBalls(0, 0);
    EXPECT_FALSE(gm->CanShoot()); // not alive any more
}

// The limit is the smaller of spawners - 1 and the maximum: 4 spawners with a maximum of 10 give
// 3, 8 with 2 give 2, and a single spawner gives 0.
TEST_F(BallStock, SpawningKeepsFewerTargetsThanSpawnersAndTheMaximum) {
    struct Case {
        int spawners;
        int maxActive;
        int expectedShown;
    };
    for (const Case& c : {Case{4, 10, 3}, Case{8, 2, 2}, Case{1, 10, 0}}) {
        SCOPED_TRACE(c.spawners);
        TearDown();
        SetUp();
        spawnersPerRoom = c.spawners;
        Start();
        // The 400 frames below last 50 s. Targets with a window of 1000 cannot hide and be
        // replaced meanwhile, so the total spawned must equal the number shown.
        gm->targetWindowMinStart = gm->targetWindowMaxStart = 1000; // targets stay
        gm->SetMaxActiveTargets(c.maxActive);
        gm->SetSpawnDelay(0);
        Frames(400);
        EXPECT_EQ(gm->ActiveTargets(), c.expectedShown);
        int shown = 0;
        for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
            shown += s->HasTarget();
        EXPECT_EQ(shown, c.expectedShown);
        EXPECT_EQ(gm->StageTargetsSpawned(), c.expectedShown);
    }
}

TEST_F(BallStock, SpawnNowOnAnOccupiedSpawnerChangesNothing) {
    spawnersPerRoom = 1;
    Start();
    gm->SpawnNow();
    ASSERT_TRUE(Spawner(0)->HasTarget());
    const float delay = gm->SpawnDelay();
    gm->SpawnNow();
    // An unchanged delay shows that the refused spawn did not roll a new interval.
    EXPECT_EQ(gm->SpawnDelay(), delay);
    EXPECT_EQ(gm->ActiveTargets(), 1);
    // Stage 0: the interval is 0.5 s times 0.75 .. 1.25.
    gm->SetSpawnDelay(0);
    Spawner(0)->TargetWasHit();
    EXPECT_EQ(gm->ActiveTargets(), 0);
    gm->SpawnNow();
    EXPECT_GE(gm->SpawnDelay(), 0.375f);
    EXPECT_LE(gm->SpawnDelay(), 0.625f);
    // The lifetime at difficulty 0 is 5 .. 10 s: hidden by then, telling the manager.
    Frames(static_cast<int>((10 + 4) / Frame) + 1);
    // 113 frames are 14.125 s, past the longest lifetime with about 4 s to spare for hiding. The
    // spawner then stays empty, because automatic spawning shows no target in a room with one
    // spawner.
    EXPECT_FALSE(Spawner(0)->HasTarget());
}

// The stage time is set by hand and no frame runs between spawns, so the clock stands still. Half
// a second before EffectSpawnTime a target carries no effect; from that second on, one of the 40
// targets does.
TEST_F(BallStock, OneRandomEffectPerSurvivalStageFromItsSecond) {
    spawnersPerRoom = 2;
    Start();
    gm->SetStageTime(static_cast<float>(gm->EffectSpawnTime()) - 0.5f);
    gm->SpawnNow();
    ASSERT_TRUE(Spawner(0)->HasTarget() || Spawner(1)->HasTarget());
    for (int i = 0; i < 2; ++i)
        if (Spawner(i)->HasTarget()) {
            EXPECT_FALSE(Spawner(i)->CurrentTarget()->Effect.has_value());
            Spawner(i)->InstantDiscard();
        }
    gm->SetStageTime(static_cast<float>(gm->EffectSpawnTime()));
    int withEffect = 0;
    for (int n = 0; n < 40; ++n) {
        gm->SpawnNow();
        for (int i = 0; i < 2; ++i)
            if (Spawner(i)->HasTarget()) {
                withEffect += Spawner(i)->CurrentTarget()->Effect.has_value();
                // Discarding frees the spawner at once, so an occupied one cannot refuse the next
                // SpawnNow. The target has to be read before this.
                Spawner(i)->InstantDiscard();
            }
    }
    EXPECT_EQ(withEffect, 1);
}

TEST_F(BallStock, BonusRollsFollowTheSurvivalStageAndTheMultiplier) {
    Start();
    // 100 x the chance: always Dukats.
    gm->DukatChanceMultiplier = 100;
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(gm->DukatSpawnChance());
    gm->DukatChanceMultiplier = 1;
    int hits = 0;
    const int rolls = 30000;
    for (int i = 0; i < rolls; ++i)
        hits += gm->DukatSpawnChance();
    // About 1000 of the 30000 rolls should hit. The tolerance of 0.006 allows 180 either way,
    // nearly six standard deviations, so chance alone hardly ever fails the test.
    EXPECT_NEAR(hits / static_cast<double>(rolls), 1.0 / 30, 0.006);
    for (int i = 0; i < 200; ++i) {
        const int amount = gm->DukatSpawnAmount();
        EXPECT_TRUE(amount >= 50 && amount <= 200 && amount % 50 == 0) << amount;
    }
    gm->SetSurvivalStage(30);
    for (int i = 0; i < 200; ++i) {
        const int amount = gm->DukatSpawnAmount();
        EXPECT_TRUE(amount >= 550 && amount <= 700) << amount;
    }
    // Endless spawning uses the script's own numbers (the upper end excluded).
    gm->StartEndlessSpawning(nullptr, 1, 10, 11, 0);
    // The arguments 1, 10, 11 and 0 act as the Dukat chance, the two ends of the amount and the
    // time chance, so all three outcomes are certain.
    EXPECT_TRUE(gm->DukatSpawnChance());
    EXPECT_EQ(gm->DukatSpawnAmount(), 10);
    EXPECT_FALSE(gm->TimeSpawnChance());
}

// The bonus is subtracted from the elapsed stage time: 20 - 3 gives 17, while 2 - 3 would give -1
// and is held at 0.
TEST_F(BallStock, TimeBonusNeverTakesTheStageTimeBelowZero) {
    Start();
    gm->SetStageTime(2);
    gm->ApplyTimeBonus(3);
    EXPECT_EQ(gm->StageTime(), 0);
    gm->SetStageTime(20);
    gm->ApplyTimeBonus(3);
    EXPECT_EQ(gm->StageTime(), 17);
}

TEST_F(BallStock, TimedEffectsExpireButNotWhilePaused) {
    Start();
    CountingEffect effect;
    gm->PrimeEffect(&effect);
    gm->StartEffect(&effect, false);
    EXPECT_EQ(gm->PrimedEffect(), nullptr);
    EXPECT_EQ(effect.starts, 1);
    // Twenty paused frames are 2.5 s of real time, well over the 1 s duration, so an effect timed
    // by the real clock would have ended here.
    Time::SetTimeScale(0);
    Frames(20);
    EXPECT_TRUE(gm->IsEffectActive());
    Time::SetTimeScale(1);
    Frames(8);
    EXPECT_FALSE(gm->IsEffectActive());
    EXPECT_EQ(effect.stops, 1);
    EXPECT_GE(effect.updates, 8);
    // An indefinite one runs until stopped; starting another stops the first.
    gm->StartEffect(&effect, true);
    Frames(40);
    EXPECT_TRUE(gm->IsEffectActive());
    CountingEffect other;
    gm->StartEffect(&other, false);
    // The first stop came from expiry, the second from starting the other effect over it.
    EXPECT_EQ(effect.stops, 2);
    gm->StopEffect();
    EXPECT_EQ(other.stops, 1);
    // An effect named by a script starts its one shared instance.
    gm->StartEffect(EffectId::Wind, true);
    EXPECT_EQ(gm->CurrentEffect(), GameEffectFactory::Instance(EffectId::Wind));
    EXPECT_TRUE(gm->EffectIndefinite());
    gm->StopEffect();
    EXPECT_FALSE(gm->IsEffectActive());
}

// A check compares the balance with the one last seen. The rise to 300 reports a Source of 300,
// the repeated check reports nothing, and the drop to 100 reports a Sink of 200: the amount stays
// positive and flowType carries the direction.
TEST_F(BallStock, DukatChangesAreReportedOnlyWhenTheBalanceMoved) {
    Start();
    AccountManager::SetDukats(300);
    GameManager::GA_DukatsCheck("PayToContinue", "Survival_0");
    GameManager::GA_DukatsCheck("PayToContinue", "Survival_0");
    AccountManager::SetDukats(100);
    GameManager::GA_DukatsCheck("PayToContinue", "Survival_0");
    auto events = GameAnalyticsSdk::Calls().Named("AddResourceEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Args["flowType"], "Source");
    EXPECT_EQ(events[0].Args["amount"], 300);
    EXPECT_EQ(events[1].Args["flowType"], "Sink");
    EXPECT_EQ(events[1].Args["amount"], 200);
    EXPECT_EQ(events[1].Args["currency"], "Dukat");
}

TEST_F(BallStock, ConsoleCommands) {
    // Reset comes before Start, because building the scene registers the commands that are looked
    // up next.
    DebugConsole::Reset();
    Start();
    ASSERT_TRUE(DebugConsole::HasCommand("addBalls"));
    EXPECT_TRUE(DebugConsole::Execute("addBalls 1 4"));
    EXPECT_EQ(gm->BallCounts()[1], 4);
    DebugConsole::Execute("addBalls 3 4"); // no such type: nothing
    gm->SetBalls(0, GameManager::Unlimited);
    DebugConsole::Execute("addBalls 0 -4"); // unlimited stays unlimited
    EXPECT_EQ(gm->BallCounts()[0], GameManager::Unlimited);
    const int dukats = AccountManager::Dukats();
    DebugConsole::Execute("addDukats -30");
    EXPECT_EQ(AccountManager::Dukats(), dukats - 30);
    gm->SetSurvivalStage(2);
    DebugConsole::Execute("advanceSurvival 1");
    EXPECT_EQ(gm->SurvivalStage(), 6);
    gm->SetSpawnDelay(1e9f);
    Score(5001);
    Frames(1);
    ASSERT_TRUE(gm->OnNextStage());
    FramesUntil([this] { return gm->StageActive(); });
    EXPECT_EQ(gm->scoreStageTarget, 12000);
    UserData::SetInt("someKey", 4);
    DebugConsole::Execute("clearData");
    EXPECT_FALSE(UserData::HasKey("someKey"));
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(BallStock, SpawnerHidesAfterItsAnimationAndDiscardsSilently) {
    Start();
    struct Listener : ITargetListener {
        int shown = 0, hit = 0, hidden = 0;
        void NotifyTargetShown(ITarget&) override { ++shown; }
        void NotifyTargetHit(ITarget&) override { ++hit; }
        void NotifyTargetHidden(ITarget&) override { ++hidden; }
    } listener;
    TargetSpawner* s = Spawner(0);
    s->SpawnTarget(&listener, 0, 0, false, false, 0, std::nullopt);
    EXPECT_EQ(listener.shown, 1);
    s->SpawnTarget(&listener, 0, 0, false, false, 0, std::nullopt); // one at a time
    EXPECT_EQ(listener.shown, 1);
    ASSERT_TRUE(s->HideTarget(2)); // 4/3 s from phase 2
    Frames(10);                    // 1.25 s
    EXPECT_TRUE(s->HasTarget());
    Frames(1);
    EXPECT_FALSE(s->HasTarget());
    EXPECT_EQ(listener.hidden, 1);
    Frames(20);
    EXPECT_EQ(listener.hidden, 1);
    EXPECT_FALSE(s->HideTarget(2));
    s->SpawnTarget(&listener, 0, 0, false, false, 0, std::nullopt);
    s->InstantDiscard();
    EXPECT_FALSE(s->HasTarget());
    // The one hidden notice is from the earlier hide; the discard added neither a hit nor a hidden
    // notice.
    EXPECT_EQ(listener.hidden + listener.hit, 1);
}
