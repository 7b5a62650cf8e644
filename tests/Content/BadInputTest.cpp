// Broken copies of the shipped data, edited player files and wrong flags, each given to the game
// program as a player or designer would: the exit code, a message that names the place (file and
// line, file and object and field, or the flag), and the player's stored progress still there.
#include "ProgramRun.h"

#include "Platform/Fields.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Reads in binary mode so comparisons are byte for byte. A file that cannot be opened gives an
// empty string, which then fails the caller's comparison or makes `Json::parse` throw.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the game
// started later sees the whole text. An existing file is truncated; a missing parent folder is not
// created.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Replaces the first `from` in the file; the row is wrong when the shipped file has no such text.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const auto at = text.find(from);
    // A failed ASSERT returns from this helper alone, before the write, so the file stays as it
    // was. The test body has to look for the failure itself, which it does with `HasFatalFailure`
    // after `Break`.
    ASSERT_NE(at, std::string::npos) << file << " has no '" << from << "'";
    text.replace(at, from.size(), to);
    WriteText(file, text);
}

// Puts `entry` first in the components of the object that carries the campaign's GameManager.
void InsertBeforeManager(const fs::path& sceneFile, const Json& entry) {
    Json scene = Json::parse(ReadText(sceneFile));
    // Depth-first search that returns true once the entry is in place. It is a `std::function`
    // captured by reference because the lambda has to call itself for the children.
    std::function<bool(Json&)> visit = [&](Json& objects) {
        for (Json& o : objects) {
            // `contains` comes first because `[]` on a non-const JSON object would add a null
            // member for a missing key and so change the scene. In the inner loop `is_object`
            // guards `value`, which throws on anything but an object.
            if (o.contains("components"))
                for (const Json& c : o["components"])
                    if (c.is_object() && c.value("type", "") == "GameManager") {
                        // The insert invalidates the iterators of the loop running over this same
                        // array, so the return right after it is required, not just a shortcut.
                        o["components"].insert(o["components"].begin(), entry);
                        return true;
                    }
            if (o.contains("children") && visit(o["children"])) return true;
        }
        return false;
    };
    ASSERT_TRUE(visit(scene["objects"])) << sceneFile << " has no GameManager";
    WriteText(sceneFile, scene.dump(2));
}

// Puts a chain of objects `depth` deep first in the scene's objects.
void NestObjects(const fs::path& sceneFile, int depth) {
    Json scene = Json::parse(ReadText(sceneFile));
    // Built from the inside out: this is the innermost object, and each pass wraps it in a parent.
    // The loop starts at 1, so depth 100 means 99 wraps and 100 objects in total.
    Json chain = Json{{"name", "Deep"}};
    for (int i = 1; i < depth; ++i)
        chain = Json{{"name", "Deep"}, {"children", Json::array({chain})}};
    scene["objects"].insert(scene["objects"].begin(), chain);
    WriteText(sceneFile, scene.dump());
}

// Stage text with one block inside the other, where nesting is given by tabs. Depth 2 yields "Hit
// all:" after one tab, "Hit all:" after two tabs and "+A.0" after three, so the innermost block is
// not empty.
std::string NestedBlocks(int depth) {
    std::string s = "Title Deep\nRegular balls 5\nSequence start:\n";
    for (int i = 1; i <= depth; ++i)
        s += std::string(static_cast<size_t>(i), '\t') + "Hit all:\n";
    return s + std::string(static_cast<size_t>(depth) + 1, '\t') + "+A.0\n";
}

// At namespace scope because the row's `Break` opens it and its `Stored` closes it, and the two
// are separate functions with nothing else in common.
int heldLock = -1; // the lock of "another copy", held by the test while the game runs

// What every row starts from: an account with progress, as a player would have it.
const char* const StoredFile = R"({
  "dataVersion": 2,
  "account.dukats": 77,
  "score.highscore": 4321,
  "progression.levels.range_0": 2
})";

// One row of the table, filled by position, so the order of the fields matters to the whole list
// in `Rows`. `Stored` has no initializer: a row that left it out would make the test throw
// `std::bad_function_call` when it calls it.
struct BadInput {
    const char* Name;
    // Runs after the fixture has made fresh copies and before the game starts, so it may edit,
    // delete or replace anything in the two folders.
    std::function<void(const fs::path& data, const fs::path& save)> Break;
    // Appended after the common flags. The text `{save}` stands for the row's save folder, whose
    // path is not known when the table is built.
    std::string Arguments;
    // In these rows 2 is a refusal at start-up, 1 a run that ended as failed, and 0 a run that
    // coped with the input and reported it where a message is listed. Expecting 2 also turns on
    // the length check on the output.
    int ExitCode;
    std::vector<std::string> Message; // each piece must be in the output
    // Checks of the player data afterwards; by default the file must still be the stored one.
    std::function<void(const fs::path& save)> Stored;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages instead of a dump of its bytes.
    friend void PrintTo(const BadInput& row, std::ostream* os) { *os << row.Name; }
};

// Compares the bytes, so even a save with equal values but other spacing or key order fails. It
// fits the rows that must be refused before the game writes player data.
void StoredUnchanged(const fs::path& save) {
    EXPECT_EQ(ReadText(save / "player-data.json"), StoredFile);
}

// For rows in which the game runs and may save again: other keys may be added or corrected, but
// the score and the level must survive. The fallbacks 0 and -1 differ from the expected 4321 and
// 2, so a missing key fails too. Dukats are left out because some rows damage that value on
// purpose.
void StoredProgressKept(const fs::path& save) {
    const Json stored = Json::parse(ReadText(save / "player-data.json"));
    EXPECT_EQ(stored.value("score.highscore", 0), 4321);
    EXPECT_EQ(stored.value("progression.levels.range_0", -1), 2);
}

const std::string Range = "--scene range --frames 30";
const std::string Survival = "--scene survival --frames 30";

std::vector<BadInput> Rows() {
    auto stage = [](const char* file, std::string from, std::string to) {
        // Captures by value because the returned function runs long after `stage` has returned.
        // `file` is copied as a bare pointer, so pass a string literal, with its path relative to
        // the stages folder.
        return [=](const fs::path& data, const fs::path&) { Replace(data / "stages" / file, from, to); };
    };
    auto storedAs = [](std::string text) {
        // Replaces the whole stored file, so a row that checks with `StoredProgressKept` must
        // repeat the score and level in its own text.
        return [=](const fs::path&, const fs::path& save) { WriteText(save / "player-data.json", text); };
    };
    // For rows whose bad input lies in the arguments alone.
    auto none = [](const fs::path&, const fs::path&) {};
    return {
        {"ball count that is not a number",
         stage("range/01-warehouse.stage", "Regular balls 15", "Regular balls many"),
         Range,
         2,
         {"01-warehouse", "Line 4: Regular balls many"},
         StoredUnchanged},
        {"time limit with an unknown ending",
         stage("range/01-warehouse.stage", "Time limit 60s then grade", "Time limit 60s then explode"),
         Range,
         2,
         {"01-warehouse", "Line 5: Time limit 60s then explode"},
         StoredUnchanged},
        {"grade with an unknown letter",
         stage("range/02-garden.stage", "1 star: T", "1 star: Q4 T"),
         Range,
         2,
         {"02-garden", "CampaignPlaylist\"[1]", "Line 7: 1 star: Q4"},
         StoredUnchanged},
        {"unknown command in a later stage",
         stage("range/03-ice-hall.stage", "Sequence start:\n", "Sequence start:\n\tKick harder\n"),
         Range,
         2,
         {"03-ice-hall", "Kick harder"},
         StoredUnchanged},
        {"stage without a main sequence",
         stage("range/01-warehouse.stage", "Sequence start:", "[Sequence] Main"),
         Range,
         2,
         {"01-warehouse", "no \"Sequence start:\" block"},
         StoredUnchanged},
        {"blocks nested 200 deep",
         [](const fs::path& data, const fs::path&) {
             WriteText(data / "stages/range/01-warehouse.stage", NestedBlocks(200));
         },
         Range,
         2,
         {"01-warehouse", "nested more than 64 deep"},
         StoredUnchanged},
        {"component entry that is not an object",
         [](const fs::path& data, const fs::path&) { InsertBeforeManager(data / "scenes/range.json", 42); },
         Range,
         2,
         {"range.json", "components[0]", "must be a JSON object"},
         StoredUnchanged},
        {"component type that is not a text",
         [](const fs::path& data, const fs::path&) {
             InsertBeforeManager(data / "scenes/range.json", Json{{"type", 5}});
         },
         Range,
         2,
         {"range.json", "components[0]", "field \"type\""},
         StoredUnchanged},
        {"survival stage with a broken header",
         stage("survival/01-dock.stage", "Ball TTL 3s", "Ball TTL 3s\nTime limit 60s then explode"),
         Survival,
         0,
         {"01-dock", "Line 6: Time limit 60s then explode"},
         StoredProgressKept},
        {"objects nested 100 deep in a campaign scene",
         [](const fs::path& data, const fs::path&) { NestObjects(data / "scenes/range.json", 100); },
         Range,
         2,
         {"range.json", "Deep/Deep", "nested more than 64 deep"},
         StoredUnchanged},
        {"objects nested 100 deep in the survival scene",
         [](const fs::path& data, const fs::path&) { NestObjects(data / "scenes/survival.json", 100); },
         Survival,
         2,
         {"survival.json", "Deep/Deep", "nested more than 64 deep"},
         StoredUnchanged},
        // Started as a plain scene, the campaign is not checked before it loads: the broken stage
        // shows in play, and the run must end as failed instead of idling and exiting 0.
        {"broken stage found only in play",
         [](const fs::path& data, const fs::path&) {
             // Lists the campaign's scene file a second time under the name "plain" and another
             // kind. The new entry goes first in the array, and its trailing comma joins it to the
             // shipped entries.
             Replace(
                 data / "scenes.json", "\"scenes\": [",
                 "\"scenes\": [{\"name\": \"plain\", \"file\": \"scenes/range.json\", \"kind\": \"other\"},");
             Replace(data / "stages/range/01-warehouse.stage", "Regular balls 15", "Regular balls many");
         },
         "--scene plain --frames 30",
         1,
         {"01-warehouse", "Line 4: Regular balls many", "cannot be played"},
         StoredProgressKept},
        {"scene list that is not JSON",
         [](const fs::path& data, const fs::path&) { WriteText(data / "scenes.json", "{\"scenes\": ["); },
         Range,
         2,
         {"scenes.json"},
         StoredUnchanged},
        {"room template that is not JSON",
         [](const fs::path& data, const fs::path&) {
             WriteText(data / "templates/range-room1-warehouse.json", "{");
         },
         Range,
         2,
         {"range-room1-warehouse.json"},
         StoredUnchanged},

        {"Dukats stored as a text",
         storedAs(R"({"dataVersion": 2, "account.dukats": "abc", "score.highscore": 4321,
            "progression.levels.range_0": 2})"),
         Range,
         0,
         {"\"account.dukats\" holds \"abc\", which is not an integer"},
         StoredProgressKept},
        {"values the rules cannot hold",
         storedAs(
             R"({"dataVersion": 2, "account.dukats": 1e308, "account.balls_1": -5, "score.highscore": 4321,
            "progression.levels.range_0": 2, "progression.levels.range_1": 99})"),
         Range,
         0,
         {"\"account.dukats\" holds 1e+308, outside 0..2147483647", "\"account.balls_1\" holds -5",
          "\"progression.levels.range_1\" holds 99, outside -1..3; using 3"},
         [](const fs::path& save) {
             StoredProgressKept(save);
             const Json stored = Json::parse(ReadText(save / "player-data.json"));
             // The out-of-range values are moved to the nearest limit: 1e308 becomes 2147483647,
             // -5 becomes 0 and 99 becomes 3. Each fallback differs from its expected value, so a
             // key dropped from the file does not pass as corrected.
             EXPECT_EQ(stored.value("account.dukats", 0), 2147483647);
             EXPECT_EQ(stored.value("account.balls_1", -1), 0);
             EXPECT_EQ(stored.value("progression.levels.range_1", -1), 3);
         }},
        {"player data that is not JSON",
         storedAs("{\"dataVersion\": 2, \"account.dukats\""),
         Range,
         0,
         {"is damaged", "player-data.json.damaged"},
         [](const fs::path& save) {
             // The set-aside copy must hold the unreadable text exactly, so that nothing the
             // player had is lost.
             EXPECT_EQ(ReadText(save / "player-data.json.damaged"),
                       "{\"dataVersion\": 2, \"account.dukats\"");
         }},
        {"player data with a number past the double range",
         storedAs(R"({"dataVersion": 2, "score.highscore": 4321, "account.dukats": 1e400})"),
         Range,
         0,
         {"is damaged", "number overflow"},
         [](const fs::path& save) {
             // With exceptions turned off, `parse` returns a discarded value instead of throwing.
             // This shows that the copy still holds the unreadable 1e400 and was not rewritten in
             // a repaired form.
             EXPECT_EQ(Json::parse(ReadText(save / "player-data.json.damaged"), nullptr, false, true)
                           .is_discarded(),
                       true);
             // The score can still be found in the text even though the file does not parse as a
             // whole.
             EXPECT_NE(ReadText(save / "player-data.json.damaged").find("4321"), std::string::npos);
         }},
        {"player data nested 100000 deep",
         storedAs("{\"dataVersion\": 2, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}"),
         Range,
         0,
         {"is damaged", "nest more than 64 levels"},
         [](const fs::path& save) { EXPECT_TRUE(fs::exists(save / "player-data.json.damaged")); }},
        {"temporary files of killed saves",
         [](const fs::path&, const fs::path& save) {
             // The two names share a prefix and differ in the ending: "Ab12Yz" has six characters
             // and must be removed, "notours" has seven and must stay. The second file guards
             // against a clean-up that matches the prefix alone.
             WriteText(save / ".player-data.json.Ab12Yz", "{\"half");
             WriteText(save / ".player-data.json.notours", "kept");
         },
         Range,
         0,
         {"Removed", ".player-data.json.Ab12Yz"},
         [](const fs::path& save) {
             StoredProgressKept(save);
             EXPECT_FALSE(fs::exists(save / ".player-data.json.Ab12Yz"));
             EXPECT_TRUE(fs::exists(save / ".player-data.json.notours"));
         }},

        {"stage title that is not UTF-8, with a report",
         stage("range/01-warehouse.stage", "Title The warehouse", "Title The \xff\xfewarehouse"),
         "--scene range --frames 30 --report '{save}/report.json'",
         0,
         {},
         [](const fs::path& save) {
             StoredProgressKept(save);
             const Json report = Json::parse(ReadText(save / "report.json"));
             // The bytes 0xFF and 0xFE cannot occur in UTF-8, and each becomes one U+FFFD, hence
             // two in a row. Without the replacement the report could not be valid JSON text, and
             // the parse above would throw.
             EXPECT_EQ(report["stages"][0]["title"], "The \uFFFD\uFFFDwarehouse");
         }},
        {"player data path that is a FIFO",
         [](const fs::path&, const fs::path& save) {
             // `mkfifo` fails when the path exists, so the stored file has to go first. Opening a
             // FIFO for reading normally blocks until a writer appears, so a game that did not
             // check the file type could hang here.
             fs::remove(save / "player-data.json");
             ASSERT_EQ(::mkfifo((save / "player-data.json").c_str(), 0644), 0);
         },
         Range,
         0,
         {"player-data.json is a FIFO, not a regular file",
          "is a FIFO, not a regular file; it is not replaced"},
         [](const fs::path& save) { EXPECT_TRUE(fs::is_fifo(save / "player-data.json")); }},
        {"player data path that is a folder",
         [](const fs::path&, const fs::path& save) {
             fs::remove(save / "player-data.json");
             fs::create_directory(save / "player-data.json");
         },
         Range,
         0,
         {"player-data.json is a folder, not a regular file"},
         [](const fs::path& save) { EXPECT_TRUE(fs::is_directory(save / "player-data.json")); }},
        {"player data over 64 MB",
         [](const fs::path&, const fs::path& save) {
             // 65u << 20 is 68157440 bytes, one megabyte over the limit of 64 named in the
             // message.
             fs::resize_file(save / "player-data.json", 65u << 20); // sparse: no disk, no time
         },
         Range,
         0,
         {"is damaged (it is 65 MB, over the 64 MB", "player-data.json.damaged"},
         [](const fs::path& save) {
             EXPECT_EQ(fs::file_size(save / "player-data.json.damaged"), 65u << 20);
             // A small new file must have taken the place of the large one; `file_size` throws if
             // there is none.
             EXPECT_LT(fs::file_size(save / "player-data.json"), 4096u);
         }},
        {"player data behind a symbolic link",
         [](const fs::path&, const fs::path& save) {
             fs::create_directory(save / "elsewhere");
             fs::rename(save / "player-data.json", save / "elsewhere/kept.json");
             // A relative link target is resolved from the folder that holds the link, so this
             // points to the file just moved into `elsewhere`.
             fs::create_symlink("elsewhere/kept.json", save / "player-data.json");
         },
         Range,
         0,
         {},
         [](const fs::path& save) {
             EXPECT_TRUE(fs::is_symlink(save / "player-data.json")) << "the link was replaced by a file";
             const Json stored = Json::parse(ReadText(save / "elsewhere/kept.json"));
             EXPECT_EQ(stored.value("score.highscore", 0), 4321);
             // This key is not in `StoredFile`, so finding it proves that the run saved through
             // the link. The score alone would also be there if nothing had been written.
             EXPECT_TRUE(stored.contains("settings.SensitivityX")) << "the run's save did not reach the file";
         }},
        {"report over a device",
         none,
         "--scene range --frames 30 --report /dev/null",
         1,
         {"cannot write the report to /dev/null", "is a character device, not a regular file"},
         [](const fs::path& save) {
             StoredProgressKept(save);
             // Writing a report by renaming a finished file over the target would, given the
             // rights, turn the device into a plain file.
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
        {"temporary files of a killed report",
         [](const fs::path&, const fs::path& save) { WriteText(save / ".report.json.Xy12Ab", "{\"half"); },
         "--scene range --frames 30 --report '{save}/report.json'",
         0,
         {"Removed", ".report.json.Xy12Ab"},
         [](const fs::path& save) {
             EXPECT_FALSE(fs::exists(save / ".report.json.Xy12Ab"));
             EXPECT_TRUE(fs::exists(save / "report.json"));
         }},
        {"save folder held by another copy",
         [](const fs::path&, const fs::path& save) {
             // The descriptor stays open while the game runs, since closing it would give up the
             // lock. An `flock` belongs to the open file, so the game's own `open` of the same
             // path conflicts with it.
             heldLock = ::open((save / "kickrange.lock").c_str(), O_RDWR | O_CREAT, 0644);
             // `LOCK_NB` makes the row fail at once instead of waiting if the lock cannot be
             // taken.
             ASSERT_EQ(::flock(heldLock, LOCK_EX | LOCK_NB), 0);
             // The message expected below names this process, so its number has to be in the lock
             // file before the game starts.
             const std::string pid = std::to_string(::getpid());
             ASSERT_EQ(::write(heldLock, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
         },
         Range,
         2,
         {"is in use by process " + std::to_string(::getpid()), "--save-dir"},
         [](const fs::path& save) {
             ::close(heldLock);
             StoredUnchanged(save);
         }},
        {"seconds past a week",
         none,
         "--scene range --seconds 1e30",
         2,
         {"--seconds", "more than a week"},
         StoredUnchanged},

        {"aim error NaN",
         none,
         "--scene range --autoplay --aim-error nan",
         2,
         {"--aim-error", "not a finite number"},
         StoredUnchanged},
        {"seconds NaN",
         none,
         "--scene range --seconds nan",
         2,
         {"--seconds", "not a finite number"},
         StoredUnchanged},
        {"seconds infinite",
         none,
         "--scene range --seconds inf",
         2,
         {"--seconds", "not a finite number"},
         StoredUnchanged},
        {"seconds past the float range",
         none,
         "--scene range --seconds 1e39",
         2,
         {"--seconds", "'1e39'"},
         StoredUnchanged},
        {"negative frame count",
         none,
         "--scene range --frames -1",
         2,
         {"--frames", "'-1' is below 0"},
         StoredUnchanged},
        {"negative seed",
         none,
         "--scene range --seed -1",
         2,
         {"--seed", "0 to 2^64-1", "'-1'"},
         StoredUnchanged},
        {"seed past 2^64-1",
         none,
         "--scene range --seed 18446744073709551616",
         2,
         {"--seed", "18446744073709551616"},
         StoredUnchanged},
        {"flag without its value",
         none,
         "--scene range --seconds",
         2,
         {"--seconds", "SECONDS"},
         StoredUnchanged},
    };
}

// Gives each row its own folder with a copy of the shipped data and a save folder, so rows cannot
// affect one another and may run in parallel processes.
class BadInputs : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        // The process number separates test programs running at the same time; the seed and the
        // fixture's address make a clash with another folder less likely still.
        dir = fs::temp_directory_path() / ("kickrange-bad-" + std::to_string(getpid()) + "-" +
                                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        // Clears what a killed earlier run may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        // `Break` edits this copy, so the shipped data stays as it is. The copy creates just the
        // last folder of its target, so `dir` must already exist, which the line above sees to.
        fs::copy(DataDir(), dir / "data", fs::copy_options::recursive);
        WriteText(dir / "save" / "player-data.json", StoredFile);
    }
    // GoogleTest calls this after a failed assertion as well. `remove_all` deletes a symbolic link
    // itself, not what it points to.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};
} // namespace

TEST_P(BadInputs, FailCleanlyNamingThePlaceAndKeepWhatWasStored) {
    const BadInput& row = GetParam();
    row.Break(dir / "data", dir / "save");
    // A fatal failure inside `Break` ends that function but not this test. Without this line the
    // game would run on data that was not broken as intended and give misleading failures.
    ASSERT_FALSE(HasFatalFailure());
    // A fixed seed makes the runs repeatable. Rows that test the flag bring their own, and a
    // second one on the command line would blur which value is being judged.
    const std::string seed = row.Arguments.find("--seed") == std::string::npos ? "--seed 7 " : "";
    std::string arguments = row.Arguments;
    // 6 is the length of `{save}`. The rows put the quotes around it themselves, so a path with
    // spaces stays one argument.
    if (auto at = arguments.find("{save}"); at != std::string::npos)
        arguments.replace(at, 6, (dir / "save").string());
    const ProgramResult r =
        RunProgram("kickrange", "--headless " + seed + "--data '" + (dir / "data").string() +
                                    "' --save-dir '" + (dir / "save").string() + "' " + arguments);
    // EXPECT rather than ASSERT from here on, so a wrong exit code does not hide a missing message
    // or lost player data.
    EXPECT_EQ(r.ExitCode, row.ExitCode) << r.Output;
    for (const std::string& piece : row.Message)
        EXPECT_NE(r.Output.find(piece), std::string::npos) << "no '" << piece << "' in:\n" << r.Output;
    if (row.ExitCode == 2) {
        EXPECT_LT(r.Output.size(), 600u) << "a start-up error is one short message:\n" << r.Output;
    }
    // Comes last because the player data can be judged only after the game has ended and made its
    // final save.
    row.Stored(dir / "save");
}

// GoogleTest accepts only letters, digits and underscores here, so other characters become
// underscores: "seconds NaN" turns into "seconds_NaN". The results must be unique, so two row
// names may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Game, BadInputs, ::testing::ValuesIn(Rows()), [](const auto& info) {
    std::string name;
    // The cast in the loop is needed because `isalnum` is undefined for negative values, which a
    // plain `char` can hold.
    for (const char* c = info.param.Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});
