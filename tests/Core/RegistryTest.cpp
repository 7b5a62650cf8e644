// Start-up and the component registry: lazy singleton, deferred set-up until both vital components
// exist, and subscriptions only for the handlers a class supplies.
#include "GameTestScene.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"

namespace {
std::vector<std::string> setupLog;
std::vector<std::string> eventLog;

class SetupProbe : public GameComponent {
    KR_GAME_COMPONENT(SetupProbe)
public:
    bool SingleInstance() const override { return false; }

protected:
    void InternalSetup() override { setupLog.push_back(Name()); }
    void OnStageEnd() override { eventLog.push_back(Name() + " end"); }
};

// Supplies nothing: never subscribed, no set-up function.
class SilentProbe : public GameComponent {
    KR_GAME_COMPONENT(SilentProbe)
public:
    bool SingleInstance() const override { return true; }
};

// A handler supplied by a class in between counts for the class below it.
class MiddleProbe : public GameComponent {
protected:
    void OnStageStart() override { eventLog.push_back(Name() + " start"); }
};
class LeafProbe : public MiddleProbe {
    KR_GAME_COMPONENT(LeafProbe)
public:
    bool SingleInstance() const override { return true; }
};

class Registry : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        setupLog.clear();
        eventLog.clear();
    }
};
} // namespace

TEST_F(Registry, SetupWaitsForBothVitalComponentsThenRunsInRegistrationOrder) {
    beforeManager = [](Scene& s) { s.CreateObject("early")->AddComponent<SetupProbe>(); };
    afterManager = [](Scene& s) { s.CreateObject("middle")->AddComponent<SetupProbe>(); };
    LogCapture log;
    Build(GameMode::Survival, {Scripts::Survival});
    // "early" asked for the manager before the manager's own creation hook: start-up ran once.
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const LogLine& l) { return l.Text == "Survival loaded!"; }),
              1);
    // Both ran only once the aim panel (created last) registered, in the order they registered.
    EXPECT_EQ(setupLog, (std::vector<std::string>{"early", "middle"}));

    engine->ActiveScene().CreateObject("late")->AddComponent<SetupProbe>();
    EXPECT_EQ(setupLog, (std::vector<std::string>{"early", "middle", "late"}));
}

TEST_F(Registry, OnlySuppliedHandlersAreSubscribed) {
    EXPECT_EQ(SetupProbe().Supplied().InternalSetup, true);
    const auto silent = SilentProbe().Supplied();
    EXPECT_FALSE(silent.InternalSetup || silent.OnStageStart || silent.OnStageEnd || silent.OnGameOver);
    const auto leaf = LeafProbe().Supplied();
    EXPECT_TRUE(leaf.OnStageStart);
    EXPECT_FALSE(leaf.OnStageEnd);

    const size_t before = 0;
    afterManager = [](Scene& s) {
        s.CreateObject("probe")->AddComponent<SetupProbe>();
        s.CreateObject("silent")->AddComponent<SilentProbe>();
        s.CreateObject("leaf")->AddComponent<LeafProbe>();
    };
    Build(GameMode::Survival, {Scripts::Survival});
    // The scoring system supplies its stage start; the probes add one start and one end.
    EXPECT_EQ(gm->stageStartedEvent.Count(), before + 2);
    EXPECT_EQ(gm->stageEndedEvent.Count(), before + 1);
    EXPECT_EQ(gm->gameOverEvent.Count(), before);
    gm->stageStartedEvent.Raise();
    gm->stageEndedEvent.Raise();
    EXPECT_EQ(eventLog, (std::vector<std::string>{"leaf start", "probe end"}));

    // Single instances are found by their exact class; asking for one that never registered fails.
    EXPECT_EQ(gm->GetGameComponent<ScoringSystem>(), scoring);
    EXPECT_NE(gm->GetGameComponent<LeafProbe>(), nullptr);
    EXPECT_THROW(gm->GetGameComponent<MiddleProbe>(), std::out_of_range);

    // A destroyed component leaves the registry and its events.
    Component* leafComponent = gm->GetGameComponent<LeafProbe>();
    engine->ActiveScene().Destroy(leafComponent->gameObject());
    Frames(1);
    EXPECT_EQ(gm->stageStartedEvent.Count(), before + 1);
}

TEST_F(Registry, StartUpLoadsTheBallStockAndTheRooms) {
    AccountManager::SetBallCount(0, 99);
    AccountManager::SetBallCount(1, 4);
    AccountManager::SetBallCount(2, 2);
    Build(GameMode::Survival, {Scripts::Survival, Scripts::Survival});
    EXPECT_EQ(gm->BallCounts(), (std::vector<int>{15, 4, 2})); // regular balls never come from the account
    EXPECT_EQ(gm->Rooms().size(), 2u);
    EXPECT_EQ(gm->LoadedStages().size(), 2u);
    EXPECT_EQ(gm->CurrentRoom()->AllSpawners().size(), 4u);
    EXPECT_EQ(gm->CurrentRoom()->GetSpawner("A.3"), gm->CurrentRoom()->AllSpawners()[3]);
    EXPECT_EQ(stand->transform().Position(), gm->CurrentRoom()->ShootingSpot->transform().Position());
    EXPECT_NE(gm->Telemetry(), nullptr);
}

TEST_F(Registry, SurvivalWithoutRoomsLoadsNothingAndStartsNothing) {
    Build(GameMode::Survival, {});
    Frames(20);
    EXPECT_TRUE(gm->InitDone());
    EXPECT_TRUE(gm->LoadedStages().empty());
    EXPECT_FALSE(gm->StageActive());
}

// A script that does not parse leaves no dead scene: start-up goes through, the stage is refused
// when play reaches it, and the player is told the file and line.
TEST_F(Registry, BrokenStageScriptIsRefusedWithItsFileAndLine) {
    LogCapture log;
    Build(GameMode::Survival, {"Sequence start:\n\tJump around\n"});
    Frames(20);
    EXPECT_TRUE(log.ContainsPart("File: room0\nLine 2"));
    EXPECT_TRUE(gm->InitDone());
    ASSERT_NE(gm->ScriptErrorOf(0), nullptr);
    EXPECT_EQ(gm->ScriptErrorOf(0)->Line, 2);
    EXPECT_EQ(gm->ScriptErrorOf(0)->Message, "Uknown command 'Jump around'.");
    EXPECT_FALSE(gm->StageActive());
    ASSERT_FALSE(gm->Headless().Messages.empty()) << "the player is told why";
    EXPECT_NE(gm->Headless().Messages.back().find(", line 2:"), std::string::npos);
}
