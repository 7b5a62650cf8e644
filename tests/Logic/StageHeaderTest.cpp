// The stage script header: defaults, every field, the value forms, and what a header-only parse sees.
#include "FakeStageContext.h"
#include "StageTestSupport.h"

#include "Core/Util.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Parses the sections as well, without a game. That is enough to inspect the parsed tree, though
// not to run it.
Stage Full(const std::string& text) {
    return Stage(nullptr, "test", text, StageParseMode::Full);
}
// Reads what stands before the first section and leaves all the sequences null.
Stage HeaderOnly(const std::string& text) {
    return Stage(nullptr, "test", text, StageParseMode::HeaderOnly);
}

// An empty script is valid. Regular balls default to the same largest int that "INF" gives, the
// other two kinds to none, and each grade stays impossible until a line sets it.
TEST(StageHeader, DefaultsWhenTheHeaderSetsNothing) {
    const Stage s = Full("");
    EXPECT_FALSE(s.Title.has_value());
    EXPECT_FALSE(s.Message.has_value());
    EXPECT_FALSE(s.BonusLevel);
    EXPECT_EQ(s.Balls, (std::array<int, 3>{2147483647, 0, 0}));
    EXPECT_EQ(s.WindStrength, 5);
    for (const Grade& g : s.Grades)
        EXPECT_TRUE(g.Impossible);
    EXPECT_EQ(s.TimeLimit, 0);
    EXPECT_EQ(s.TimerMode, StageTimerMode::Disabled);
    EXPECT_FALSE(s.ScoringEnabled);
    EXPECT_TRUE(s.AnnouncementsEnabled);
    EXPECT_EQ(s.ComboMode, ComboMode::On);
    EXPECT_TRUE(s.HitBallReward);
    EXPECT_EQ(s.BallTTL, 3);
    EXPECT_FALSE(s.RootSequence || s.SetupSequence || s.FirstTimeSequence || s.WinSequence || s.FailSequence);
    EXPECT_TRUE(s.CustomSequences.empty());
}

// Each value here differs from its default, so a field the parser failed to read would show up in
// the checks below.
TEST(StageHeader, ReadsEveryField) {
    const Stage s = Full(Script({
        "Title The double wall",
        "Message Kept with the stage",
        "Bonus level",
        "Regular balls 8",
        "Bomb balls 1",
        "Electro balls 2",
        "Time limit 60s then grade",
        "3 stars: T+0 B+0 P2000",
        "2 stars: T-1 B+2",
        "1 star: T3",
        "0 stars: any",
        "Announcements off",
        "Combo FailSafe",
        "Hit ball reward no",
        "Wind strength 7.5",
        "Ball TTL 4.5s",
        "Scoring on",
    }));
    EXPECT_EQ(s.Title, "The double wall");
    EXPECT_EQ(s.Message, "Kept with the stage");
    EXPECT_TRUE(s.BonusLevel);
    // The array order is regular, bomb, electro, whatever the order of the lines.
    EXPECT_EQ(s.Balls, (std::array<int, 3>{8, 1, 2}));
    EXPECT_EQ(s.TimeLimit, 60);
    EXPECT_EQ(s.TimerMode, StageTimerMode::GradeAtTheEnd);
    // Grades are indexed by their number of stars, so "3 stars" lands in Grades[3] and "0 stars"
    // in Grades[0].
    EXPECT_TRUE(s.Grades[3].PointGraded && s.Grades[3].Points == 2000);
    // A sign makes the number relative: "B+2" sets BallsRelative along with the 2.
    EXPECT_TRUE(s.Grades[2].BallsRelative && s.Grades[2].Balls == 2);
    EXPECT_TRUE(s.Grades[1].TargetsGraded && s.Grades[1].Targets == 3);
    // "any" has no condition to store, so the visible effect is that the grade stops being
    // impossible.
    EXPECT_FALSE(s.Grades[0].Impossible);
    EXPECT_FALSE(s.AnnouncementsEnabled);
    EXPECT_EQ(s.ComboMode, ComboMode::FailSafe);
    EXPECT_FALSE(s.HitBallReward);
    EXPECT_EQ(s.WindStrength, 7.5f);
    EXPECT_EQ(s.BallTTL, 4.5f);
    EXPECT_TRUE(s.ScoringEnabled);
}

// A carriage return left at a line's end would become part of a title, a number or a tag, so
// title, grade and commands are all checked.
TEST(StageHeader, WindowsLineBreaksReadLikeUnixOnes) {
    const char* unix = "Title A\n0 stars: B5\nSequence start:\n\t+T1 Wait 2s\n\tHit 1:\n\t\t+T2\n";
    std::string windows;
    for (const char* c = unix; *c; ++c)
        windows += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    const Stage a = Full(unix);
    const Stage b = Full(windows);
    EXPECT_EQ(a.Title, b.Title);
    // Checked against the literal as well, because two equally wrong titles would pass the
    // comparison above.
    EXPECT_EQ(b.Title, "A");
    EXPECT_EQ(b.Grades[0].Balls, 5);
    ASSERT_TRUE(b.RootSequence);
    ASSERT_EQ(b.RootSequence->Children().size(), 2u);
    EXPECT_EQ(b.RootSequence->Children()[0]->ToString(), "Show target (T1)");
}

// The field name must be followed by a space or the end of the line and must match in case, so
// "Titles" and "title" are not fields. One space separates name and value; a second one belongs to
// the title.
TEST(StageHeader, TitleKeepsAllButOneSeparatingSpace) {
    // A bare "Title" sets an empty title, which differs from no title: an unset optional would not
    // equal "".
    EXPECT_EQ(Full("Title").Title, "");
    EXPECT_EQ(Full("Title  Two spaces").Title, " Two spaces");
    EXPECT_EQ(Full("Title Trailing   \t").Title, "Trailing"); // header lines lose trailing white space
    EXPECT_FALSE(Full("Titles of war").Title.has_value());
    EXPECT_FALSE(Full("title lower case").Title.has_value());
}

// The presence of the line is the whole setting, so "no" or "off" after it does not switch it off.
// These fields work differently from the yes/no fields such as "Announcements".
TEST(StageHeader, FlagFieldsIgnoreTheirValue) {
    const Stage s = Full("Bonus level no\nScoring on off\n");
    EXPECT_TRUE(s.BonusLevel);
    EXPECT_TRUE(s.ScoringEnabled);
}

// The words for infinity ignore case and become 2147483647. Negative counts are kept as they are,
// so code that uses Balls can meet -2, while text that is no number throws.
TEST(StageHeader, BallCounts) {
    EXPECT_EQ(Full("Regular balls INF").Balls[0], 2147483647);
    EXPECT_EQ(Full("Regular balls Infinite").Balls[0], 2147483647);
    EXPECT_EQ(Full("Bomb balls inf").Balls[1], 2147483647);
    // Setting one kind leaves the others at their defaults, so regular balls remain unlimited
    // here.
    EXPECT_EQ(Full("Bomb balls 3").Balls, (std::array<int, 3>{2147483647, 3, 0}));
    EXPECT_EQ(Full("Electro balls -2").Balls[2], -2);
    EXPECT_THROW(Full("Regular balls many"), ParsingException);
}

// The "s" after the number is optional and the words ignore case, but "then" with grade or fail is
// required, since it selects the timer mode.
TEST(StageHeader, TimeLimitForms) {
    const Stage grade = Full("Time limit 45 then grade");
    EXPECT_EQ(grade.TimeLimit, 45);
    EXPECT_EQ(grade.TimerMode, StageTimerMode::GradeAtTheEnd);
    const Stage fail = Full("Time limit 45.5s THEN FAIL");
    EXPECT_EQ(fail.TimeLimit, 45.5f);
    EXPECT_EQ(fail.TimerMode, StageTimerMode::FailAtTheEnd);
    EXPECT_EQ(Full("Time limit   30  then   fail").TimeLimit, 30); // runs of spaces are one separator
}

// The whole value has to fit the form: a missing or unknown ending, another joining word, a time
// that is no number and extra words after "fail" are all rejected.
TEST(StageHeader, OtherTimeLimitsAreMalformed) {
    for (const char* value :
         {"45s", "45s then stop", "45s or fail", "soon then fail", "45s then fail now", ""}) {
        try {
            Full(std::string("Time limit ") + value);
            // Does not leave the test, so the remaining values are still tried after one parses by
            // mistake.
            ADD_FAILURE() << value;
        } catch (const ParsingException& e) {
            // For the empty value the message quotes '' while the echoed line ends at "Time
            // limit", because header lines are stripped at the end before they are read. TrimEnd
            // gives the expectation the same form.
            EXPECT_EQ(e.what(), "Error parsing headers: Time limit '" + std::string(value) +
                                    "' is malformed.\nFile: test\nLine 1: " +
                                    std::string(Util::TrimEnd(std::string("Time limit ") + value)))
                << value;
        }
    }
}

// Case is ignored when matching, but the error repeats the value as it was written, together with
// the file name and a line number that counts from 1.
TEST(StageHeader, ComboModeIsCaseInsensitive) {
    EXPECT_EQ(Full("Combo failsafe").ComboMode, ComboMode::FailSafe);
    EXPECT_EQ(Full("Combo OFF").ComboMode, ComboMode::Off);
    try {
        Full("Combo Sometimes");
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_STREQ(e.what(), "Error parsing headers: Value 'Sometimes' can't be parsed to enum of type "
                               "ComboMode\nFile: test\nLine 1: Combo Sometimes");
    }
}

// Unlike the flag fields, these read their value, and a word they don't know counts as no instead
// of raising an error. A bare "Announcements" therefore switches off what is on by default.
TEST(StageHeader, YesNoFields) {
    EXPECT_FALSE(Full("Announcements no").AnnouncementsEnabled);
    EXPECT_TRUE(Full("Announcements YES").AnnouncementsEnabled);
    EXPECT_FALSE(Full("Announcements").AnnouncementsEnabled); // anything but a yes word is no
    EXPECT_FALSE(Full("Hit ball reward maybe").HitBallReward);
    EXPECT_TRUE(Full("Hit ball reward 1").HitBallReward);
}

// This field is lenient where ball counts and wind strength throw. "2 s" fails to read because of
// the space, so it gives the default of 3 and not 2.
TEST(StageHeader, BallTTLKeepsItsDefaultWhenTheValueDoesNotRead) {
    EXPECT_EQ(Full("Ball TTL 2").BallTTL, 2);
    EXPECT_EQ(Full("Ball TTL two").BallTTL, 3);
    EXPECT_EQ(Full("Ball TTL 2 s").BallTTL, 3);
}

TEST(StageHeader, WindStrengthMustBeANumber) {
    EXPECT_EQ(Full("Wind strength 12").WindStrength, 12);
    EXPECT_THROW(Full("Wind strength strong"), ParsingException);
}

// A line the header does not recognise is skipped without an error, so a misspelt field name goes
// unnoticed and its field keeps the default.
TEST(StageHeader, CommentsIndentedAndUnknownLinesAreIgnored) {
    const Stage s = Full(Script({
        "# Title Not this",
        "\tTitle Nor this (indented)",
        "Stray text the header does not know",
        "Titel misspelt",
        "",
        "   ",
        "Title This one",
    }));
    EXPECT_EQ(s.Title, "This one");
}

// The second "Sequence start:" replaces the first instead of adding to it, hence two children and
// not three. "Title Second" also shows that a full parse goes on reading header fields after a
// section.
TEST(StageHeader, ALaterFieldOrSectionReplacesAnEarlierOne) {
    const Stage s = Full(Script({"Title First", "Sequence start:", "\tWait 1", "Title Second",
                                 "Sequence start:", "\tWait 2", "\tWait 3"}));
    EXPECT_EQ(s.Title, "Second");
    ASSERT_TRUE(s.RootSequence);
    EXPECT_EQ(s.RootSequence->Children().size(), 2u);
}

// A field that the header-only parse must see has to stand before the first section. "Bonus level"
// and "Combo Off" come after it, so the two parse modes disagree on the same text.
TEST(StageHeader, HeaderOnlyParseStopsAtTheFirstSection) {
    const std::string text = Script({"Title T", "Sequence start:", "\tWait 1", "Bonus level", "Combo Off"});
    const Stage header = HeaderOnly(text);
    EXPECT_EQ(header.Title, "T");
    EXPECT_FALSE(header.BonusLevel);
    EXPECT_EQ(header.ComboMode, ComboMode::On);
    EXPECT_FALSE(header.RootSequence);
    const Stage full = Full(text);
    EXPECT_TRUE(full.BonusLevel);
    EXPECT_EQ(full.ComboMode, ComboMode::Off);
}

TEST(StageHeader, HeaderOnlyParseDoesNotReadTheSections) {
    // A broken command after the first section is no concern of the progression map.
    EXPECT_NO_THROW(HeaderOnly(Script({"Title T", "Setup:", "\tFly away"})));
    EXPECT_THROW(Full(Script({"Title T", "Setup:", "\tFly away"})), ParsingException);
}

// Without an explicit mode the constructor chooses: with a game it reads the sections, with a null
// game just the header.
TEST(StageHeader, TheGameDecidesTheParseByBeingThere) {
    FakeStageContext game;
    const std::string text = Script({"Sequence start:", "\tWait 1"});
    EXPECT_TRUE(Stage(&game, "t", text).RootSequence);
    EXPECT_FALSE(Stage(nullptr, "t", text).RootSequence);
}

// The text after the tag is the key, and each section keeps its own children, so the lines of
// "outro" do not run on into "intro".
TEST(StageHeader, CustomSequencesAreKeptByName) {
    const Stage s =
        Full(Script({"[Sequence] intro", "\tWait 1", "[Sequence] outro", "\tWait 2", "\tWait 3"}));
    ASSERT_EQ(s.CustomSequences.size(), 2u);
    EXPECT_EQ(s.CustomSequences.at("intro")->Children().size(), 1u);
    EXPECT_EQ(s.CustomSequences.at("outro")->Children().size(), 2u);
}

TEST(StageHeader, ADuplicateSequenceNameIsAnError) {
    try {
        Full(Script({"[Sequence] intro", "\tWait 1", "[Sequence] intro", "\tWait 2"}));
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_STREQ(e.what(),
                     "Error parsing headers: A sequence named 'intro' is already defined.\nFile: test\n"
                     "Line 3: [Sequence] intro");
    }
}

// The numbers below mirror the example script, so a change to its balls, sections or commands has
// to be matched here.
TEST(StageHeader, TheWorkedExampleParses) {
    // The macro must expand to a string literal, since it is joined to the path at compile time.
    // Binary mode hands the parser the file's own line breaks.
    std::ifstream in(KICKRANGE_SOURCE_DIR "/data/stages/examples/double-wall.stage", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const Stage s = Full(text.str());
    EXPECT_EQ(s.Title, "The double wall");
    EXPECT_EQ(s.Balls, (std::array<int, 3>{8, 1, 0}));
    EXPECT_EQ(s.TimerMode, StageTimerMode::GradeAtTheEnd);
    EXPECT_EQ(s.ComboMode, ComboMode::FailSafe);
    // Stops the test if a section is missing, because the lines below dereference all five
    // pointers.
    ASSERT_TRUE(s.SetupSequence && s.FirstTimeSequence && s.RootSequence && s.WinSequence && s.FailSequence);
    EXPECT_EQ(s.SetupSequence->Children().size(), 2u);
    EXPECT_EQ(s.FirstTimeSequence->Children().size(), 4u);
    const auto main = s.RootSequence->Children();
    // The size is asserted before the elements are indexed, so a changed script fails here instead
    // of reading past the end.
    ASSERT_EQ(main.size(), 3u);
    EXPECT_STREQ(main[0]->ClassName(), "Announce");
    EXPECT_STREQ(main[1]->ClassName(), "HitSequence");
    EXPECT_EQ(main[1]->Children().size(), 4u);
    EXPECT_EQ(main[2]->Children().size(), 7u);
    EXPECT_EQ(main[2]->Children()[0]->Filter(), RunFilter::FirstTimeOnly);
    EXPECT_EQ(s.WinSequence->Children()[0]->ToString(), "Transition (Gate -> Open, 1.5 secs)");
    EXPECT_EQ(s.FailSequence->Children()[0]->ToString(), "Hide all targets");
}

} // namespace
