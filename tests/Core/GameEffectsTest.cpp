// The twelve game effects: the factory's table and lookups, what each effect changes and that its
// stop gives exactly that back, timed and scripted runs, and the stops at restart, stage end and
// scene unload.
#include "GameEffects/AGameEffect.h"
#include "GameEffects/MoreTargetsEffect.h"
#include "GameEffects/WindEffect.h"
#include "GameTestScene.h"
#include "Platform/Physics.h"

#include <cmath>
#include <functional>

namespace {
// Start sets this once the stage is running, so that changes to gravity are measured from a known
// value.
constexpr Vec3 EarthGravity{0, -9.81f, 0};

// Everything an effect may touch.
struct Touched {
    // A snapshot compared as a whole. The defaulted comparison is exact for the floats too, so an
    // effect that undid its change by dividing back could fail on rounding. A new value that an
    // effect changes needs a field here and an entry in Read.
    Vec3 Gravity{0, 0, 0};
    float TimeScale = 1;
    float Cooldown = 0, PitchMin = 0;
    int Multiplier = 1;
    float DukatChance = 1;
    // The id of the ball type that is unlimited for now: 0, 1 or 2 in the rows below, matching the
    // types set up by Build.
    int Infinity = -1;
    bool WindShown = false;
    bool operator==(const Touched&) const = default;
};

class Effects : public GameSceneTest {
protected:
    // Loads the given script and waits for the stage to run before setting the baseline values.
    // The order matters because a stage sets gravity itself and would overwrite a value set
    // earlier.
    void Start(GameMode mode = GameMode::Survival, const std::string& script = Scripts::Survival) {
        afterManager = [this](Scene& s) {
            wind = s.CreateObject("Wind", &launcher->gameObject()->transform());
            // Hidden at first, so that finding it active shows that the wind effect switched it
            // on.
            wind->SetActive(false);
            launcher->windEffect = wind;
        };
        Build(mode, {script});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        gm->SetSpawnDelay(1e9f);
        gm->stageBonusTimeLimit = 1000;
        Physics::SetGravity(EarthGravity);
        // Known starting values for the sums in the tests: rapid fire's cooldown is 0.8 * 0.15 =
        // 0.12 and slow motion's is 0.8 * 0.5 = 0.4.
        launcher->shootCooldown = 0.8f;
        launcher->pitchMin = 7;
    }
    Touched Read() const {
        // Filled by position, so the order here has to follow the fields of Touched.
        return {Physics::Gravity(),        Time::TimeScale(),         launcher->shootCooldown,
                launcher->pitchMin,        scoring->GlobalMultiplier, gm->DukatChanceMultiplier,
                gm->TemporaryBallInfinity, wind->ActiveSelf()};
    }
    static AGameEffect* Effect(EffectId id) { return GameEffectFactory::Instance(id); }
    // Counts the spawners of the current room that hold a target, so the result lies between 0 and
    // 4 with the default room.
    int Shown() const {
        int n = 0;
        for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
            n += s->HasTarget();
        return n;
    }
    GameObject* wind = nullptr;
};

// For gravities that were scaled or had a push added, where float rounding rules out an exact
// comparison. Values given back by a stop are compared exactly instead.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST(EffectFactory, TheTableOfEffects) {
    struct Row {
        EffectId Id;
        // Name is the key for lookups and the map, while UIName is the text for players; they can
        // differ in more than spacing, as with LowGravity and "Moon gravity".
        const char *Name, *UIName, *Icon;
        EffectKind Kind;
        float Duration;
    };
    const Row rows[] = {
        {EffectId::DoubleScore, "DoubleScore", "Double Score", "double", EffectKind::Good, 10},
        {EffectId::DukatsGalore, "DukatsGalore", "Dukats Galore", "dukat", EffectKind::Good, 15},
        {EffectId::FastForward, "FastForward", "Fast Forward", "ffwd", EffectKind::Bad, 20},
        {EffectId::HideAll, "HideAll", "Hide Targets", "hide", EffectKind::Bad, 3},
        {EffectId::InfiniteBombs, "InfiniteBombs", "Infinite Bombs", "bomb", EffectKind::Good, 7},
        {EffectId::InfiniteElectro, "InfiniteElectro", "Infinite Electro", "electro", EffectKind::Good, 5},
        {EffectId::LowGravity, "LowGravity", "Moon gravity", "moon", EffectKind::Neutral, 20},
        {EffectId::MoreTargets, "MoreTargets", "More Targets", "targets", EffectKind::Good, 1},
        {EffectId::RapidFire, "RapidFire", "Rapid Fire", "rapid", EffectKind::Good, 10},
        {EffectId::ReverseGravity, "ReverseGravity", "Reverse gravity", "reverse", EffectKind::Bad, 20},
        {EffectId::SlowMotion, "SlowMotion", "Slow Motion", "slomo", EffectKind::Good, 10},
        {EffectId::Wind, "Wind", "Wind", "wind", EffectKind::Bad, 20},
    };
    // Stops the test when an effect is added without a row here, which the loop alone would not
    // notice.
    ASSERT_EQ(GameEffectFactory::AllEffects().size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        AGameEffect* e = GameEffectFactory::Instance(r.Id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Id(), r.Id);
        EXPECT_EQ(GameEffectFactory::GetEffect(r.Name), r.Id);
        // The map and Instance hand out the same object, which is why other tests can compare
        // effects by pointer.
        EXPECT_EQ(GameEffectFactory::Map().at(r.Name), e);
        EXPECT_EQ(e->UIName(), r.UIName);
        EXPECT_EQ(e->IconName(), r.Icon);
        EXPECT_EQ(e->Kind(), r.Kind);
        EXPECT_EQ(e->Duration(), r.Duration);
    }
    // Kinds keep the table's order.
    std::vector<EffectId> bad;
    for (AGameEffect* e : GameEffectFactory::BadEffects())
        bad.push_back(e->Id());
    EXPECT_EQ(bad, (std::vector<EffectId>{EffectId::FastForward, EffectId::HideAll, EffectId::ReverseGravity,
                                          EffectId::Wind}));
    // Seven good, four bad and one neutral make up the twelve rows.
    EXPECT_EQ(GameEffectFactory::GoodEffects().size(), 7u);
    EXPECT_EQ(GameEffectFactory::NeutralEffects().size(), 1u);
}

TEST(EffectFactory, LookupsAreExactAndKindsDrawFromTheirOwnList) {
    // Near misses of "SlowMotion": wrong case, the UI name and a trailing space, then an empty
    // name and an unknown one. Each must give no effect instead of a closest match.
    for (const char* name : {"slowmotion", "Slow Motion", "SlowMotion ", "", "NONE"})
        EXPECT_FALSE(GameEffectFactory::GetEffect(name).has_value()) << name;
    // A fixed seed makes the 50 draws of each kind repeatable. The neutral list has one member, so
    // its draw can be checked by id; the others are checked by kind.
    Random::Seed(3);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(GameEffectFactory::GetEffect(EffectKind::Neutral)->Id(), EffectId::LowGravity);
        EXPECT_EQ(GameEffectFactory::GetEffect(EffectKind::Bad)->Kind(), EffectKind::Bad);
        EXPECT_EQ(GameEffectFactory::GetEffect(EffectKind::Good)->Kind(), EffectKind::Good);
    }
}

TEST_F(Effects, EachStopGivesBackExactlyWhatItsStartChanged) {
    Start();
    // Taken once, before the first effect. Every row is compared with this same snapshot, so a
    // change that leaks from one effect also fails the rows after it.
    const Touched before = Read();
    struct Row {
        EffectId Id;
        // Runs straight after the start, before any frame, so it sees what the start itself
        // changed. Rows that look at the manager or the spawners capture the fixture, as Touched
        // doesn't hold those.
        std::function<void(const Touched&)> During;
    };
    const Row rows[] = {
        {EffectId::DoubleScore, [](const Touched& t) { EXPECT_EQ(t.Multiplier, 2); }},
        {EffectId::DukatsGalore,
         [this](const Touched& t) {
             EXPECT_EQ(t.DukatChance, 100);
             EXPECT_EQ(Shown(), 1); // the first of three spawns comes at once
         }},
        {EffectId::FastForward, [](const Touched& t) { EXPECT_EQ(t.TimeScale, 2); }},
        {EffectId::HideAll, [this](const Touched&) { EXPECT_EQ(gm->SpawnDelay(), 3); }},
        {EffectId::InfiniteBombs,
         [this](const Touched& t) {
             EXPECT_EQ(t.Infinity, 1);
             EXPECT_EQ(gm->SelectedBallID(), 1);
             EXPECT_EQ(gm->SelectedBallsCount(), GameManager::Unlimited);
         }},
        {EffectId::InfiniteElectro,
         [this](const Touched& t) {
             EXPECT_EQ(t.Infinity, 2);
             EXPECT_EQ(gm->SelectedBallID(), 2);
         }},
        {EffectId::LowGravity,
         [](const Touched& t) {
             // The moon's factor is 0.165: 9.81 * 0.165 = 1.61865, still downwards.
             ExpectNear(t.Gravity, {0, -1.61865f, 0});
             EXPECT_EQ(t.PitchMin, 2);
         }},
        {EffectId::MoreTargets, [this](const Touched&) { EXPECT_EQ(Shown(), 1); }},
        {EffectId::RapidFire,
         [this](const Touched& t) {
             EXPECT_EQ(t.Infinity, 0);
             EXPECT_EQ(gm->GetBallCount(0), GameManager::Unlimited);
             EXPECT_FLOAT_EQ(t.Cooldown, 0.8f * 0.15f);
         }},
        {EffectId::ReverseGravity,
         [](const Touched& t) {
             // Gravity times -0.3: -9.81 * -0.3 = 2.943, so things fall upwards, but more gently
             // than they normally fall down.
             ExpectNear(t.Gravity, {0, 2.943f, 0});
             EXPECT_EQ(t.PitchMin, 0.5f);
         }},
        {EffectId::SlowMotion,
         [](const Touched& t) {
             EXPECT_EQ(t.TimeScale, 0.5f);
             EXPECT_FLOAT_EQ(t.Cooldown, 0.4f);
         }},
        {EffectId::Wind,
         [](const Touched& t) {
             // Survival: 5 to 10 along the shooting spot's right axis, either way.
             const Vec3 push = t.Gravity - EarthGravity;
             EXPECT_NEAR(push.y, 0, 1e-4f);
             EXPECT_NEAR(push.z, 0, 1e-4f);
             EXPECT_GE(std::fabs(push.x), 5);
             EXPECT_LE(std::fabs(push.x), 10);
             EXPECT_TRUE(t.WindShown);
         }},
    };
    // Keeps the table complete when an effect is added.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(GameEffectFactory::EffectCount));
    for (const Row& r : rows) {
        SCOPED_TRACE(GameEffectFactory::Name(r.Id));
        for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
            s->InstantDiscard();
        // Spawned for every row but removed again for all except hide-all. The rows that expect
        // Shown() to be 1 count targets, so they have to begin with empty spawners.
        gm->SpawnNow(); // a target for the hide-all effect to take away
        for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
            if (r.Id != EffectId::HideAll) s->InstantDiscard();
        // The spawn delay isn't part of Touched, and hide-all changes it, so each row sets it
        // again instead of relying on the row before.
        gm->SetSpawnDelay(1e9f);
        // True makes the run indefinite, so StopEffect below is what ends it, not its timer.
        gm->StartEffect(r.Id, true);
        r.During(Read());
        // Gives the effect a few frames to act, so the stop is tested on one that has been
        // running.
        Frames(3);
        gm->StopEffect();
        EXPECT_EQ(Read(), before);
        EXPECT_FALSE(gm->IsEffectActive());
    }
}

TEST_F(Effects, TimedEffectsRunOutOnGameTime) {
    Start();
    // Real seconds until a timed effect stops: its duration over the speed it sets.
    struct Row {
        EffectId Id;
        // DoubleScore 10 / 1 = 10, SlowMotion 10 / 0.5 = 20, FastForward 20 / 2 = 10. In frames of
        // an eighth of a second that is 80, 160 and 80.
        float RealSeconds;
    };
    for (const Row r :
         {Row{EffectId::DoubleScore, 10}, Row{EffectId::SlowMotion, 20}, Row{EffectId::FastForward, 10}}) {
        SCOPED_TRACE(GameEffectFactory::Name(r.Id));
        gm->StartEffect(Effect(r.Id), false);
        const int frames = FramesUntil([this] { return !gm->IsEffectActive(); });
        // One frame of tolerance, as the stop can only be seen at a frame's end. If the effect
        // never stopped, the count would be -1 and fail here.
        EXPECT_NEAR(frames * Frame, r.RealSeconds, Frame);
        EXPECT_EQ(Time::TimeScale(), 1);
        EXPECT_EQ(scoring->GlobalMultiplier, 1);
    }
}

TEST_F(Effects, SlowMotionStopsAtNormalSpeedWhateverTheSpeedBefore) {
    Start();
    Time::SetTimeScale(0.7f);
    gm->StartEffect(EffectId::SlowMotion, true);
    gm->StopEffect();
    // The speed goes to 1, not back to the 0.7 set before. Time scale is thus the exception to
    // giving back the earlier value, while the cooldown does return to its own.
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(launcher->shootCooldown, 0.8f);
}

TEST_F(Effects, AnEffectStoppedUnderAPauseLeavesTheGamePausedAndUnpausesToNormalSpeed) {
    Start();
    gm->StartEffect(EffectId::SlowMotion, true);
    gm->PauseTheGame(true, 0);
    gm->StopEffect();
    // The stop must not set the speed to 1 here, which would set a paused game moving again.
    EXPECT_EQ(Time::TimeScale(), 0);
    gm->PauseTheGame(false, 0);
    // Nor may the pause bring back the 0.5 that was in force when it began, since that effect has
    // ended.
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(Effects, WindAfterReverseGravityBlowsOverTheNormalGravity) {
    Start();
    gm->StartEffect(EffectId::ReverseGravity, true);
    // Starting the wind ends reverse gravity first. If the push were added to the reversed
    // gravity, y would be 2.943 instead of -9.81, and the stop would then return to the wrong
    // gravity.
    gm->StartEffect(EffectId::Wind, true);
    // The factory's shared instance is the one that is running, so its push is that of the current
    // run.
    const auto* windEffect = static_cast<const WindEffect*>(Effect(EffectId::Wind));
    ExpectNear(Physics::Gravity(), EarthGravity + windEffect->Push());
    EXPECT_EQ(launcher->pitchMin, 7);
    gm->StopEffect();
    EXPECT_EQ(Physics::Gravity(), EarthGravity);
}

TEST_F(Effects, CampaignWindBlowsWithTheStagesStrengthToTheRight) {
    Start(GameMode::ScriptedLevels, "Wind strength 3.5\n0 stars: any\nSequence start:\n\tWait 1000\n");
    Physics::SetGravity(EarthGravity);
    // Survival wind varies in strength and side, so a single start could match by luck. Five in a
    // row show that the stage's 3.5 and the right-hand direction are fixed.
    for (int i = 0; i < 5; ++i) {
        gm->StartEffect(EffectId::Wind, true);
        const Vec3 right = gm->CurrentRoom()->ShootingSpot->transform().Right();
        ExpectNear(Physics::Gravity(), EarthGravity + right * 3.5f);
        gm->StopEffect();
    }
}

TEST_F(Effects, BurstsOfTargetsStopWithTheirEffect) {
    Start();
    gm->StartEffect(EffectId::MoreTargets, true);
    // Stopped before any frame has passed, so just the target spawned by the start itself exists.
    // The count must stay at 1 through the next 20 frames.
    gm->StopEffect();
    Frames(20);
    EXPECT_EQ(gm->StageTargetsSpawned(), 1);
    // Running, it fills the free spawners two frames apart.
    gm->StartEffect(EffectId::MoreTargets, true);
    Frames(20);
    // One target was counted before and one comes with the start, which makes 2; more than that
    // means the burst went on during the frames.
    EXPECT_GT(gm->StageTargetsSpawned(), 2);
    EXPECT_LE(Shown(), 4);
    gm->StopEffect();
    // Dukats galore: its targets all carry Dukats.
    for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
        s->InstantDiscard();
    // The spawners are emptied first because targets left by the previous burst needn't carry
    // Dukats and would fail the check below.
    gm->StartEffect(EffectId::DukatsGalore, true);
    Frames(6);
    int shown = 0;
    for (TargetSpawner* s : gm->CurrentRoom()->AllSpawners())
        if (s->HasTarget()) {
            ++shown;
            EXPECT_GT(s->CurrentTarget()->DukatWorth, 0);
        }
    // Without a lower bound the Dukat check could pass by never looking at a target.
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 3);
}

TEST_F(Effects, AScriptedEffectRunsPastItsDurationUntilStoppedOrTheStageEnds) {
    Start(GameMode::ScriptedLevels,
          "0 stars: any\nSequence start:\n\tActivate effect LowGravity\n\tWait 30\n"
          "\tStop effect\n\tActivate effect SlowMotion\n\tHit all:\n\t\t+A.0\n\t\t---\n");
    // The stage set the gravity before the test did: start over from the earth's.
    gm->StartEffect(EffectId::LowGravity, true);
    // 25 seconds are past the effect's 20 but short of the script's wait of 30. The 6 more below
    // make 31, so by then the script has stopped it and started slow motion.
    Frames(static_cast<int>(25 / Frame)); // past its 20 seconds
    EXPECT_EQ(gm->CurrentEffect(), Effect(EffectId::LowGravity));
    EXPECT_EQ(gm->EffectTimer(), 0);
    ExpectNear(Physics::Gravity(), EarthGravity * 0.165f);
    Frames(static_cast<int>(6 / Frame));
    EXPECT_EQ(Physics::Gravity(), EarthGravity);
    ASSERT_EQ(gm->CurrentEffect(), Effect(EffectId::SlowMotion));
    // At half speed 30 real seconds are 15 of game time, still more than slow motion's 10.
    Frames(static_cast<int>(30 / Frame)); // still slow, long past its 10 seconds
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    ASSERT_TRUE(Spawner(0)->HasTarget());
    // Hitting A.0, the sole target the script asks for, completes the stage while the effect is
    // running.
    Spawner(0)->TargetWasHit();
    ASSERT_GT(FramesUntil([this] { return !gm->StageActive(); }), 0);
    // (The time scale is the celebration's now.)
    EXPECT_FALSE(gm->IsEffectActive());
    EXPECT_EQ(launcher->shootCooldown, 0.8f);
}

TEST_F(Effects, RestartAndSceneUnloadGiveBackWhatARunningEffectChanged) {
    for (bool unload : {false, true})
        for (EffectId id : {EffectId::ReverseGravity, EffectId::SlowMotion, EffectId::Wind}) {
            SCOPED_TRACE(std::string(GameEffectFactory::Name(id)) + (unload ? " unload" : " restart"));
            // Rebuilds the whole fixture for each of the six combinations. The framework has
            // already called SetUp before the body, so the loop tears down first and leaves the
            // last scene for the framework's own TearDown.
            TearDown();
            SetUp();
            Start();
            gm->StartEffect(id, true);
            Frames(2);
            if (unload) {
                // Destroys the manager, launcher and wind object, so their pointers can't be used
                // afterwards. That leaves gravity and time scale, which outlive the scene, as the
                // values to check in both branches.
                engine->ActiveScene().DestroyAll();
            } else {
                ASSERT_TRUE(gm->RestartStage());
                EXPECT_FALSE(gm->IsEffectActive());
                EXPECT_FALSE(wind->ActiveSelf());
                EXPECT_EQ(launcher->shootCooldown, 0.8f);
            }
            EXPECT_EQ(Physics::Gravity(), EarthGravity);
            EXPECT_EQ(Time::TimeScale(), 1);
        }
}
