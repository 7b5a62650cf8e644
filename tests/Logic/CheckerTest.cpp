// kickrange-check as level designers use it: run the built program on scripts and read what it says.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built kickrange-check as a child process and judges it from outside, by exit status,
// standard output and standard error. A test writes its scripts into a folder of its own with
// Write, passes the returned paths to Run and compares the Result, often to the letter, since the
// program repeats each path as it was given. The JSON tests parse the output instead and look at
// single fields. Two scripts, one good and one broken, are shared by several tests.
struct Result {
    // Stays -1 when the program could not be started or did not exit normally, so it can't be
    // mistaken for an exit code.
    int status = -1;
    std::string out;
    std::string err;
};

class Checker : public ::testing::Test {
protected:
    void SetUp() override {
        program = KICKRANGE_BINARY_DIR "/src/App/kickrange-check";
        // A skip in SetUp also leaves out the test body, and it happens before folder is set.
        if (!fs::exists(program)) GTEST_SKIP() << "kickrange-check is not built: " << program;
        // Process id and test name keep tests apart when several run at the same time.
        folder =
            fs::temp_directory_path() / ("kickrange-check-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        // An empty folder means SetUp skipped before creating anything, so there is nothing to
        // remove.
        if (!folder.empty()) fs::remove_all(folder);
    }

    // Returns the full path, which tests use both as an argument and in the expected output.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        // Binary mode writes the line ends exactly as given. The temporary stream closes at the
        // end of the statement, so the file is complete before the program reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Builds a shell command with each part in single quotes, so that spaces in a path don't split
    // it. popen hands back standard output only, which is why standard error takes the way through
    // a file.
    Result Run(std::initializer_list<std::string> args) {
        std::string command = "'" + program + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        // Each Run overwrites this file, so r.err holds the messages of its own run.
        const fs::path errFile = folder / "stderr.txt";
        command += " 2>'" + errFile.string() + "'";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        // Reads to the end before closing, so that a long JSON output can't fill the pipe and
        // stall the program. The count n is needed because the buffer isn't null-terminated.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            r.out.append(buffer.data(), n);
        // pclose waits for the program to end; only then is the error file complete and the status
        // known.
        const int raw = ::pclose(pipe);
        // The raw value packs more than the exit code: it is unpacked after a normal exit, and an
        // end by signal becomes -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(errFile);
        std::stringstream err;
        err << in.rdbuf();
        r.err = err.str();
        return r;
    }

    std::string program;
    fs::path folder;
};

// Counts as 5 elements: the main sequence, the hit block and its three children +T1, +T2 and ---.
// The title and grade lines are no elements.
const char* goodScript =
    "Title Two targets\n0 stars: any\nSequence start:\n\tHit all:\n\t\t+T1\n\t\t+T2 Wait 1s\n\t\t---\n";
const char* brokenScript = "Title Broken\nSequence start:\n\tWait 1\n\tJump around\n";

TEST_F(Checker, AGoodScriptIsOkWithTitleAndElementCount) {
    const std::string good = Write("good.stage", goodScript);
    const Result r = Run({good});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, good + ": ok (title \"Two targets\", 5 elements)\n");
}

TEST_F(Checker, ABrokenScriptGivesFileLineAndTheMessagesFirstLine) {
    const std::string good = Write("good.stage", goodScript);
    const std::string broken = Write("broken.stage", brokenScript);
    // The broken script comes first, to show that an error doesn't keep the next file from being
    // checked.
    const Result r = Run({broken, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, broken + ":4: error: Error parsing headers: Uknown command 'Jump around'.\n" + good +
                         ": ok (title \"Two targets\", 5 elements)\n");
}

TEST_F(Checker, UnreadableFilesAreNamedAndExitTwo) {
    const std::string good = Write("good.stage", goodScript);
    const std::string broken = Write("broken.stage", brokenScript);
    // Only the path is made; nothing is written there.
    const std::string missing = (folder / "missing.stage").string();
    // The unreadable file stands in the middle, so both the order of the files and the worse
    // result are put to the test.
    const Result r = Run({good, missing, broken});
    EXPECT_EQ(r.status, 2); // an unreadable file outweighs a broken one
    EXPECT_NE(r.err.find(missing + ": error: cannot read file: No such file or directory"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find(broken + ":4: error:"), std::string::npos); // the other files are still checked
    // A folder exists but can't be read as a script, so it gets a message of its own and the same
    // exit code.
    const Result dir = Run({folder.string()});
    EXPECT_EQ(dir.status, 2);
    EXPECT_NE(dir.err.find(folder.string() + ": error: cannot read file: is a folder"), std::string::npos);
}

TEST_F(Checker, UsageErrorsExitTwo) {
    // Three ways to call it wrongly: no arguments, an option without a file, and an unknown option
    // next to a file name.
    for (std::initializer_list<std::string> args :
         {std::initializer_list<std::string>{}, std::initializer_list<std::string>{"--json"},
          std::initializer_list<std::string>{"--strict", "x.stage"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("usage: kickrange-check"), std::string::npos) << r.err;
        // Usage errors go to standard error alone, so a script that reads the output gets nothing
        // to parse.
        EXPECT_TRUE(r.out.empty());
    }
    // Asking for help is no error, unlike the calls above.
    EXPECT_EQ(Run({"--help"}).status, 0);
}

TEST_F(Checker, UnknownEffectNamesAreWarningsNotErrors) {
    // The 2 elements are the main sequence and the target; the misspelt effect doesn't cost the
    // target its place.
    const std::string script = Write("effects.stage", "Sequence start:\n\t+T1 Effect Slowmo\n");
    const Result r = Run({script});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, script + ": warning: There's no effect named 'Slowmo'\n" + script +
                         ": ok (no title, 2 elements)\n");
}

TEST_F(Checker, HeaderOnlyReadsWhatTheProgressionMapReads) {
    // One faulty command and, after it, a header line: the first tells whether the sequence is
    // read, the second whether reading goes on beyond it.
    const std::string script =
        Write("late.stage", "Title Late bonus\nSequence start:\n\tJump around\nBonus level\n");
    const Result full = Run({"--json", script});
    EXPECT_EQ(full.status, 1);
    const Result header = Run({"--json", "--header-only", script});
    EXPECT_EQ(header.status, 0);
    const auto json = nlohmann::json::parse(header.out);
    EXPECT_EQ(json[0]["stage"]["title"], "Late bonus");
    // False although the script says "Bonus level": that line comes after the sequence start,
    // where the header-only reading has stopped.
    EXPECT_EQ(json[0]["stage"]["bonusLevel"], false);
    EXPECT_TRUE(json[0]["stage"]["sequences"]["main"].is_null());
    EXPECT_EQ(Run({"--header-only", script}).out, script + ": ok (title \"Late bonus\", header only)\n");
}

TEST_F(Checker, JsonDescribesEveryFileInArgumentOrder) {
    const std::string good = Write("good.stage", goodScript);
    const std::string broken = Write("broken.stage", brokenScript);
    const Result r = Run({"--json", broken, good});
    EXPECT_EQ(r.status, 1);
    const auto json = nlohmann::json::parse(r.out);
    // Asserted because json[0] and json[1] are used below.
    ASSERT_EQ(json.size(), 2u);

    const auto& failed = json[0];
    EXPECT_EQ(failed["file"], broken);
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["line"], 4);
    EXPECT_EQ(failed["lineContent"], "Sequence start:");
    // The stage is named after its file, without folder and extension.
    EXPECT_EQ(failed["error"],
              "Error parsing headers: Uknown command 'Jump around'.\nFile: UNKNOWN\nLine 4: Jump "
              "around\nFile: broken\nLine 4: Sequence start:");

    const auto& ok = json[1];
    EXPECT_EQ(ok["file"], good);
    EXPECT_EQ(ok["ok"], true);
    const auto& stage = ok["stage"];
    EXPECT_EQ(stage["title"], "Two targets");
    EXPECT_TRUE(stage["message"].is_null());
    // The script gives no ball count, so these are the defaults; the first is the largest 32-bit
    // int.
    EXPECT_EQ(stage["balls"], nlohmann::json::array({2147483647, 0, 0}));
    EXPECT_EQ(stage["timerMode"], "Disabled");
    EXPECT_EQ(stage["comboMode"], "On");
    EXPECT_EQ(stage["ballTTL"], 3.0);
    ASSERT_EQ(stage["grades"].size(), 4u);
    // "0 stars: any" makes grade 0 reachable, while grade 3 has no line in the script and so
    // counts as impossible.
    EXPECT_EQ(stage["grades"][0]["impossible"], false);
    EXPECT_EQ(stage["grades"][3]["impossible"], true);
    // Pins the number of fields in a grade; adding one to the output means changing this line.
    EXPECT_EQ(stage["grades"][0].size(), 9u);
    // A sequence the script lacks is null, but the custom sequences stay an object even when there
    // are none.
    EXPECT_TRUE(stage["sequences"]["setup"].is_null());
    EXPECT_TRUE(stage["customSequences"].is_object());

    const auto& main = stage["sequences"]["main"];
    EXPECT_EQ(main["element"], "BasicSequence");
    EXPECT_EQ(main["filter"], "Always");
    const auto& hit = main["children"][0];
    EXPECT_EQ(hit["element"], "HitSequence");
    // "Hit all" sets countAll and leaves the number at 0; both fields are compared as a whole, so
    // an extra field would fail.
    EXPECT_EQ(hit["fields"], nlohmann::json({{"countAll", true}, {"specifiedHits", 0}}));
    ASSERT_EQ(hit["children"].size(), 3u);
    const auto& waiting = hit["children"][1];
    EXPECT_EQ(waiting["element"], "ShowTarget");
    EXPECT_EQ(waiting["text"], "Show target (T2)");
    EXPECT_FALSE(waiting.contains("children")); // only blocks list children
    EXPECT_EQ(waiting["fields"]["TargetTag"], "T2");
    // "Wait 1s" shows up twice: as blocking and as the timeout of 1.0.
    EXPECT_EQ(waiting["fields"]["blocking"], true);
    EXPECT_EQ(waiting["fields"]["customTimeout"], 1.0);
    EXPECT_TRUE(waiting["fields"]["effect"].is_null());
    EXPECT_EQ(hit["children"][2]["fields"]["blockShooting"], false);
}

TEST_F(Checker, TheWorkedExampleChecksClean) {
    // Reads the shipped file itself, so the fixed child positions below must follow any change to
    // that script.
    const Result r = Run({"--json", KICKRANGE_SOURCE_DIR "/data/stages/examples/double-wall.stage"});
    EXPECT_EQ(r.status, 0) << r.out;
    const auto json = nlohmann::json::parse(r.out);
    const auto& stage = json[0]["stage"];
    EXPECT_EQ(stage["comboMode"], "FailSafe");
    EXPECT_EQ(stage["timerMode"], "GradeAtTheEnd");
    const auto& go = stage["sequences"]["main"]["children"][0];
    // Compared exactly: 0.8 has to be printed as such, because a float widened to double would
    // read 0.800000011920929.
    EXPECT_EQ(go["fields"]["Color"], nlohmann::json::array({1.0, 0.8, 0.0, 1.0}));
    const auto& second = stage["sequences"]["main"]["children"][2]["children"][0];
    EXPECT_EQ(second["filter"], "FirstTimeOnly");
    EXPECT_EQ(second["fields"]["effect"], "SlowMotion");
    // The exit code alone isn't enough here, since an unknown effect name gives a warning and
    // still exits 0.
    EXPECT_TRUE(json[0]["warnings"].empty());
}

} // namespace
