// What each script command asks of the game when it runs, and how long it keeps the script waiting.
#include "FakeStageContext.h"
#include "StageTestSupport.h"

#include "Logic/Commands/HideTarget.h"
#include "Logic/Stage.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

namespace {

// Runs one command on its own: the main sequence holds just that line, and the test drives the
// command element directly (DeltaTime is 0.25 s per update unless a test changes it).
class CommandRun : public ::testing::Test {
protected:
    // Wraps the line in a stage of its own, with the optional header above it, and takes the only
    // child of the main sequence. On return one update has already passed, so 0.25 s of any wait
    // is used up. All stages share one game, so what an earlier Run showed or changed is still
    // there for the next.
    ASeqenceElement& Run(const std::string& line, StageIteration play = StageIteration::FirstRunFirstTime,
                         const std::string& header = "") {
        // Earlier stages stay alive: their targets may still report to them.
        stages.push_back(std::make_unique<Stage>(&game, "cmd", header + "Sequence start:\n\t" + line + "\n"));
        // The vector holds pointers, so a growing list moves those and not the stages; commands
        // returned by earlier calls stay valid.
        stage = stages.back().get();
        ASeqenceElement& command = *stage->RootSequence->Children()[0];
        command.Start(play);
        command.Update(); // started and first updated in the same frame, as a block does it
        return command;
    }

    // Declared before the stages, which keep a pointer to it, so it is destroyed after them.
    FakeStageContext game;
    std::vector<std::unique_ptr<Stage>> stages;
    Stage* stage = nullptr; // the latest
    // Captures from before the first Run, so messages logged while a script is parsed are caught
    // as well.
    LogCapture log;
};

// One kind of play and what three target options should come to in it.
struct ShowCase {
    StageIteration play;
    int dukats;        // for "$20"
    bool showOff;      // for "ShowOff"
    bool showOffFirst; // for "ShowOffFirstTime"
};

class ShowTargetPlays : public CommandRun, public ::testing::WithParamInterface<ShowCase> {};

// Three spawners, one per option, so each request shows the effect of a single option.
TEST_P(ShowTargetPlays, DukatsOnlyUntilCompletedShowOffFirstTimeNotOnRestarts) {
    const ShowCase& c = GetParam();
    FakeSpawner& a = game.AddSpawner("A");
    FakeSpawner& b = game.AddSpawner("B");
    FakeSpawner& t = game.AddSpawner("T1");
    Run("+T1 $20", c.play);
    Run("+A ShowOff", c.play);
    Run("+B ShowOffFirstTime", c.play);
    EXPECT_EQ(t.requests.at(0).dukatWorth, c.dukats);
    EXPECT_FALSE(t.requests.at(0).showOff);
    EXPECT_EQ(a.requests.at(0).showOff, c.showOff);
    EXPECT_EQ(b.requests.at(0).showOff, c.showOffFirst);
}

// Dukats depend on first or later run, ShowOffFirstTime on first time or retry, and plain ShowOff
// on neither. A first-run retry therefore still pays 20 but doesn't show off the second kind.
INSTANTIATE_TEST_SUITE_P(EveryPlay, ShowTargetPlays,
                         ::testing::Values(ShowCase{StageIteration::FirstRunFirstTime, 20, true, true},
                                           ShowCase{StageIteration::FirstRunRetry, 20, true, false},
                                           ShowCase{StageIteration::LaterRunFirstTime, 0, true, true},
                                           ShowCase{StageIteration::LaterRunRetry, 0, true, false}));

// One line with several options, to show that they don't get in each other's way and all arrive in
// a single request.
TEST_F(CommandRun, ShowTargetHandsOverEverythingTheTargetCarries) {
    FakeSpawner& spawner = game.AddSpawner("T5");
    ASeqenceElement& show = Run("+T5 Bonus TimeBonus 5s Effect SlowMotion");
    ASSERT_EQ(spawner.requests.size(), 1u);
    const FakeSpawner::Request& r = spawner.requests[0];
    EXPECT_EQ(r.timeout, 0); // a script's target never hides by itself
    EXPECT_TRUE(r.bonus);
    EXPECT_EQ(r.timeBonus, 5);
    EXPECT_EQ(r.effect, EffectId::SlowMotion);
    EXPECT_TRUE(show.IsDone()); // without "Wait" it finishes at once
    EXPECT_EQ(show.BonusTargetsShown(), 1);
}

// Time left after each update: 0.25, 0, -0.25. The wait ends only below zero, hence the third
// update.
TEST_F(CommandRun, ShowTargetWaitsHalfASecondByDefault) {
    game.AddSpawner("T1");
    ASeqenceElement& show = Run("+T1 Wait");
    EXPECT_FALSE(show.IsDone()); // 0.25 s
    show.Update();
    EXPECT_FALSE(show.IsDone()); // 0.5 s: not yet below zero
    show.Update();
    EXPECT_TRUE(show.IsDone());
}

TEST_F(CommandRun, ShowTargetWaitsItsGivenTimeWhetherOrNotTheTargetIsHit) {
    game.AddSpawner("T2");
    ASeqenceElement& show = Run("+T2 Wait 2s");
    game.Spawner("T2").Hit();
    // Run has used one update; eight more make 2.25 s, the first moment past 2 s. The hit before
    // it shortens nothing.
    EXPECT_EQ(FramesUntilDone(show), 8);
}

TEST_F(CommandRun, ShowTargetForAMissingSpawnerLogsAndGoesOn) {
    ASeqenceElement& show = Run("+T9");
    EXPECT_TRUE(show.IsDone());
    EXPECT_TRUE(log.Contains("ShowTarget error: spawner 'T9' does not exist!"));
    // A target that never appeared must not count as shown.
    EXPECT_EQ(show.TargetsShown(), 0);
    ASeqenceElement& waiting = Run("+T9 Wait 1");
    EXPECT_FALSE(waiting.IsDone()); // a waiting one still waits its time
    // One update in Run and four here make 1.25 s, just past the second asked for.
    EXPECT_EQ(FramesUntilDone(waiting), 4);
}

// The spawner still shows its first target, so the second command sends no request and leaves its
// own count at 0.
TEST_F(CommandRun, ShowTargetOnABusySpawnerCountsNothingNew) {
    game.AddSpawner("T1");
    Run("+T1");
    ASeqenceElement& second = Run("+T1");
    EXPECT_EQ(game.Spawner("T1").requests.size(), 1u);
    EXPECT_EQ(second.TargetsShown(), 0);
}

TEST_F(CommandRun, HideTargetWithWaitWaitsTwoSecondsWhenSomethingWasShown) {
    game.AddSpawner("T6");
    // Something has to be showing first, or the wait would be dropped.
    Run("+T6");
    ASeqenceElement& hide = Run("-T6 Wait");
    EXPECT_FALSE(game.Spawner("T6").Showing());
    // Exactly one hide call, carrying the command's own offset as its argument.
    EXPECT_EQ(game.Spawner("T6").hideCalls, (std::vector<float>{HideTarget::HideAnimationOffset}));
    EXPECT_EQ(FramesUntilDone(hide), 8); // done in the frame 2 s after the one it started in
}

// The spawner is asked to hide all the same, but with nothing to hide even an explicit wait of 3 s
// is left out.
TEST_F(CommandRun, HideTargetFinishesAtOnceWhenNothingWasShown) {
    game.AddSpawner("T6");
    EXPECT_TRUE(Run("-T6 Wait 3").IsDone());
    EXPECT_EQ(game.Spawner("T6").hideCalls.size(), 1u);
}

TEST_F(CommandRun, HideTargetWithACustomWait) {
    game.AddSpawner("T6");
    Run("+T6");
    // The given half second replaces the default of two: two more updates after the one in Run.
    EXPECT_EQ(FramesUntilDone(Run("-T6 Wait 0.5")), 2);
}

// Without a spawner nothing can have been shown, so the wait is dropped here too, unlike for a
// missing spawner in ShowTarget.
TEST_F(CommandRun, HideTargetForAMissingSpawnerLogsAndGoesOn) {
    EXPECT_TRUE(Run("-T7 Wait").IsDone());
    EXPECT_TRUE(log.Contains("HideTarget error: spawner 'T7' does not exist!"));
}

TEST_F(CommandRun, HideAllTargetsClearsTheRoomWithoutACooldown) {
    game.AddSpawner("T1");
    game.AddSpawner("T2");
    Run("+T1");
    Run("+T2");
    EXPECT_TRUE(Run("Hide all targets").IsDone());
    // One call for the whole room, with a cooldown of 0.
    EXPECT_EQ(game.hideAllCalls, (std::vector<float>{0}));
    EXPECT_FALSE(game.Spawner("T1").Showing() || game.Spawner("T2").Showing());
}

TEST_F(CommandRun, AutoSpawningTakesItsOptionsAndStopRestoresTheLimit) {
    // Start lowers this limit to 4, and Stop has to find the 10 again.
    game.maxActiveTargets = 10;
    ASeqenceElement& start = Run("Start auto spawning Dukats 10% 5-15 Time 5% Max 4");
    EXPECT_TRUE(start.IsDone());
    ASSERT_TRUE(game.spawning);
    // Percentages become fractions: 10% is 0.1 and 5% is 0.05.
    EXPECT_FLOAT_EQ(game.spawning->dukatChance, 0.1f);
    EXPECT_EQ(game.spawning->dukatMin, 5);
    EXPECT_EQ(game.spawning->dukatMax, 15);
    EXPECT_FLOAT_EQ(game.spawning->timeChance, 0.05f);
    EXPECT_EQ(game.maxActiveTargets, 4);
    // The command registers itself as listener, so it must outlive the spawning; the fixture keeps
    // its stage for that.
    EXPECT_EQ(game.endlessListener, &start);
    // Stop runs in a different stage from Start and still ends the spawning and brings back the
    // limit.
    EXPECT_TRUE(Run("Stop auto spawning").IsDone());
    EXPECT_EQ(game.endlessListener, nullptr);
    EXPECT_EQ(game.maxActiveTargets, 10);
}

// Zero means no change to the limit, not a room without targets.
TEST_F(CommandRun, AutoSpawningWithMaxZeroKeepsTheCurrentLimit) {
    game.maxActiveTargets = 7;
    Run("Start auto spawning Max 0");
    EXPECT_EQ(game.maxActiveTargets, 7);
}

TEST_F(CommandRun, WaitCountsScaledTime) {
    // With the one in Run that is six. Unlike a waiting target, this command is done when its time
    // reaches exactly zero.
    EXPECT_EQ(FramesUntilDone(Run("Wait 1.5")), 5); // six updates of 0.25 s
    game.deltaTime = 0.125f;                        // slow motion: twice the frames
    // 1.5 s / 0.125 s = 12 updates, of which Run does the first.
    EXPECT_EQ(FramesUntilDone(Run("Wait 1.5")), 11);
}

// With no stage clock to wait for, holding on would block the script for good.
TEST_F(CommandRun, WaitForTimerWithoutATimeLimitIsDoneAtOnce) {
    EXPECT_TRUE(Run("Wait for timer").IsDone());
}

TEST_F(CommandRun, WaitForTimerWaitsForTheStageClock) {
    ASeqenceElement& wait =
        Run("Wait for timer", StageIteration::FirstRunFirstTime, "Time limit 30 then fail\n");
    EXPECT_FALSE(wait.IsDone());
    // Half a second short of the limit. No update follows, so IsDone has to read the clock itself.
    stage->OffsetTimer(29.5f);
    EXPECT_FALSE(wait.IsDone());
    stage->OffsetTimer(100); // the clock stops at the limit
    EXPECT_EQ(stage->TimeElapsed(), 30);
    EXPECT_TRUE(wait.IsDone());
}

TEST_F(CommandRun, TimerPausesResumesAndResets) {
    Run("Timer pause", StageIteration::FirstRunFirstTime, "Time limit 60 then grade\n");
    EXPECT_TRUE(stage->TimerPaused);
    stage->OffsetTimer(20);
    // Starting the command a second time shows that it sets the pause and doesn't toggle it.
    stage->RootSequence->Children()[0]->Start(StageIteration::FirstRunFirstTime);
    EXPECT_TRUE(stage->TimerPaused);

    // Reset zeroes the clock and leaves the pause alone.
    Stage withReset(&game, "t", "Time limit 60 then grade\nSequence start:\n\tTimer reset\n\tTimer resume\n");
    // Set by hand, since this script has no pause command; otherwise an untouched flag couldn't be
    // told from a cleared one.
    withReset.TimerPaused = true;
    withReset.OffsetTimer(20);
    // Only Start is called: both timer commands act there and need no update.
    withReset.RootSequence->Children()[0]->Start(StageIteration::FirstRunFirstTime);
    EXPECT_EQ(withReset.TimeElapsed(), 0);
    EXPECT_TRUE(withReset.TimerPaused);
    withReset.RootSequence->Children()[1]->Start(StageIteration::FirstRunFirstTime);
    EXPECT_FALSE(withReset.TimerPaused);
}

TEST_F(CommandRun, OffsetTimerKeepsTheClockBetweenZeroAndTheLimit) {
    Stage s(&game, "t", "Time limit 60 then fail\n");
    s.OffsetTimer(3);
    // 3 - 5 would be -2 and is held at 0. The clamp applies at each call: 20 - 5 then gives 15,
    // where a plain sum of all four offsets would be 13.
    s.OffsetTimer(-5); // a 5 s time bonus at 3 s
    EXPECT_EQ(s.TimeElapsed(), 0);
    s.OffsetTimer(20);
    s.OffsetTimer(-5);
    EXPECT_EQ(s.TimeElapsed(), 15);
}

TEST_F(CommandRun, MessageWaitsUntilThePlayerClosesIt) {
    ASeqenceElement& message = Run("Message Kick the balls!");
    EXPECT_EQ(game.messages, (std::vector<std::string>{"Kick the balls!"}));
    // Twenty updates are 5 s, long enough to show that the message has no time limit of its own.
    RunFrames(message, 20);
    EXPECT_FALSE(message.IsDone());
    // Stands for the player closing the message; the command notices it at its next update.
    game.messageVisible = false;
    message.Update();
    EXPECT_TRUE(message.IsDone());
}

// The script stays on the message, since nobody can close a panel that isn't there; the log line
// is the only sign of the reason.
TEST_F(CommandRun, MessageWithoutAPanelHoldsTheScriptAndSaysWhy) {
    game.hasMessagePanel = false;
    ASeqenceElement& message = Run("Message Hello");
    RunFrames(message, 20);
    EXPECT_FALSE(message.IsDone());
    EXPECT_TRUE(log.Contains("Message command: there is no message panel to show 'Hello' on."));
}

TEST_F(CommandRun, AnnounceShowsTextForTwoSecondsOrAStockAnnouncement) {
    EXPECT_TRUE(Run("Announce Well done").IsDone());
    // A leading colour code is cut from the text and turned into fractions: 80 in hex is 128, so
    // green becomes 128/255.
    Run("Announce #FF8000 Orange");
    // The dollar sign picks a stock announcement, which goes another way; that is why only two
    // plain ones are counted.
    Run("Announce $WinStageRegular");
    ASSERT_EQ(game.announcements.size(), 2u);
    EXPECT_EQ(game.announcements[0].text, "Well done");
    EXPECT_EQ(game.announcements[0].color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(game.announcements[0].length, 2);
    EXPECT_EQ(game.announcements[1].color, (std::array<float, 4>{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(game.stockAnnouncements, (std::vector<std::string>{"WinStageRegular"}));
}

TEST_F(CommandRun, TransitionStartsTheMoveOrLogsWhatIsMissing) {
    // Three kinds of object: Gate has a slider with two states, Statue exists without a slider,
    // and Door, used below, isn't in the room at all.
    game.roomObjects["Gate"] = FakeStageContext::Slider{{"Open", "Closed"}};
    game.roomObjects["Statue"] = std::nullopt;
    EXPECT_TRUE(Run("Transition Gate to Open over 1.5").IsDone());
    ASSERT_EQ(game.transitions.size(), 1u);
    EXPECT_EQ(game.transitions[0].state, "Open");
    EXPECT_EQ(game.transitions[0].time, 1.5f);
    EXPECT_TRUE(Run("Transition Gate to Ajar").IsDone());
    EXPECT_TRUE(log.Contains("Object 'Gate' doesn't have a transition state named 'Ajar'."));
    Run("Transition Statue to Open");
    EXPECT_TRUE(log.Contains("Object 'Statue' doesn't have a PositionSlider component attached."));
    Run("Transition Door to Open");
    EXPECT_TRUE(log.Contains("Transition command can't find an object named 'Door'."));
    // None of the three failed commands has started a move.
    EXPECT_EQ(game.transitions.size(), 1u);
}

TEST_F(CommandRun, MoveCameraHomeTakesASecondByDefault) {
    ASeqenceElement& move = Run("Move camera to ROOM_START");
    ASSERT_EQ(game.cameraMoves.size(), 1u);
    // ROOM_START is no object in the room; it reaches the game as a request to go home.
    EXPECT_EQ(game.cameraMoves[0].target, "<home>");
    EXPECT_EQ(game.cameraMoves[0].time, 1);
    // The fourth update, counting the one in Run, brings the time to exactly 1 s, and that is
    // enough.
    EXPECT_EQ(FramesUntilDone(move), 3); // four updates of 0.25 s
}

TEST_F(CommandRun, MoveCameraOverZeroGoesOnAtOnce) {
    game.cameraObjects.insert("Balcony");
    // Zero is taken as given and not replaced by the default of one second; the move is still
    // requested.
    EXPECT_TRUE(Run("Move camera to Balcony over 0").IsDone());
    EXPECT_EQ(game.cameraMoves.at(0).target, "Balcony");
}

TEST_F(CommandRun, MoveCameraToAMissingObjectLogsAndGoesOn) {
    // The wait of 2 s belongs to the move, so without a target it is dropped.
    EXPECT_TRUE(Run("Move camera to Nowhere over 2").IsDone());
    EXPECT_TRUE(game.cameraMoves.empty());
    EXPECT_TRUE(log.Contains("Transition command can't find an object named 'Nowhere'."));
}

TEST_F(CommandRun, InputShootingAndBallSwitching) {
    EXPECT_TRUE(Run("Input off").IsDone());
    EXPECT_FALSE(game.inputEnabled);
    Run("Shooting blocked");
    // Checked in between, so the true after the next command is the work of that command.
    EXPECT_FALSE(game.shootingEnabled);
    Run("Shooting allowed");
    EXPECT_TRUE(game.shootingEnabled);
    EXPECT_TRUE(Run("Switch balls to BOMB").IsDone());
    // The ball's name is turned into its index.
    EXPECT_EQ(game.selectedBalls, 1);
}

// A missing spawner is logged and doesn't hold the script either.
TEST_F(CommandRun, TutorialPointsAtTheSpawnerAndNeverWaits) {
    game.AddSpawner("T1");
    EXPECT_TRUE(Run("Tutorial T1").IsDone());
    EXPECT_EQ(game.tutorials, (std::vector<std::string>{"T1"}));
    EXPECT_TRUE(Run("Tutorial T8").IsDone());
    EXPECT_TRUE(log.Contains("Tutorial error: spawner 'T8' does not exist!"));
}

TEST_F(CommandRun, EffectsRunIndefinitelyUntilStopped) {
    EXPECT_TRUE(Run("Activate effect Wind").IsDone());
    EXPECT_EQ(game.currentEffect, EffectId::Wind);
    // A script's effect has no end time of its own, so it needs the stop command.
    EXPECT_TRUE(game.currentIndefinite);
    EXPECT_TRUE(Run("Stop effect").IsDone());
    EXPECT_FALSE(game.currentEffect);
    EXPECT_EQ(game.effectStops, 1);
    Run("Activate effect Gale"); // reported while parsing; starts nothing
    // The effect was stopped before, so an empty value here shows that the unknown name started
    // none.
    EXPECT_FALSE(game.currentEffect);
    EXPECT_TRUE(log.Contains("There's no effect named 'Gale'"));
}

} // namespace
