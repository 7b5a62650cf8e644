/*
 * Feeds text lines to the static debug console and checks which callbacks run, what it prints and
 * what its call log holds. The fixture registers three commands whose callbacks append their
 * integer arguments to one shared vector, so a test reads there both whether a command ran and
 * with which values. The base fixture resets the console around each test, which lets the tests
 * count on exactly these three commands at the start.
 */
#include "Platform/Log.h"
#include "SdkTestSupport.h"

namespace {
class DebugConsoleSdkTest : public SdkTest {
protected:
    // The base setup resets the console, so the commands have to be registered after it. The
    // callbacks capture the fixture and stay registered until the reset in the base teardown.
    void SetUp() override {
        SdkTest::SetUp();
        // No argument count is passed: the console takes it from the callback's parameters, here
        // two, and reports it as ArgCount.
        DebugConsole::RegisterCommand("addBalls", "Adds [Y] balls of [X] type", [this](int type, int count) {
            ran.push_back({type, count});
        });
        DebugConsole::RegisterCommand("addDukats", "Adds [X] dukats",
                                      [this](int amount) { ran.push_back({amount}); });
        // A run without arguments still appends one empty entry, which tells it apart from a
        // command that did not run.
        DebugConsole::RegisterCommand("clearData", "Factory reset of the game",
                                      [this] { ran.push_back({}); });
    }
    // Searches the whole output, so a caller need not know on which line the text landed.
    bool OutputHas(const std::string& part) const {
        for (auto& l : DebugConsole::Output())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::vector<int>> ran;
};

TEST_F(DebugConsoleSdkTest, CommandLinesRunWithIntegerArgumentsOrSayWhyNot) {
    struct Case {
        const char* line;
        bool runs;
        std::vector<int> args;
        const char* output; // part of the last output line
    };
    // Accepted lines are echoed with their blanks collapsed, so tabs and double spaces become ">
    // addBalls 2 3". Names are case-sensitive, and 99999999999 is refused because it does not fit
    // a 32-bit int.
    const Case cases[] = {
        {"addBalls 1 5", true, {1, 5}, "> addBalls 1 5"},
        {"  addBalls\t 2   3 ", true, {2, 3}, "> addBalls 2 3"},
        {"addDukats -50", true, {-50}, "> addDukats -50"},
        {"addDukats +7", true, {7}, "> addDukats +7"},
        {"clearData", true, {}, "> clearData"},
        {"addBalls 1",
         false,
         {},
         "addBalls takes 2 integer argument(s), got 1. addBalls: Adds [Y] balls of [X] type"},
        {"clearData 1", false, {}, "clearData takes 0 integer argument(s), got 1"},
        {"addDukats abc", false, {}, "addDukats: argument 1 'abc' is not an integer"},
        {"addDukats 1.5", false, {}, "argument 1 '1.5' is not an integer"},
        {"addDukats 99999999999", false, {}, "argument 1 '99999999999' is not an integer"},
        {"addDukats -", false, {}, "argument 1 '-' is not an integer"},
        {"AddDukats 5", false, {}, "Unknown command 'AddDukats'"},
    };
    for (const Case& c : cases) {
        ran.clear();
        EXPECT_EQ(DebugConsole::Execute(c.line), c.runs) << c.line;
        if (c.runs) {
            // Stops here on a wrong count, since the next line indexes the first entry.
            ASSERT_EQ(ran.size(), 1u) << c.line;
            EXPECT_EQ(ran[0], c.args) << c.line;
        } else {
            EXPECT_TRUE(ran.empty()) << c.line;
        }
        // Looks at the last output line alone: a successful command must leave its echo there, a
        // refused one its reason.
        EXPECT_NE(DebugConsole::Output().back().find(c.output), std::string::npos)
            << c.line << " -> " << DebugConsole::Output().back();
    }
    // A line of blanks names no command and counts as not run.
    EXPECT_FALSE(DebugConsole::Execute("   "));
}

TEST_F(DebugConsoleSdkTest, HelpListsCommandsWithTheirHelpTexts) {
    EXPECT_TRUE(DebugConsole::Execute("help"));
    EXPECT_TRUE(OutputHas("addBalls - Adds [Y] balls of [X] type"));
    EXPECT_TRUE(OutputHas("addDukats - Adds [X] dukats"));
    EXPECT_TRUE(OutputHas("clearData - Factory reset of the game"));
    auto commands = DebugConsole::Commands();
    // The built-in help command is not part of the list, which holds the registered ones.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].Name, "addBalls");
    EXPECT_EQ(commands[0].ArgCount, 2);
}

TEST_F(DebugConsoleSdkTest, RegisteringAgainReplacesAndBadNamesAreRefused) {
    LogCapture log;
    int replaced = 0;
    DebugConsole::RegisterCommand("addDukats", "Adds [X] dukats", [&](int) { ++replaced; });
    DebugConsole::RegisterCommand("bad name", "x", [] {});
    DebugConsole::RegisterCommand("help", "x", [] {});
    DebugConsole::Execute("addDukats 3");
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(DebugConsole::Commands().size(), 3u);
    // One error for the name with a space and one for the reserved name "help"; replacing
    // addDukats logs none.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(DebugConsoleSdkTest, CommandThatThrowsIsReportedNotPropagated) {
    DebugConsole::RegisterCommand("loadScene", "Loads scene [X]",
                                  [](int) { throw std::out_of_range("no scene 9"); });
    EXPECT_FALSE(DebugConsole::Execute("loadScene 9"));
    EXPECT_TRUE(OutputHas("loadScene failed: no scene 9"));
}

TEST_F(DebugConsoleSdkTest, PopupTogglesAndCallsAreRecorded) {
    EXPECT_FALSE(DebugConsole::IsPopupShown());
    DebugConsole::TogglePopup();
    EXPECT_TRUE(DebugConsole::IsPopupShown());
    DebugConsole::TogglePopup();
    // The second toggle has hidden the popup again, so this call starts from the hidden state.
    DebugConsole::ShowPopup();
    EXPECT_TRUE(DebugConsole::IsPopupShown());
    DebugConsole::HidePopup();
    EXPECT_FALSE(DebugConsole::IsPopupShown());
    DebugConsole::Execute("addDukats 1");
    // The three registrations come from SetUp, made after the reset that empties the log.
    EXPECT_EQ(DebugConsole::Calls().Count("RegisterCommand"), 3);
    EXPECT_EQ(DebugConsole::Calls().Count("TogglePopup"), 2);
    EXPECT_EQ(DebugConsole::Calls().Named("Execute").at(0).Args["line"], "addDukats 1");
}
} // namespace
