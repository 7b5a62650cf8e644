// Replays of the shipped game: the automatic player's run of every campaign stage and of survival
// is recorded and plays back to the same report; a replay edited by one pointer event stops
// --verify where the game parted; a replay made on other data is refused naming the file; a
// damaged one names its line.
#include "ProgramRun.h"

#include "Platform/Assets.h"
#include "Platform/Fields.h"
#include "Platform/Layers.h"
#include "ProgressionScene/LevelData.h"
#include "ProgressionScene/ProgressionData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The whole file as one string. A file that can't be opened gives an empty string rather than an
// error, so a missing replay shows up in the checks on its text.
std::string ReplayText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Element i is line i + 1 of the file, the number the program's messages use. The newline at the
// end of the file adds no empty element, so the last element is the recording's last line.
std::vector<std::string> ReplayLines(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(ReplayText(p));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Ends every line with a newline, the last one too. A file that must stop in the middle of a line
// can't be written with this.
void WriteReplayLines(const fs::path& p, const std::vector<std::string>& lines) {
    std::ofstream out(p);
    for (const std::string& l : lines)
        out << l << '\n';
}

// Wall time differs between two otherwise equal runs, so it is dropped before reports are
// compared. The parse doesn't throw: a missing or broken report comes back as a discarded value,
// and the caller has to check is_object() first.
Json ReportWithoutWallTime(const fs::path& p) {
    Json j = Json::parse(ReplayText(p), nullptr, false);
    if (j.is_object()) j.erase("wallSeconds");
    return j;
}

// Owns one temporary folder holding a recording, its saves and both reports, and deletes it at the
// end. The process id and the tag make up the folder's name; two live objects with the same tag in
// one process would wipe each other's files.
class ReplayRun {
public:
    explicit ReplayRun(const std::string& tag) {
        dir = fs::temp_directory_path() / ("kickrange-replayrun-" + std::to_string(getpid()) + "-" + tag);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ReplayRun() { fs::remove_all(dir); }

    // The automatic player's run, recorded; its report beside it.
    ProgramResult Record(const std::string& args) {
        // The seed is fixed here; the scene and the length come from the caller in `args`.
        return RunProgram("kickrange", "--headless --autoplay --seed 11 --save-dir '" +
                                           (dir / "save").string() + "' --record '" + Replay().string() +
                                           "' --report '" + (dir / "recorded.json").string() + "' " + args);
    }
    ProgramResult Verify(const fs::path& replay, const std::string& extra = "") {
        // Writes its report under another name than Record does, so both are there to compare
        // afterwards.
        return RunProgram("kickrange", "--headless --replay '" + replay.string() + "' --verify --report '" +
                                           (dir / "replayed.json").string() + "' " + extra);
    }
    fs::path Replay() const { return dir / "run.replay"; }
    fs::path dir;
};

// One row of the test table: a scene and the LocalID of the stage in it to play. PrintTo makes
// failures read like "range 2" instead of raw bytes.
struct StageRun {
    std::string Scene;
    int Stage = -1; // -1: survival
    friend void PrintTo(const StageRun& r, std::ostream* os) { *os << r.Scene << " " << r.Stage; }
};

// Called while the tests are being registered, before any of them runs, and again by
// CoverEveryCampaignStage. It therefore sets the data folder itself instead of relying on a
// fixture.
std::vector<StageRun> ShippedRuns() {
    std::vector<StageRun> runs;
    Assets::SetDataDir(DataDir());
    Layers::LoadFromDataDir();
    ProgressionData::Detached map = ProgressionData::LoadDetached();
    // A map that doesn't load leaves only the survival run, a table of one, which
    // CoverEveryCampaignStage then fails.
    if (map.Data)
        for (const LevelData& level : map.Data->Stages())
            runs.push_back({level.SceneName, level.LocalID});
    runs.push_back({"survival", -1});
    return runs;
}

class ShippedReplay : public ::testing::TestWithParam<StageRun> {};
} // namespace

TEST(ShippedReplays, CoverEveryCampaignStage) {
    // The table below comes from the map; a map that lists nothing would test nothing.
    EXPECT_GE(ShippedRuns().size(), 10u);
}

TEST_P(ShippedReplay, PlaysBackToTheSameReport) {
    const StageRun& run = GetParam();
    // The tag differs for each run, such as "range2" or "survival-1", so cases don't share a
    // folder.
    ReplayRun r(run.Scene + std::to_string(run.Stage));
    // One stage's time, and a bit of the next where the player gets there.
    const std::string args = run.Stage < 0
                                 ? "--scene survival --seconds 90"
                                 : fmt::format("--scene {} --stage {} --seconds 75", run.Scene, run.Stage);
    ProgramResult recorded = r.Record(args);
    ASSERT_EQ(recorded.ExitCode, 0) << recorded.Output;
    const std::string replay = ReplayText(r.Replay());
    EXPECT_NE(replay.find("\"e\":\"up\""), std::string::npos) << "the player's kicks were not recorded";
    // Without checks in the recording, a clean --verify would prove little.
    EXPECT_NE(replay.find("\"check\""), std::string::npos);
    ProgramResult replayed = r.Verify(r.Replay());
    ASSERT_EQ(replayed.ExitCode, 0) << replayed.Output;
    EXPECT_NE(replayed.Output.find("played as recorded"), std::string::npos) << replayed.Output;
    const Json a = ReportWithoutWallTime(r.dir / "recorded.json"),
               b = ReportWithoutWallTime(r.dir / "replayed.json");
    // Has to come before the comparison: a report that wasn't written isn't an object, and two
    // reports with no stages would be equal without showing anything.
    ASSERT_TRUE(a.is_object() && a.contains("stages"));
    EXPECT_GT(a["stages"].size(), 0u);
    EXPECT_EQ(a, b);
    // The replay played on its own copy of the saves: the recorded run's folder is as it left it.
    EXPECT_FALSE(fs::exists(r.dir / "save" / "replays"));
}

// Test names may hold only letters, digits and underscores, so survival can't get its -1 appended
// as the stages get their number.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedReplay, ::testing::ValuesIn(ShippedRuns()), [](const auto& info) {
    return info.param.Stage < 0 ? std::string("survival")
                                : info.param.Scene + std::to_string(info.param.Stage);
});

// One recorded run of the first campaign stage, edited in several ways.
class EditedReplay : public ::testing::Test {
protected:
    // Recorded once for the suite, as a run takes a while. The tests share `run` and `lines`, so
    // each edits a copy and writes it under a new name.
    static void SetUpTestSuite() {
        run = new ReplayRun("edited");
        ProgramResult r = run->Record("--scene range --seconds 40");
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        lines = ReplayLines(run->Replay());
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    // The line must have an "f" field: without a match m[1] is empty and stoll throws.
    static int64_t FrameOf(const std::string& line) {
        std::smatch m;
        std::regex_search(line, m, std::regex("\"f\":(\\d+)"));
        return std::stoll(m[1]);
    }
    // Writes beside the original recording and replaces a file of the same name, so `name` must
    // not be "run.replay".
    static fs::path Edited(const std::string& name, const std::vector<std::string>& edited) {
        const fs::path p = run->dir / name;
        WriteReplayLines(p, edited);
        return p;
    }
    static inline ReplayRun* run = nullptr;
    static inline std::vector<std::string> lines;
};

TEST_F(EditedReplay, OnePointerEventMovedStopsVerifyAtTheNextCheck) {
    // The last move of a kick's drag, moved 150 pixels: the ball flies elsewhere. The checks
    // before it still pass; the first one after the kick flies differs.
    size_t kickUp = 0;
    // Finds the first release directly after a move. Zero can mean "not found" because index 0 has
    // no line before it and never matches.
    for (size_t i = 0; i < lines.size() && !kickUp; ++i)
        if (lines[i].find("\"e\":\"up\"") != std::string::npos && i > 0 &&
            lines[i - 1].find("\"e\":\"move\"") != std::string::npos)
            kickUp = i;
    ASSERT_GT(kickUp, 0u) << "no kick in the recording";
    std::vector<std::string> edited = lines;
    const size_t move = kickUp - 1;
    const int64_t frame = FrameOf(edited[move]);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(edited[move], m, std::regex("\"x\":([-0-9.e]+)")));
    // Read before edited[move] is replaced below, since m points into that string.
    const float x = std::stof(m[1]);
    edited[move] =
        std::regex_replace(edited[move], std::regex("\"x\":[-0-9.e]+"), fmt::format("\"x\":{}", x - 150));
    // The release gets the same x as the move: with 640 recorded, both become 490. Left alone, it
    // would end the drag at the recorded point again.
    edited[kickUp] =
        std::regex_replace(edited[kickUp], std::regex("\"x\":[-0-9.e]+"), fmt::format("\"x\":{}", x - 150));
    ProgramResult r = run->Verify(Edited("moved.replay", edited));
    EXPECT_EQ(r.ExitCode, 1) << r.Output;
    // The groups are the frame, the field that differs, the recorded value and the replayed one.
    // They point into r.Output, which has to stay unchanged while m is in use.
    ASSERT_TRUE(std::regex_search(
        r.Output, m, std::regex("frame (\\d+): \"(\\w+)\" differs: recorded (.+), replayed (.+)")))
        << r.Output;
    const int64_t stopped = std::stoll(m[1]);
    // The first check at or after the kick: the ball is launched a moment after the release.
    int64_t firstCheck = -1;
    for (const std::string& l : lines)
        if (l.find("\"check\"") != std::string::npos && FrameOf(l) >= frame) {
            firstCheck = FrameOf(l);
            break;
        }
    EXPECT_EQ(stopped, firstCheck) << r.Output;
    EXPECT_NE(m[3], m[4]);
}

TEST_F(EditedReplay, ATapMovedOffItsButtonStopsVerifyAtTheTapsFrame) {
    // The message's dismiss tap, moved into a corner: the press the recording made is missing.
    size_t press = 0;
    for (size_t i = 0; i < lines.size() && !press; ++i)
        if (lines[i].find("\"ui\"") != std::string::npos) press = i;
    ASSERT_GT(press, 0u) << "no UI press in the recording";
    const int64_t frame = FrameOf(lines[press]);
    std::vector<std::string> edited = lines;
    // Every pointer event of that frame goes to (2, 2), not just one, so none of them is left on
    // the button.
    for (std::string& l : edited)
        if (l.find("\"e\":") != std::string::npos && FrameOf(l) == frame)
            l = std::regex_replace(std::regex_replace(l, std::regex("\"x\":[-0-9.e]+"), "\"x\":2"),
                                   std::regex("\"y\":[-0-9.e]+"), "\"y\":2");
    ProgramResult r = run->Verify(Edited("tap.replay", edited));
    EXPECT_EQ(r.ExitCode, 1) << r.Output;
    EXPECT_NE(r.Output.find(fmt::format("frame {}: \"ui\" differs", frame)), std::string::npos) << r.Output;
}

TEST_F(EditedReplay, ChangedDataIsRefusedNamingTheFiles) {
    const fs::path data = run->dir / "data";
    // The edits below are made to a full copy, never to the shipped data: one file grows by a
    // newline, one is removed, the rest stay equal.
    fs::copy(DataDir(), data, fs::copy_options::recursive);
    {
        // The inner block closes the stream, so the newline is on disk before the program reads
        // the file.
        std::ofstream stage(data / "stages" / "range" / "01-warehouse.stage", std::ios::app);
        stage << "\n";
    }
    fs::remove(data / "templates" / "target.json");
    ProgramResult r = run->Verify(run->Replay(), "--data '" + data.string() + "'");
    // Status 2 is for a replay that is refused; the tests above expect 1 for one that played and
    // differed.
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("recorded on other game data"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("stages/range/01-warehouse.stage (recorded"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("templates/target.json (recorded"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("now missing"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("scenes.json ("), std::string::npos) << "an unchanged file was named:\n"
                                                                 << r.Output;
    fs::remove_all(data);
}

TEST_F(EditedReplay, DamagedFilesNameTheirLine) {
    std::vector<std::string> cut(lines.begin(), lines.begin() + 10);
    cut.back().resize(cut.back().size() / 2);
    const fs::path p = run->dir / "cut.replay";
    {
        std::ofstream out(p);
        // No newline after the last line, so the file stops mid-line. WriteReplayLines would add
        // one.
        for (size_t i = 0; i < cut.size(); ++i)
            out << cut[i] << (i + 1 < cut.size() ? "\n" : "");
    }
    ProgramResult r = run->Verify(p);
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("cut.replay line 10: the line is cut off"), std::string::npos) << r.Output;

    std::vector<std::string> bad = lines;
    bad[5] = "{\"f\":" + std::to_string(FrameOf(bad[4])) + ",\"e\":\"down\",\"id\":0}";
    r = run->Verify(Edited("bad.replay", bad));
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("bad.replay line 6: \"x\" is missing"), std::string::npos) << r.Output;

    // Without its end line (a session that did not end) it still plays, up to its last frame.
    std::vector<std::string> open(lines.begin(), lines.end() - 1);
    r = run->Verify(Edited("open.replay", open));
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_NE(r.Output.find("stops without its end line"), std::string::npos) << r.Output;
}

TEST_F(EditedReplay, ReplayOptionsThatWouldChangeItsStartAreRefused) {
    // Each option is tried alone, so a failure tells which one was let through.
    for (const char* option : {"--seed 3", "--scene survival", "--stage 1", "--frames 10"}) {
        ProgramResult r = run->Verify(run->Replay(), option);
        EXPECT_EQ(r.ExitCode, 2) << option << ": " << r.Output;
        EXPECT_NE(r.Output.find("leave out"), std::string::npos) << option << ": " << r.Output;
    }
    // --verify with no --replay has nothing to check against.
    ProgramResult r = RunProgram("kickrange", "--headless --verify");
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    r = RunProgram("kickrange", "--headless --scene range --record '" + (run->dir / "x.replay").string() +
                                    "' --stage-script '" +
                                    (DataDir() / "stages" / "range" / "02-garden.stage").string() + "'");
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
    EXPECT_NE(r.Output.find("--record cannot keep a --stage-script run"), std::string::npos) << r.Output;
    // Plain playback this time, without --headless or --verify; only the exit status is checked.
    r = RunProgram("kickrange", "--replay '" + run->Replay().string() + "' --speed 9");
    EXPECT_EQ(r.ExitCode, 2) << r.Output;
}
