// Blocks, hit blocks and barriers at run time, with a fake game playing the spawners' side.
#include "FakeStageContext.h"
#include "StageTestSupport.h"

#include "Logic/EndMarker.h"
#include "Logic/Stage.h"

#include <gtest/gtest.h>

namespace {

// Each test loads a few script lines, runs frames by hand and, between frames, reports hits and
// hides through the fake's spawners. Load starts the main block but updates nothing, so every
// frame is the test's own to count. Main and Child dereference the stage, so Load has to come
// first.
class SequenceRun : public ::testing::Test {
protected:
    // Parses a main sequence from the given child lines (one TAB is added to each).
    void Load(std::initializer_list<const char*> children,
              StageIteration play = StageIteration::FirstRunFirstTime) {
        // Nesting is told by tabs: a child passed as "\t+T1" ends up behind two tabs and so
        // belongs to the block that a line with one tab opened above it.
        std::string text = "Sequence start:\n";
        for (const char* line : children)
            text += "\t" + std::string(line) + "\n";
        // Passing a game is what makes this constructor parse the sections; with a null game
        // RootSequence stays empty and Main would dereference null.
        stage = std::make_unique<Stage>(&game, "run", text);
        Main().Start(play);
    }
    ASeqenceElement& Main() { return *stage->RootSequence; }
    const ASeqenceElement& Child(std::size_t i) { return *Main().Children()[i]; }
    FakeSpawner& Spawner(const char* tag) { return game.Spawner(tag); }

    void SetUp() override {
        for (const char* tag : {"T1", "T2", "T3", "T4"})
            game.AddSpawner(tag);
    }

    // Declared before the stage so that it is destroyed after it, since the stage is built with a
    // pointer to this object.
    FakeStageContext game;
    std::unique_ptr<Stage> stage;
};

// A block notices in the following frame that its current child is done, so N one-frame children
// take N + 1 updates: here five children and six updates.
TEST_F(SequenceRun, ABlockAdvancesOneChildPerFrame) {
    Load({"Input off", "Input on", "Shooting off", "Shooting on", "Switch balls to bomb"});
    RunFrames(Main(), 5); // frames 0..4: the fifth child is running
    EXPECT_FALSE(Main().IsDone());
    // The id is the zero-based index of the current child. It reads 5, one past the last child,
    // once the block is done.
    EXPECT_EQ(Main().ToString(), "Basic sequence (id = 4, done = False, waiting on = Switch balls (1))");
    Main().Update(); // five frames after the frame it started in
    EXPECT_TRUE(Main().IsDone());
    EXPECT_EQ(Main().Outcome(), Outcome::Neutral);
    EXPECT_EQ(Main().ToString(), "Basic sequence (id = 5, done = True, waiting on = NOTHING)");
}

// One update shows T1 and the next shows T2. If starting and updating took separate frames, the
// frame counts throughout these tests would shift.
TEST_F(SequenceRun, AChildIsStartedAndUpdatedInTheSameFrame) {
    Load({"+T1", "+T2"});
    Main().Update();
    EXPECT_TRUE(Spawner("T1").Showing());
    EXPECT_FALSE(Spawner("T2").Showing());
    Main().Update();
    EXPECT_TRUE(Spawner("T2").Showing());
}

// An empty block still costs its parent a frame: one for each of the two blocks and one to step
// past the last, three in all.
TEST_F(SequenceRun, EmptyBlocksAreDoneAfterTheirFirstUpdate) {
    Load({"Hit all:", "Setup:"});
    EXPECT_FALSE(Main().IsDone());
    EXPECT_EQ(FramesUntilDone(Main()), 3);
    EXPECT_EQ(Main().Outcome(), Outcome::Success); // the empty hit block needed nothing
}

// The barrier compares targets that are down with targets shown, and it does so in its own update.
// A hit alone therefore changes nothing until the next frame runs.
TEST_F(SequenceRun, BarrierWaitsForEveryMajorTargetShownBeforeIt) {
    Load({"+T1", "+T2", "---", "Shooting off"});
    RunFrames(Main(), 10);
    EXPECT_EQ(Child(2).ToString(), "Barrier (down:0, needed:2, done = False)");
    Spawner("T1").Hit();
    RunFrames(Main(), 10);
    EXPECT_FALSE(Child(2).IsDone());
    EXPECT_TRUE(game.shootingEnabled); // still waiting
    // Hiding counts as down just like a hit, which brings the barrier from 1 to 2 of 2. It
    // finishes in the next frame, and "Shooting off" runs in the frame after that.
    Spawner("T2").Hide();
    Main().Update();
    EXPECT_TRUE(Child(2).IsDone());
    EXPECT_EQ(Child(2).ToString(), "Barrier (down:2, needed:2, done = True)");
    Main().Update();
    EXPECT_FALSE(game.shootingEnabled); // the block went on past the barrier
}

// Frame 1 shows T1 and frames 2 and 3 wait at the barrier. After the hit, frame 4 completes the
// barrier and frame 5 takes the block past its last child.
TEST_F(SequenceRun, DashBarrierLeavesClockAndShootingAlone) {
    Load({"+T1", "---"});
    RunFrames(Main(), 3);
    Spawner("T1").Hit();
    RunFrames(Main(), 2);
    EXPECT_TRUE(Main().IsDone());
    EXPECT_FALSE(stage->TimerPaused);
    EXPECT_TRUE(game.shootingEnabled);
}

// The two effects belong to completing the barrier, not to reaching it: after five frames of
// waiting both are still absent, and the one update after the hit applies them together.
TEST_F(SequenceRun, EqualsBarrierPausesTheClockAndBlocksShootingWhenItCompletes) {
    Load({"+T1", "===", "Wait 100"});
    RunFrames(Main(), 5);
    EXPECT_FALSE(stage->TimerPaused);
    EXPECT_TRUE(game.shootingEnabled);
    Spawner("T1").Hit();
    Main().Update();
    EXPECT_TRUE(stage->TimerPaused);
    EXPECT_FALSE(game.shootingEnabled);
}

// With T1 down the barrier has its one major target, so two frames finish the block: one for the
// barrier and one to step past it. T2 stays up throughout.
TEST_F(SequenceRun, BarrierIgnoresBonusTargets) {
    Load({"+T1", "+T2 Bonus", "---"});
    RunFrames(Main(), 3);
    Spawner("T1").Hit();
    EXPECT_EQ(FramesUntilDone(Main()), 2);
    EXPECT_TRUE(Spawner("T2").Showing());
}

// Nothing shown means nothing needed, so the barrier must not wait for a first target to appear.
TEST_F(SequenceRun, BarrierWithNothingShownIsDoneInItsFirstFrame) {
    Load({"---", "Input off"});
    Main().Update();
    EXPECT_TRUE(Child(0).IsDone());
}

// Both targets go down in every case, by a hit or by hiding, so the barrier clears and the hits
// alone decide the outcome.
struct HitCase {
    const char* count;
    bool hitFirst;
    bool hitSecond; // otherwise hidden
    Outcome expected;
};

// The parameter interface is added on its own because SequenceRun already derives from Test;
// TestWithParam would bring in a second Test base.
class HitBlockOutcome : public SequenceRun, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitBlockOutcome, ComparesMajorHitsWithTheCount) {
    const HitCase& c = GetParam();
    // Load takes raw character pointers, so the joined text needs a named string that lives until
    // Load has copied it.
    const std::string opening = std::string("Hit ") + c.count + ":";
    Load({opening.c_str(), "\t+T1", "\t+T2", "\t---"});
    // Frames 1 and 2 show the targets and frame 3 reaches the barrier, so both are up and the
    // block is waiting when they are hit or hidden.
    RunFrames(Main(), 5);
    c.hitFirst ? Spawner("T1").Hit() : Spawner("T1").Hide();
    c.hitSecond ? Spawner("T2").Hit() : Spawner("T2").Hide();
    ASSERT_GT(FramesUntilDone(Main()), 0);
    EXPECT_EQ(Child(0).Outcome(), c.expected);
    EXPECT_EQ(Main().Outcome(), c.expected);
}

// A number is taken as written, not capped at what was shown: "3" fails although both targets were
// hit, and "0" succeeds with no hit. "all" means two here, so one hit and one hidden target fail.
INSTANTIATE_TEST_SUITE_P(TwoTargets, HitBlockOutcome,
                         ::testing::Values(HitCase{"all", true, true, Outcome::Success},
                                           HitCase{"all", true, false, Outcome::Fail},
                                           HitCase{"1", false, true, Outcome::Success},
                                           HitCase{"1", false, false, Outcome::Fail},
                                           HitCase{"any", true, false, Outcome::Success},
                                           HitCase{"2", true, true, Outcome::Success},
                                           HitCase{"3", true, true, Outcome::Fail},
                                           HitCase{"0", false, false, Outcome::Success}));

// Without a barrier the hit block is already done in frame 3, before the hits. They are still
// counted as bonus hits, but with no major hit "any" is not met.
TEST_F(SequenceRun, BonusHitsNeverSatisfyAHitBlock) {
    Load({"Hit any:", "\t+T1 Bonus", "\t+T2 Bonus"});
    RunFrames(Main(), 3);
    Spawner("T1").Hit();
    Spawner("T2").Hit();
    ASSERT_GT(FramesUntilDone(Main()), 0);
    EXPECT_EQ(Main().Outcome(), Outcome::Fail);
    EXPECT_EQ(Child(0).BonusTargetsHit(), 2);
}

// Failure outranks success when a block combines its children, whatever their order: the successes
// before and after the nested failure cannot lift the main outcome.
TEST_F(SequenceRun, AFailedChildFailsEveryEnclosingBlock) {
    Load({"Hit 1:", "\t+T1", "\t---", "Setup:", "\tHit all:", "\t\t+T2", "\t\t---", "\tInput on",
          "Hit any:", "\t+T3", "\t---"});
    RunFrames(Main(), 3);
    Spawner("T1").Hit(); // first block succeeds
    // Two frames finish the first block, the next one shows T2, and the remaining three are spent
    // at the nested barrier, so T2 is up when it is hidden.
    RunFrames(Main(), 6);
    Spawner("T2").Hide(); // the nested hit block fails ...
    // Frames one to four complete the nested barrier, finish the nested block, run "Input on" and
    // finish "Setup:". The fifth shows T3, so the hit below finds it up.
    RunFrames(Main(), 6);
    const ASeqenceElement& nested = Child(1);
    EXPECT_EQ(nested.Children()[0]->Outcome(), Outcome::Fail);
    EXPECT_EQ(nested.Outcome(), Outcome::Fail); // ... and so does its plain parent
    Spawner("T3").Hit();                        // a later success changes nothing
    ASSERT_GT(FramesUntilDone(Main()), 0);
    EXPECT_EQ(Child(2).Outcome(), Outcome::Success);
    EXPECT_EQ(Main().Outcome(), Outcome::Fail);
}

// The outer block takes over the failure when it moves on to "+T2". Its own barrier is still
// ahead, so the outcome is already Fail while the block keeps running.
TEST_F(SequenceRun, AHitBlockReportsAFailedChildBeforeItIsDone) {
    Load({"Hit 1:", "\tHit all:", "\t\t+T1", "\t\t---", "\t+T2", "\t---"});
    RunFrames(Main(), 4);
    Spawner("T1").Hide();
    RunFrames(Main(), 3); // barrier, then the inner block, then the outer block notice
    EXPECT_FALSE(Child(0).IsDone());
    EXPECT_EQ(Child(0).Outcome(), Outcome::Fail);
}

// Neutral has no weight in the combination: "Input on" after the successful hit block leaves the
// main outcome at Success.
TEST_F(SequenceRun, SuccessesCombineToSuccessAndCommandsStayNeutral) {
    Load({"Hit 1:", "\t+T1", "\t---", "Input on"});
    RunFrames(Main(), 3);
    Spawner("T1").Hit();
    ASSERT_GT(FramesUntilDone(Main()), 0);
    EXPECT_EQ(Child(1).Outcome(), Outcome::Neutral);
    EXPECT_EQ(Main().Outcome(), Outcome::Success);
}

// Each event is counted on the command that showed the target and on every block above it, at once
// and without a further update. Active is shown minus hit minus hidden: 3 - 2 - 1 = 0.
TEST_F(SequenceRun, CountersPropagateToEveryAncestor) {
    Load({"Setup:", "\tHit all:", "\t\t+T1", "\t\t+T2 Bonus", "\t\t+T3", "\t\tWait 100"});
    RunFrames(Main(), 6);
    const ASeqenceElement& outer = Child(0);
    const ASeqenceElement& inner = *outer.Children()[0];
    const ASeqenceElement& show = *inner.Children()[0];
    Spawner("T1").Hit();
    Spawner("T2").Hit();
    Spawner("T3").Hide();
    // Bound as const so that the three pointers in the list below have one type; a mix of const
    // and non-const pointers could not be deduced.
    const ASeqenceElement& main = Main();
    for (const ASeqenceElement* e : {&inner, &outer, &main}) {
        EXPECT_EQ(e->MajorTargetsShown(), 2);
        EXPECT_EQ(e->BonusTargetsShown(), 1);
        EXPECT_EQ(e->MajorTargetsHit(), 1);
        EXPECT_EQ(e->BonusTargetsHit(), 1);
        EXPECT_EQ(e->MajorTargetsHidden(), 1);
        EXPECT_EQ(e->BonusTargetsHidden(), 0);
        EXPECT_EQ(e->TargetsShown(), 3);
        EXPECT_EQ(e->TargetsHit(), 2);
        EXPECT_EQ(e->TargetsHidden(), 1);
        EXPECT_EQ(e->TotalTargetsActive(), 0);
    }
    EXPECT_EQ(show.MajorTargetsShown(), 1); // the command counts only its own target
    EXPECT_EQ(show.MajorTargetsHit(), 1);
}

// Bonus targets count as active too: three are up, and hitting the bonus target T2 leaves two.
TEST_F(SequenceRun, TotalTargetsActiveCountsWhatIsStillUp) {
    Load({"+T1", "+T2 Bonus", "+T3", "Wait 100"});
    RunFrames(Main(), 4);
    EXPECT_EQ(Main().TotalTargetsActive(), 3);
    Spawner("T2").Hit();
    EXPECT_EQ(Main().TotalTargetsActive(), 2);
}

// The commands do not wait for their targets, so the hit block is done in frame 3 with both still
// up. The later hit must reach it and main all the same.
TEST_F(SequenceRun, AFinishedBlockKeepsCountingItsTargets) {
    Load({"Hit any:", "\t+T1", "\t+T2", "Wait 100"});
    RunFrames(Main(), 4);
    ASSERT_TRUE(Child(0).IsDone());
    Spawner("T1").Hit();
    EXPECT_EQ(Child(0).MajorTargetsHit(), 1);
    EXPECT_EQ(Main().MajorTargetsHit(), 1);
}

// Here the targets come from the game rather than from a show command. One spawn with each flag
// value adds one major and one bonus target to the block, although the command that began the
// spawning has finished.
TEST_F(SequenceRun, AutomaticSpawningCountsAfterTheCommandIsDone) {
    Load({"Hit 2:", "\tStart auto spawning", "\tWait 100"});
    RunFrames(Main(), 3);
    ASSERT_TRUE(Child(0).Children()[0]->IsDone());
    game.SpawnAutomatic(false);
    game.SpawnAutomatic(true);
    EXPECT_EQ(Child(0).MajorTargetsShown(), 1);
    EXPECT_EQ(Child(0).BonusTargetsShown(), 1);
    EXPECT_EQ(Main().TargetsShown(), 2);
}

// Start is what clears the counters; they survive the end of a run, as the hit count read before
// the restart shows.
TEST_F(SequenceRun, RestartingResetsCountersAndRunsTheSameTreeAgain) {
    Load({"Hit all:", "\t+T1", "\t---"});
    RunFrames(Main(), 3);
    Spawner("T1").Hit();
    ASSERT_GT(FramesUntilDone(Main()), 0);
    ASSERT_EQ(Main().MajorTargetsHit(), 1);
    const ASeqenceElement* hitBlock = &Child(0);

    Main().Start(StageIteration::FirstRunRetry);
    EXPECT_EQ(Main().TargetsShown(), 0);
    EXPECT_FALSE(Main().IsDone());
    RunFrames(Main(), 3);
    EXPECT_EQ(&Child(0), hitBlock); // not rebuilt
    EXPECT_EQ(Child(0).MajorTargetsShown(), 1);
    // One request per run: the restarted command asked the spawner again instead of relying on the
    // first showing.
    EXPECT_EQ(Spawner("T1").requests.size(), 2u);
}

struct FilterCase {
    const char* prefix;
    StageIteration play;
    bool runs;
};

class SequenceFilter : public SequenceRun, public ::testing::WithParamInterface<FilterCase> {};

// When the block runs, it is still waiting at its barrier after four frames, so "Input off" has
// not been reached. When it is skipped, the next child gets its turn, and input tells the two
// apart.
TEST_P(SequenceFilter, SkippedChildrenAreDoneNeutralAndNeverStarted) {
    const FilterCase& c = GetParam();
    const std::string line = std::string(c.prefix) + "Hit all:";
    Load({line.c_str(), "\t+T1", "\t---", "Input off"}, c.play);
    RunFrames(Main(), 4);
    EXPECT_EQ(Spawner("T1").Showing(), c.runs);
    EXPECT_EQ(Child(0).ShouldRun(), c.runs);
    if (!c.runs) {
        EXPECT_TRUE(Child(0).IsDone());
        EXPECT_EQ(Child(0).Outcome(), Outcome::Neutral);
        EXPECT_FALSE(game.inputEnabled); // skipped one frame later, the next child ran
    } else {
        EXPECT_FALSE(Child(0).IsDone());
        EXPECT_TRUE(game.inputEnabled);
    }
}

// "[First]" matches just one of the four plays. A retry within the first run already counts as
// "[Later]", so each play matches exactly one of the two prefixes, and no prefix means no
// restriction.
INSTANTIATE_TEST_SUITE_P(EveryPlay, SequenceFilter,
                         ::testing::Values(FilterCase{"[First] ", StageIteration::FirstRunFirstTime, true},
                                           FilterCase{"[First] ", StageIteration::FirstRunRetry, false},
                                           FilterCase{"[First] ", StageIteration::LaterRunFirstTime, false},
                                           FilterCase{"[First] ", StageIteration::LaterRunRetry, false},
                                           FilterCase{"[Later] ", StageIteration::FirstRunFirstTime, false},
                                           FilterCase{"[Later] ", StageIteration::FirstRunRetry, true},
                                           FilterCase{"[Later] ", StageIteration::LaterRunFirstTime, true},
                                           FilterCase{"[Later] ", StageIteration::LaterRunRetry, true},
                                           FilterCase{"", StageIteration::LaterRunRetry, true}));

// Skipping saves no time: three children take 3 + 1 frames, as if the first had run.
TEST_F(SequenceRun, ASkippedChildStillTakesOneFrame) {
    Load({"[First] Input off", "Input off", "Input on"}, StageIteration::LaterRunRetry);
    EXPECT_EQ(FramesUntilDone(Main()), 4);
}

// The play given to the main block passes through "Setup:" down to the command. It matters there:
// the line says $20, yet in this later run the request carries a worth of 0.
TEST_F(SequenceRun, ChildrenRunInTheBlocksPlay) {
    Load({"Setup:", "\t+T1 $20"}, StageIteration::LaterRunFirstTime);
    RunFrames(Main(), 2);
    EXPECT_EQ(Child(0).Children()[0]->RetryMode(), StageIteration::LaterRunFirstTime);
    EXPECT_EQ(Spawner("T1").requests.at(0).dukatWorth, 0);
}

// Start and Update may be called on it without effect, but parent, stage and game are null, so
// code that walks up from an element must not assume they exist.
TEST(EndMarker, IsOneSharedNoOpThatIsAlwaysDone) {
    EndMarker& marker = EndMarker::Instance();
    EXPECT_EQ(&marker, &EndMarker::Instance());
    marker.Start(StageIteration::FirstRunFirstTime);
    marker.Update();
    EXPECT_TRUE(marker.IsDone());
    EXPECT_EQ(marker.Outcome(), Outcome::Neutral);
    EXPECT_EQ(marker.Parent(), nullptr);
    EXPECT_EQ(marker.Stage(), nullptr);
    EXPECT_EQ(marker.GMgr(), nullptr);
}

// The parse mode is given explicitly because a null game would otherwise mean a header-only parse
// with no RootSequence. Start needs no game; the error comes with the first update, when the show
// command runs.
TEST(SequenceWithoutGame, RunningAStageParsedWithoutAGameIsAnError) {
    Stage stage(nullptr, "t", "Sequence start:\n\t+T1\n", StageParseMode::Full);
    stage.RootSequence->Start(StageIteration::FirstRunFirstTime);
    EXPECT_THROW(stage.RootSequence->Update(), std::logic_error);
}

} // namespace
