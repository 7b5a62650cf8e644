// How lines inside sections become elements: block structure, run-filter prefixes, and every
// command's fields and description.
#include "StageTestSupport.h"

#include "Core/Util.h"
#include "Logic/ParsingException.h"
#include "Logic/SequenceFactory.h"
#include "Logic/Stage.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

namespace {

// Parses short scripts in full mode and checks the elements they become or the error they raise.
// Shape turns a tree into one line for the block tests, and FieldRecorder collects what an element
// reports for the command tables. Each table row is set one TAB deep in a "Sequence start:"
// section and handed to a parameterised test, one for commands that parse and one for commands
// that fail. Expected texts are mostly compared whole, so changing a description, a field's order
// or a message means changing the rows too.
Stage Full(const std::string& text) {
    // The name "test" comes back in the error texts further down as "File: test".
    return Stage(nullptr, "test", text, StageParseMode::Full);
}

// An element tree as one line of text: Class(child, child, ...), leaves as their class name.
std::string Shape(const ASeqenceElement* e) {
    std::string text = e->ClassName();
    // A leaf has no brackets while an empty block prints "()", so a block without children can be
    // told from a plain command.
    if (!e->IsBlock()) return text;
    text += "(";
    bool first = true;
    for (const auto& child : e->Children()) {
        // The recursion goes as deep as the tree does, and children appear in the order the block
        // holds them.
        text += (first ? "" : ", ") + Shape(child.get());
        first = false;
    }
    return text + ")";
}

// The fields an element reports, as "name=value" pairs in report order.
class FieldRecorder : public IFieldSink {
public:
    void Bool(std::string_view name, bool value) override { Add(name, value ? "true" : "false"); }
    void Int(std::string_view name, int value) override { Add(name, std::to_string(value)); }
    // The number text comes from Util::FloatText, so its rounding shows up in the rows, as in
    // 0.5019608.
    void Float(std::string_view name, float value) override { Add(name, Util::FloatText(value)); }
    void Text(std::string_view name, std::string_view value) override {
        // Quotes keep an empty text, shown as '', apart from a missing value, shown as null.
        Add(name, "'" + std::string(value) + "'");
    }
    void Null(std::string_view name) override { Add(name, "null"); }
    void Color(std::string_view name, const std::array<float, 4>& v) override {
        // The four parts are written in array order with no spaces, as in [1,0.8,0,1], so a space
        // in the report still mostly separates fields.
        Add(name, "[" + Util::FloatText(v[0]) + "," + Util::FloatText(v[1]) + "," + Util::FloatText(v[2]) +
                      "," + Util::FloatText(v[3]) + "]");
    }
    // Grows with each report and is never cleared, so each element needs a new recorder.
    std::string text;

private:
    void Add(std::string_view name, const std::string& value) {
        // The space goes before each pair except the first, which leaves none at either end to
        // upset a whole-text comparison.
        text += (text.empty() ? "" : " ") + std::string(name) + "=" + value;
    }
};

TEST(SequenceBlocks, ChildrenAreTheLinesIndentedDeeper) {
    const Stage s = Full(Script({
        "Sequence start:",
        "\tWait 1",
        "\tHit all:",
        "\t\t+T1",
        "\t\t\t+T2", // deeper than needed: still a child of the hit block
        "\t\t---",
        "\tWait 2",
        "Title After",
    }));
    // The hit block is opened at one TAB and takes the lines at two and three; "Wait 2", back at
    // one TAB, closes it and joins the section.
    EXPECT_EQ(Shape(s.RootSequence.get()),
              "BasicSequence(Wait, HitSequence(ShowTarget, ShowTarget, Barrier), Wait)");
    // A line at the left edge ends the section and is read as a header again.
    EXPECT_EQ(s.Title, "After");
}

TEST(SequenceBlocks, NestedBlockOpenersOfEveryKind) {
    const Stage s = Full(Script({
        "Setup:",
        "\tSequence start: anything here is ignored",
        "\t\tSetup:",
        "\t\t\tFirst time:",
        "\t\t\t\tWait 1",
        "\t\tOn win:",
        "\t\tOn fail:",
        "\t\t[Sequence] inner",
        "\t\tHit any",
        "\t\t\t+T1",
    }));
    // The inner openers with nothing deeper below them become empty blocks, not errors. Setup,
    // First time, On win, On fail and [Sequence] share one class here, so this text shows how they
    // nest but not which opener made which; Hit any works without its colon.
    EXPECT_EQ(
        Shape(s.SetupSequence.get()),
        "BasicSequence(BasicSequence(BasicSequence(BasicSequence(Wait)), BasicSequence(), BasicSequence(), "
        "BasicSequence(), HitSequence(ShowTarget)))");
}

TEST(SequenceBlocks, ABlockOpenedDeeperNeedsChildrenDeeperStill) {
    const Stage s = Full(Script({
        "Sequence start:",
        "\t\t\tHit 1:", // opened at three TABs ...
        "\t\t\t\t+T1",  // ... so its children need four
        "\t\t+T2",      // closes it and belongs to the section
    }));
    // The section takes a first child at three TABs as readily as at one. What counts for the hit
    // block is its own depth, so two TABs fall outside it but still inside the section.
    EXPECT_EQ(Shape(s.RootSequence.get()), "BasicSequence(HitSequence(ShowTarget), ShowTarget)");
}

TEST(SequenceBlocks, CommentsAndBlankLinesNeverCloseABlock) {
    const Stage s = Full(Script({
        "Sequence start:",
        "\tWait 1",
        "# a comment at the left edge",
        "   # a comment after spaces",
        "",
        "  \t  ",
        "\t\t# an indented comment",
        "\tWait 2",
    }));
    // If the comment at the left edge counted as a line, it would end the section and the second
    // Wait would be lost.
    EXPECT_EQ(Shape(s.RootSequence.get()), "BasicSequence(Wait, Wait)");
}

TEST(SequenceBlocks, ALineIndentedWithSpacesEndsTheBlock) {
    const Stage s = Full(Script({
        "Sequence start:",
        "\tWait 1",
        "    Wait 2",    // spaces are not indentation: the block ends, and the header ignores the line
        "\tWait 3",      // belongs to no open block: ignored
        "\tJump around", // not even read
        "Title Still read",
    }));
    // That the parse returns at all shows the rest was skipped: "Jump around" inside an open
    // section would have thrown.
    EXPECT_EQ(Shape(s.RootSequence.get()), "BasicSequence(Wait)");
    EXPECT_EQ(s.Title, "Still read");
}

TEST(SequenceBlocks, SectionLinesAtTheTopCannotCarryAPrefix) {
    const Stage s = Full(Script({"[First] Setup:", "\tWait 1"}));
    // The prefixed line is not recognised as a section, so no setup sequence is made, and the Wait
    // below it has no block to join; neither raises an error.
    EXPECT_FALSE(s.SetupSequence);
}

TEST(SequenceBlocks, PrefixesSetTheRunFilterAndLeaveTheLine) {
    const Stage s = Full(Script({
        "Sequence start:",
        "\t[First] +T1 $5",
        "\t[Later] Message Hello [Later] world",
        "\t+T2",
        "\t[First] Hit all:",
        "\t\t+T3",
    }));
    const auto children = s.RootSequence->Children();
    // Four, not five: the +T3 line is a child of the hit block.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->Filter(), RunFilter::FirstTimeOnly);
    FieldRecorder shown;
    children[0]->ReportFields(shown);
    // 26 is the length of the expected start, 14 for TargetTag='T1', one space and 11 for
    // DukatBonus=, so it has to change along with that text.
    EXPECT_EQ(shown.text.substr(0, 26), "TargetTag='T1' DukatBonus=");
    // The space after the 5 keeps values such as 50 from matching.
    EXPECT_NE(shown.text.find("DukatBonus=5 "), std::string::npos);
    EXPECT_EQ(children[1]->Filter(), RunFilter::LaterOnly);
    // The space behind each prefix goes with it, which leaves a single space between "Hello" and
    // "world".
    EXPECT_EQ(children[1]->ToString(), "Message (Hello world)"); // every copy of the prefix goes
    EXPECT_EQ(children[2]->Filter(), RunFilter::Always);
    // A prefix does not stop a line from opening a block: the filter sits on the block, and its
    // child is still collected.
    EXPECT_EQ(children[3]->Filter(), RunFilter::FirstTimeOnly);
    EXPECT_EQ(children[3]->Children().size(), 1u);
}

struct CommandCase {
    // The command alone; the test adds the section line and the TAB.
    const char* line;
    const char* className;
    // What ToString gives right after parsing, before anything has run, hence "done = False" in
    // most rows that show it.
    const char* text;
    // The full FieldRecorder text, in the order the element reports its fields; empty for an
    // element that reports none.
    const char* fields;
};

// Holds nothing of its own; it gives the three tables below one test body to run.
class SequenceCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SequenceCommands, ReadsFieldsAndDescribesItself) {
    const CommandCase& c = GetParam();
    LogCapture log; // unknown effect names are logged, not thrown
    const Stage s = Full("Sequence start:\n\t" + std::string(c.line) + "\n");
    // Asserted because the next line takes the first child, which must exist.
    ASSERT_EQ(s.RootSequence->Children().size(), 1u);
    // The reference points into the stage, so the stage has to stay alive until the checks are
    // done.
    const ASeqenceElement& e = *s.RootSequence->Children()[0];
    EXPECT_STREQ(e.ClassName(), c.className);
    EXPECT_EQ(e.ToString(), c.text);
    FieldRecorder fields;
    e.ReportFields(fields);
    // Comparing the whole report means that a field added, dropped or moved fails here, not just a
    // wrong value.
    EXPECT_EQ(fields.text, c.fields);
}

// The report of a +T1 line with no options: each switch off, each number 0 and no effect.
const char* plainShow =
    "TargetTag='T1' DukatBonus=0 ShowOff=false FirstTimeOnly=false Bonus=false blocking=false "
    "customTimeout=0 timeBonus=0 effect=null";

// Options are found by word, and words that mean nothing are passed over. The tag ends at the
// first space, so "+ T1" has an empty one. Percentages become fractions with or without the sign:
// 5% gives 0.05 and 29 gives 0.29. Dukats without a range after the chance counts for nothing, so
// "Dukats 10%" at the end leaves 0. With no Max the limit is -1, which is not the same as an
// explicit 0. Effect names must match in case, so "slowmotion" gives null.
INSTANTIATE_TEST_SUITE_P(
    TargetCommands, SequenceCommands,
    ::testing::Values(
        CommandCase{"+T1", "ShowTarget", "Show target (T1)", plainShow},
        CommandCase{"+T1 Bonus $5", "ShowTarget", "Show target (T1)",
                    "TargetTag='T1' DukatBonus=5 ShowOff=false FirstTimeOnly=false Bonus=true blocking=false "
                    "customTimeout=0 timeBonus=0 effect=null"},
        CommandCase{"+T1 Wait Bonus", "ShowTarget", "Show target (T1)", // "Bonus" is taken as the time
                    "TargetTag='T1' DukatBonus=0 ShowOff=false FirstTimeOnly=false Bonus=false blocking=true "
                    "customTimeout=0 timeBonus=0 effect=null"},
        CommandCase{"+T1   ShowOffFirstTime Wait 2s TimeBonus 5s Effect SlowMotion", "ShowTarget",
                    "Show target (T1)",
                    "TargetTag='T1' DukatBonus=0 ShowOff=true FirstTimeOnly=true Bonus=false blocking=true "
                    "customTimeout=2 timeBonus=5 effect='SlowMotion'"},
        CommandCase{"+T1 ShowOff Effect slowmotion TimeBonus", "ShowTarget", "Show target (T1)",
                    "TargetTag='T1' DukatBonus=0 ShowOff=true FirstTimeOnly=false Bonus=false blocking=false "
                    "customTimeout=0 timeBonus=0 effect=null"},
        // More words than a line keeps inline: the options past them still count.
        CommandCase{"+T1 a b c d e f g h i j k l m n o p q r Bonus $7 Wait 3s", "ShowTarget",
                    "Show target (T1)",
                    "TargetTag='T1' DukatBonus=7 ShowOff=false FirstTimeOnly=false Bonus=true blocking=true "
                    "customTimeout=3 timeBonus=0 effect=null"},
        CommandCase{
            "+T1 Whatever 12 $-3 Wait", "ShowTarget", "Show target (T1)",
            "TargetTag='T1' DukatBonus=-3 ShowOff=false FirstTimeOnly=false Bonus=false blocking=true "
            "customTimeout=0 timeBonus=0 effect=null"},
        CommandCase{"+ T1", "ShowTarget", "Show target ()",
                    "TargetTag='' DukatBonus=0 ShowOff=false FirstTimeOnly=false Bonus=false blocking=false "
                    "customTimeout=0 timeBonus=0 effect=null"},
        CommandCase{"-T4", "HideTarget", "Hide target (T4)", "TargetTag='T4' blocking=false customTimeout=0"},
        CommandCase{"-T6 Wait", "HideTarget", "Hide target (T6)",
                    "TargetTag='T6' blocking=true customTimeout=0"},
        CommandCase{"-T6 Slowly Wait 1.5s", "HideTarget", "Hide target (T6)",
                    "TargetTag='T6' blocking=true customTimeout=1.5"},
        CommandCase{"Hide all targets", "HideAllTargets", "Hide all targets", ""},
        CommandCase{"Start auto spawning Dukats 10% 5-15 Time 5% Max 4", "StartSpawning",
                    "Start spawning (Dukats 10% [5 - 15], Time 5%)",
                    "dukatChance=0.1 dukatMin=5 dukatMax=15 timeChance=0.05 maxActiveTargets=4"},
        CommandCase{"Start auto spawning", "StartSpawning", "Start spawning (Dukats 0% [0 - 0], Time 0%)",
                    "dukatChance=0 dukatMin=0 dukatMax=0 timeChance=0 maxActiveTargets=-1"},
        CommandCase{"Start auto spawning Max 0 Time 29 Dukats 10%", "StartSpawning",
                    "Start spawning (Dukats 0% [0 - 0], Time 29%)",
                    "dukatChance=0 dukatMin=0 dukatMax=0 timeChance=0.29 maxActiveTargets=0"},
        CommandCase{"Stop auto spawning", "StopSpawning", "Stop spawning", ""}));

// These rows have no deeper lines, so the blocks stay empty. Case and closing colons make no
// difference to Hit, and "any" is stored as one specified hit. A barrier line may have any of the
// lengths shown, and "=" signs in it turn blockShooting on, even behind dashes as in "---===".
INSTANTIATE_TEST_SUITE_P(
    BlockCommands, SequenceCommands,
    ::testing::Values(
        CommandCase{"Hit all:", "HitSequence", "Hit sequence (id = -1, done = False, waiting on = NOTHING)",
                    "countAll=true specifiedHits=0"},
        CommandCase{"Hit ALL", "HitSequence", "Hit sequence (id = -1, done = False, waiting on = NOTHING)",
                    "countAll=true specifiedHits=0"},
        CommandCase{"Hit any:", "HitSequence", "Hit sequence (id = -1, done = False, waiting on = NOTHING)",
                    "countAll=false specifiedHits=1"},
        CommandCase{"Hit 3", "HitSequence", "Hit sequence (id = -1, done = False, waiting on = NOTHING)",
                    "countAll=false specifiedHits=3"},
        CommandCase{"Hit 3:::", "HitSequence", "Hit sequence (id = -1, done = False, waiting on = NOTHING)",
                    "countAll=false specifiedHits=3"},
        CommandCase{"Setup:", "BasicSequence", "Basic sequence (id = -1, done = False, waiting on = NOTHING)",
                    ""},
        CommandCase{"---", "Barrier", "Barrier (down:0, needed:0, done = False)", "blockShooting=false"},
        CommandCase{"-----------", "Barrier", "Barrier (down:0, needed:0, done = False)",
                    "blockShooting=false"},
        CommandCase{"===", "Barrier", "Barrier (down:0, needed:0, done = False)", "blockShooting=true"},
        CommandCase{"---===", "Barrier", "Barrier (down:0, needed:0, done = False)", "blockShooting=true"}));

// Colours are read as bytes over 255 with alpha 1: 80 gives 128 / 255 = 0.5019608 and CC gives 204
// / 255 = 0.8. A transition without "over" has time 0, described as the default time, while a
// camera move without it takes 1 second; "over 0" brings the camera to the default time too.
// Messages keep their trailing spaces, but ball names are trimmed and matched in any case. An
// unknown effect keeps its name beside a null effect.
INSTANTIATE_TEST_SUITE_P(
    FlowCommands, SequenceCommands,
    ::testing::Values(
        CommandCase{"Wait 1.5", "Wait", "Wait for 1.5 seconds (done = False)",
                    "delay=1.5 stageTimeMode=false"},
        CommandCase{"Wait 2s", "Wait", "Wait for 2 seconds (done = False)", "delay=2 stageTimeMode=false"},
        CommandCase{"Wait 2 seconds", "Wait", "Wait for 2 seconds (done = False)",
                    "delay=2 stageTimeMode=false"},
        CommandCase{"Wait for timer", "Wait", "Wait for 0 seconds (done = True)",
                    "delay=0 stageTimeMode=true"},
        CommandCase{"Timer pause", "Timer", "Timer (Pause)", "command='Pause'"},
        CommandCase{"Timer RESUME", "Timer", "Timer (Resume)", "command='Resume'"},
        CommandCase{"Timer Reset", "Timer", "Timer (Reset)", "command='Reset'"},
        CommandCase{"Message Kick the balls!  ", "Message", "Message (Kick the balls!  )",
                    "Text='Kick the balls!  '"},
        CommandCase{"Announce Go!", "Announce", "Announce (Go!)", "Text='Go!' Color=[1,1,1,1]"},
        CommandCase{"Announce #FF8000 Orange", "Announce", "Announce (Orange)",
                    "Text='Orange' Color=[1,0.5019608,0,1]"},
        CommandCase{"Announce #ffcc00 Go!", "Announce", "Announce (Go!)", "Text='Go!' Color=[1,0.8,0,1]"},
        CommandCase{"Announce $WinStageRegular", "Announce", "Announce ($WinStageRegular)",
                    "Text='$WinStageRegular' Color=[1,1,1,1]"},
        CommandCase{"Transition Gate to Closed", "Transition", "Transition (Gate -> Closed,  default time)",
                    "objectName='Gate' targetState='Closed' transitionTime=0"},
        CommandCase{"Transition  Gate  to Open over 1.5", "Transition", "Transition (Gate -> Open, 1.5 secs)",
                    "objectName='Gate' targetState='Open' transitionTime=1.5"},
        CommandCase{"Move camera to ROOM_START", "MoveCamera", "Move camera (ROOM_START, 1 secs)",
                    "objectName='ROOM_START' roomStart=true transitionTime=1"},
        CommandCase{"Move camera to Balcony over 0", "MoveCamera", "Move camera (Balcony,  default time)",
                    "objectName='Balcony' roomStart=false transitionTime=0"},
        CommandCase{"Input off", "Input", "Input (False)", "Enable=false"},
        CommandCase{"Shooting Enabled extra", "Shooting", "Shooting (True)", "Enable=true"},
        CommandCase{"Tutorial T1", "Tutorial", "Tutorial (T1)", "TargetTag='T1'"},
        CommandCase{"Switch balls to Bomb", "SwitchBalls", "Switch balls (1)", "ballsID=1"},
        CommandCase{"Switch balls to   electro  ", "SwitchBalls", "Switch balls (2)", "ballsID=2"},
        CommandCase{"Activate effect Wind", "ActivateEffect", "Activate effect (Wind)",
                    "effectName='Wind' effect='Wind'"},
        CommandCase{"Activate effect Breeze", "ActivateEffect", "Activate effect (Breeze)",
                    "effectName='Breeze' effect=null"},
        CommandCase{"Stop effect", "StopEffect", "Stop effect", ""}));

TEST(SequenceCommandLog, UnknownEffectNamesAreLoggedNotFatal) {
    LogCapture log;
    // The effect after +T1 is a single word, so "Slow Motion" is looked up as "Slow". The second
    // name fails on its case alone.
    const Stage s =
        Full(Script({"Sequence start:", "\t+T1 Effect Slow Motion", "\tActivate effect slowmotion"}));
    // Both commands still become elements, so a mistyped effect costs the effect and not the line.
    EXPECT_EQ(s.RootSequence->Children().size(), 2u);
    EXPECT_TRUE(log.Contains("There's no effect named 'Slow'"));
    EXPECT_TRUE(log.Contains("There's no effect named 'slowmotion'"));
    // One error for each line; a lookup that logged twice would show up here.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// Parse errors: the message of the failing command, wrapped once behind "Error parsing headers: ",
// with the number of the failing line and the text of the section line that holds it.
struct ErrorCase {
    const char* line; // the failing command, one TAB deep in "Sequence start:" on line 3
    const char*
        inner; // everything the wrapper puts after "Error parsing headers: " and before "\nFile: test"
};

class SequenceErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SequenceErrors, ReportTheFailingLine) {
    const ErrorCase& c = GetParam();
    const std::string text = "Title Errors\nSequence start:\n\t" + std::string(c.line) + "\n";
    try {
        Full(text);
        // Reached only if the line parsed, so a command that starts to be accepted fails the test.
        FAIL() << c.line;
    } catch (const ParsingException& e) {
        // One side is a std::string, so this compares the characters and not the addresses.
        EXPECT_EQ(e.what(),
                  "Error parsing headers: " + std::string(c.inner) + "\nFile: test\nLine 3: Sequence start:");
        EXPECT_EQ(e.LineNumber(), 3);
        EXPECT_EQ(e.LineContent(), "Sequence start:");
        EXPECT_EQ(e.FileName(), "test");
        // The command's own error is kept inside the wrapper, so a caller can still get at it.
        EXPECT_TRUE(e.InnerException());
    }
}

// A rule decided by a single space: "Input" is no command at all, while "Input " is one that lacks
// its argument, and "[First]+T1" keeps its prefix because no space follows it. The quoted line
// shows where an error arose: unknown commands are quoted without their TAB and prefix, arguments
// with the line as written. Errors from reading a value, such as 'maybe' or 'soon', carry no file
// or line of their own. "Timer pause " fails because the trailing space stays in the argument.
INSTANTIATE_TEST_SUITE_P(
    CommandErrors, SequenceErrors,
    ::testing::Values(
        ErrorCase{"Jump around", "Uknown command 'Jump around'.\nFile: UNKNOWN\nLine 3: Jump around"},
        ErrorCase{"[First] Jump", "Uknown command 'Jump'.\nFile: UNKNOWN\nLine 3: Jump"},
        ErrorCase{"[First]+T1", "Uknown command '[First]+T1'.\nFile: UNKNOWN\nLine 3: [First]+T1"},
        ErrorCase{"Input", "Uknown command 'Input'.\nFile: UNKNOWN\nLine 3: Input"},
        ErrorCase{"Input ", "'Input' needs a true/false argument.\nFile: UNKNOWN\nLine 3: \tInput "},
        ErrorCase{"Shooting  ",
                  "'Shooting' needs a true/false argument.\nFile: UNKNOWN\nLine 3: \tShooting  "},
        ErrorCase{"Input Maybe", "Value 'maybe' could not be interpreted as true/false."},
        ErrorCase{"Switch balls to Rocket ",
                  "Ball name 'Rocket' is invalid.\nFile: UNKNOWN\nLine 3: \tSwitch balls to Rocket "},
        ErrorCase{"Timer Stop",
                  "Timer can 'pause', 'resume' or 'reset', not 'stop'.\nFile: UNKNOWN\nLine 3: \tTimer Stop"},
        ErrorCase{
            "Timer pause ",
            "Timer can 'pause', 'resume' or 'reset', not 'pause '.\nFile: UNKNOWN\nLine 3: \tTimer pause "},
        ErrorCase{"Transition Gate Open",
                  "Invalid syntax for 'Transition'.\nFile: UNKNOWN\nLine 3: \tTransition Gate Open"},
        ErrorCase{
            "Transition\tGate to Open",
            "Uknown command 'Transition\tGate to Open'.\nFile: UNKNOWN\nLine 3: Transition\tGate to Open"},
        ErrorCase{"Transition Gate at Open", "Transition command doesn't have 'to' after object name.\nFile: "
                                             "UNKNOWN\nLine 3: \tTransition Gate at Open"},
        ErrorCase{"Transition Gate to Open in 2",
                  "Transition command doesn't have 'over' after target name.\nFile: UNKNOWN\nLine 3: "
                  "\tTransition Gate to Open in 2"},
        ErrorCase{"Transition Gate to Open over soon", "Duration 'soon' is not a number of seconds."},
        ErrorCase{"Move camera to A B",
                  "Invalid syntax for 'Move camera'.\nFile: UNKNOWN\nLine 3: \tMove camera to A B"},
        ErrorCase{"Move camera to A under 2", "Transition command doesn't have 'over' after target "
                                              "name.\nFile: UNKNOWN\nLine 3: \tMove camera to A under 2"},
        ErrorCase{"Tutorial ", "'Tutorial' needs a spawner tag.\nFile: UNKNOWN\nLine 3: \tTutorial "},
        ErrorCase{"Activate effect ",
                  "'Activate effect' needs an effect name.\nFile: UNKNOWN\nLine 3: \tActivate effect "}));

// These messages come from the value readers, so the wrapper alone adds file and line. Each quotes
// what was left once the marks were taken off: "$lots" becomes 'lots', "ten%" becomes 'ten', and
// "Hit all :" becomes 'all ', whose space keeps it from being the word "all". A colour is the "#"
// and the six characters after it, so "#FFF Hi" is taken whole and its text is never reached.
INSTANTIATE_TEST_SUITE_P(
    NumberErrors, SequenceErrors,
    ::testing::Values(ErrorCase{"Hit three:", "Value 'three' is not an integer."},
                      ErrorCase{"Hit all :", "Value 'all ' is not an integer."},
                      ErrorCase{"Wait soon", "Duration 'soon' is not a number of seconds."},
                      ErrorCase{"Wait for timer ", "Duration 'for timer ' is not a number of seconds."},
                      ErrorCase{"+T1 $lots", "Value 'lots' is not an integer."},
                      ErrorCase{"Announce #GG0000 Hi", "Colour '#GG0000' is not six hexadecimal digits."},
                      ErrorCase{"Announce #FFF Hi", "Colour '#FFF Hi' is not six hexadecimal digits."},
                      ErrorCase{"Announce #FFCC00", "Announcement in colour '#FFCC00' has no text after it."},
                      ErrorCase{"Start auto spawning Dukats 10% 5to15",
                                "Dukat range '5to15' is not two integers joined by '-'."},
                      ErrorCase{"Start auto spawning Dukats ten% 5-15", "Value 'ten' is not an integer."},
                      ErrorCase{"Start auto spawning Time 5.5%", "Value '5.5' is not an integer."},
                      ErrorCase{"Start auto spawning Max many", "Value 'many' is not an integer."}));

TEST(SequenceErrorLines, TheLineNumberIsTheFailingLineAndTheContentItsSection) {
    const std::string text =
        Script({"Title X", "Setup:", "\tWait 1", "Sequence start:", "\tHit all:", "\t\t+T1", "", "\t\t# fine",
                "\t\tFly"});
    try {
        Full(text);
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_EQ(e.LineNumber(), 9);
        // "Fly" sits inside the hit block, yet the content names the section and not the nearest
        // block. The earlier Setup section, already finished, plays no part.
        EXPECT_EQ(e.LineContent(), "Sequence start:");
        EXPECT_STREQ(e.what(), "Error parsing headers: Uknown command 'Fly'.\nFile: UNKNOWN\nLine 9: Fly\n"
                               "File: test\nLine 9: Sequence start:");
    }
}

TEST(SequenceErrorLines, HeaderErrorsNameTheirOwnLine) {
    try {
        Full(Script({"# header", "Title X", "", "Regular balls lots   "}));
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_EQ(e.LineNumber(), 4);
        // The three trailing spaces of the script line are gone from the content.
        EXPECT_EQ(e.LineContent(), "Regular balls lots");
        // There is no inner "File: UNKNOWN" part, since the number reader gives its message alone.
        // For a header the failing line and the quoted one are the same.
        EXPECT_STREQ(e.what(), "Error parsing headers: Value 'lots' is not an integer.\nFile: test\nLine 4: "
                               "Regular balls lots");
    }
}

TEST(SequenceErrorLines, TheFirstErrorStopsTheParse) {
    try {
        Full(Script({"Combo never", "Time limit never"}));
        FAIL();
    } catch (const ParsingException& e) {
        // Both lines are wrong, and the first one is reported; the second is never reached.
        EXPECT_EQ(e.LineNumber(), 1);
    }
}

} // namespace

TEST(SequenceBlocks, NestingStopsAtTheDepthLimitWithTheDeepLine) {
    // A main sequence holding blocks nested `depth` deep below it: depth + 1 levels of blocks.
    auto nested = [](int depth) {
        std::string s = "Sequence start:\n";
        // Block i is indented by i TABs, so each block is the child of the one before it and
        // stands on line i + 1.
        for (int i = 1; i <= depth; ++i)
            s += std::string(static_cast<size_t>(i), '\t') + "Hit all:\n";
        // One TAB more than the last block makes the target its child. nested(2) gives the
        // section, blocks at one and two TABs, and a target at three.
        return s + std::string(static_cast<size_t>(depth) + 1, '\t') + "+A.0\n";
    };
    // With the limit of 64 named in the message below, this is 63 blocks under the section, 64
    // levels in all.
    EXPECT_NO_THROW(Full(nested(SequenceFactory::MaxBlockDepth - 1)));
    try {
        // Far beyond the limit on purpose: the script runs to more than five thousand levels, and
        // the parse has to stop with an error of its own near the top instead of following them
        // down.
        Full(nested(SequenceFactory::MaxBlockDepth + 5000));
        FAIL() << "a 5000 deeper nesting parsed";
    } catch (const ParsingException& e) {
        const std::string what = e.what();
        // The 64 here and the 66 below are written out, so a change of MaxBlockDepth needs both
        // texts changed as well.
        EXPECT_NE(what.find("nested more than 64 deep"), std::string::npos) << what;
        EXPECT_NE(what.find("Line 66: Hit all:"), std::string::npos) << what; // the first line too deep
    }
}
