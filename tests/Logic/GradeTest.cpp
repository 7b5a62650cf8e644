// Star requirements: how they are written and when a play meets them.
#include "FakeStageContext.h"
#include "StageTestSupport.h"

#include "Logic/Grade.h"
#include "Logic/Stage.h"

#include <gtest/gtest.h>

namespace {

// Expected state of a parsed Grade. The defaults describe "any", where no flag is set, so a case
// names only what differs from that.
struct GradeFields {
    bool impossible = false;
    bool ballsGraded = false;
    int balls = 0;
    bool ballsRelative = false;
    bool targetsGraded = false;
    int targets = 0;
    bool targetsRelative = false;
    bool pointGraded = false;
    int points = 0;
};

// The requirement text is attached to each check because the callers loop over many cases and a
// failure would otherwise not tell which one it was.
void ExpectFields(const Grade& g, const GradeFields& f, const std::string& text) {
    EXPECT_EQ(g.Impossible, f.impossible) << text;
    EXPECT_EQ(g.BallsGraded, f.ballsGraded) << text;
    EXPECT_EQ(g.Balls, f.balls) << text;
    EXPECT_EQ(g.BallsRelative, f.ballsRelative) << text;
    EXPECT_EQ(g.TargetsGraded, f.targetsGraded) << text;
    EXPECT_EQ(g.Targets, f.targets) << text;
    EXPECT_EQ(g.TargetsRelative, f.targetsRelative) << text;
    EXPECT_EQ(g.PointGraded, f.pointGraded) << text;
    EXPECT_EQ(g.Points, f.points) << text;
}

TEST(GradeParse, ReadsEveryForm) {
    // A sign makes a term relative and stays in the number: "B-1" gives balls = -1 with
    // ballsRelative, while "T+0" is relative although its number is 0. When a letter is repeated,
    // the last term wins.
    const std::pair<const char*, GradeFields> cases[] = {
        {"any", {}},
        {" ANY ", {}},
        {"impossible", {.impossible = true}},
        {"Impossible", {.impossible = true}},
        {"B5", {.ballsGraded = true, .balls = 5}},
        {"B+2", {.ballsGraded = true, .balls = 2, .ballsRelative = true}},
        {"B-1", {.ballsGraded = true, .balls = -1, .ballsRelative = true}},
        {"T3", {.targetsGraded = true, .targets = 3}},
        {"T-1", {.targetsGraded = true, .targets = -1, .targetsRelative = true}},
        {"T+0", {.targetsGraded = true, .targets = 0, .targetsRelative = true}},
        {"P2000", {.pointGraded = true, .points = 2000}},
        {"T3 T5", {.targetsGraded = true, .targets = 5}},
        {"T+1 T4", {.targetsGraded = true, .targets = 4}}, // the later term decides relativity too
        {"P1500 B10", {.ballsGraded = true, .balls = 10, .pointGraded = true, .points = 1500}},
        {"T+0 B+0 P2000",
         {.ballsGraded = true,
          .ballsRelative = true,
          .targetsGraded = true,
          .targetsRelative = true,
          .pointGraded = true,
          .points = 2000}},
    };
    for (const auto& [text, fields] : cases) {
        Grade g;
        g.Parse(text);
        ExpectFields(g, fields, text);
    }
}

TEST(GradeParse, ANewGradeIsImpossibleAndParseStartsFromClear) {
    Grade g;
    // A new Grade differs from the "any" defaults: it is impossible until something is parsed or
    // cleared.
    ExpectFields(g, {.impossible = true}, "new");
    g.Parse("B5 T3");
    g.Parse("P10"); // nothing of the earlier requirement survives
    ExpectFields(g, {.pointGraded = true, .points = 10}, "reparsed");
}

TEST(GradeParse, RejectsMalformedRequirementsWithTheTrimmedText) {
    // Outer spaces are trimmed from the quoted text but inner ones stay: "  B5 X2 " is reported as
    // 'B5 X2', while "B5  T3" keeps its two spaces and is refused for them. Letters of terms must
    // be upper case, unlike the words "any" and "impossible".
    const std::pair<const char*, const char*> cases[] = {
        {"B5  T3", "Grade 'B5  T3' is not in proper format!"},  {"b5", "Grade 'b5' is not in proper format!"},
        {"  B5 X2 ", "Grade 'B5 X2' is not in proper format!"}, {"", "Grade '' is not in proper format!"},
        {"none", "Grade 'none' is not in proper format!"},
    };
    for (const auto& [text, message] : cases) {
        Grade g;
        try {
            g.Parse(text);
            // Reached only if Parse accepted the text. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(GradeParse, BadNumbersAreNumberErrors) {
    // In the last text, -2147483648 remains after the first minus, and its negation is one more
    // than a 32-bit int can hold.
    for (const char* text : {"B", "T+", "Tx", "P1.5", "B--2147483648"}) {
        Grade g;
        EXPECT_THROW(g.Parse(text), std::runtime_error) << text;
    }
}

// A main sequence that shows four targets (the last one a bonus target) and nothing else, played
// until all four are up; then hits, shots and score are set per case.
class GradeSatisfied : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tag : {"T1", "T2", "T3", "T4"})
            game.AddSpawner(tag);
        stage = std::make_unique<Stage>(
            &game, "grades", Script({"Sequence start:", "\t+T1", "\t+T2", "\t+T3", "\t+T4 Bonus"}));
        stage->RootSequence->Start(StageIteration::FirstRunFirstTime);
        RunFrames(*stage->RootSequence, 4);
        // A fatal failure in SetUp keeps the test body from running, so relative cases are not
        // judged against a wrong count.
        ASSERT_EQ(stage->RootSequence->TargetsShown(), 4);
    }

    // At most four hits, one for each entry in order. Hits stay in the stage between calls within
    // one test, whereas shots and score are overwritten each time.
    bool Met(const char* requirement, int hits, int shots, int score) {
        // Hit the bonus target first, so "hits" always includes a bonus hit when it is at least 1.
        const char* order[] = {"T4", "T1", "T2", "T3"};
        for (int i = 0; i < hits; ++i)
            game.Spawner(order[i]).Hit();
        stage->BallShots = shots;
        game.stageScore = score;
        Grade g;
        g.Parse(requirement);
        return g.IsSatisfiedFor(*stage);
    }

    // Declared before stage so that it is destroyed after it, since the stage was given its
    // address.
    FakeStageContext game;
    std::unique_ptr<Stage> stage;
};

TEST_F(GradeSatisfied, AnyIsAlwaysMetImpossibleNever) {
    EXPECT_TRUE(Met("ANY", 0, 1000, -5));
    EXPECT_FALSE(Met("impossible", 4, 0, 100000));
}

TEST_F(GradeSatisfied, BallLimitIsAtMost) {
    EXPECT_TRUE(Met("B5", 0, 5, 0));
    EXPECT_FALSE(Met("B5", 0, 6, 0));
}

TEST_F(GradeSatisfied, TargetsCountMajorAndBonusHits) {
    // The three hits are T4, T1 and T2, so this holds only if the bonus hit counts beside the two
    // ordinary ones.
    EXPECT_TRUE(Met("T3", 3, 0, 0));
}

// Needs its own fixture: after the three hits of the test above, a second Met with 2 would still
// see three.
TEST_F(GradeSatisfied, TwoHitsAreNotThree) {
    EXPECT_FALSE(Met("T3", 2, 0, 0));
}

struct RelativeCase {
    const char* requirement;
    int hits;
    int shots;
    bool met;
};

class GradeRelative : public GradeSatisfied, public ::testing::WithParamInterface<RelativeCase> {};

TEST_P(GradeRelative, CountsAgainstTheTargetsShown) {
    const RelativeCase& c = GetParam();
    EXPECT_EQ(Met(c.requirement, c.hits, c.shots, 0), c.met);
}

// With four targets shown, "T-1" needs 4 - 1 = 3 hits, "B+2" allows 4 + 2 = 6 shots and "B-1"
// allows 3. In the last case 4 + 2147483647 does not fit a 32-bit int, and the limit must not wrap
// round to a negative number.
INSTANTIATE_TEST_SUITE_P(FourShown, GradeRelative,
                         ::testing::Values(RelativeCase{"T-1", 3, 0, true}, RelativeCase{"T-1", 2, 0, false},
                                           RelativeCase{"T+0", 4, 0, true}, RelativeCase{"T+0", 3, 0, false},
                                           RelativeCase{"B+2", 0, 6, true}, RelativeCase{"B+2", 0, 7, false},
                                           RelativeCase{"B-1", 0, 3, true}, RelativeCase{"B-1", 0, 4, false},
                                           RelativeCase{"B+2147483647", 0, 2147483647, true}));

TEST_F(GradeSatisfied, PointsAndBallsMustBothHold) {
    // Both values sit exactly on their limits: points are a minimum, shots a maximum.
    EXPECT_TRUE(Met("P1500 B10", 0, 10, 1500));
}

TEST_F(GradeSatisfied, TooFewPointsFail) {
    EXPECT_FALSE(Met("P1500 B10", 0, 10, 1499));
}

TEST_F(GradeSatisfied, TooManyShotsFailDespitePoints) {
    EXPECT_FALSE(Met("P1500 B10", 0, 11, 5000));
}

TEST(GradeClear, AClearedGradeAcceptsEverything) {
    const Stage stage(nullptr, "empty", "");
    Grade g;
    g.Clear();
    EXPECT_TRUE(g.IsSatisfiedFor(stage));
    // Asks for one target as an absolute count, which turns the cleared grade into one this stage
    // cannot meet.
    g.GradeTargets(1, false);
    EXPECT_FALSE(g.IsSatisfiedFor(stage)); // no main sequence: nothing was hit
}

} // namespace
