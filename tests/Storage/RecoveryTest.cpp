// Damaged files, full disks and read-only folders: the player's data is never lost and the log says
// what happened.
#include "StorageTestSupport.h"

#include "Platform/Log.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace StorageTest;

namespace {

// Puts player-data.json, or the disk under it, into a bad state, then uses UserData and checks
// three things: the bytes on disk, the values in memory and the log. The store reads its file at
// the first UserData call, so a test prepares the file before that call. Faults that can be
// injected run in the test process. The file-size limit and the dropped privileges run in a child
// process, because an ordinary process cannot take them back. The child reports its findings as
// Json and the parent makes the assertions.
class StorageRecovery : public ::testing::Test {
protected:
    DataFolder folder;
    const std::string account = R"({
  "dataVersion": 2,
  "account.dukats": 250,
  "score.highscore": 1200
})";
};

struct DamagedCase {
    const char* Name;
    // A std::string and not a C string, because damaged text may contain zero bytes.
    std::string Text;
    const char* Reason; // part of the error line
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.Name; }
};

class StorageDamaged : public StorageRecovery, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(StorageDamaged, IsMovedAsideAndTheGameStartsEmpty) {
    const DamagedCase& c = GetParam();
    folder.Write("player-data.json", c.Text);
    LogCapture log;

    // This first read triggers the load. The default -1 comes back even where the damaged text
    // held part of the key: nothing is salvaged from a broken file.
    EXPECT_EQ(UserData::GetInt("account.dukats", -1), -1);
    EXPECT_EQ(UserData::GetInt("dataVersion", -1), 2);
    // The original name is gone, so the file was moved and not copied, and nothing takes its place
    // until a save.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json.damaged"});
    EXPECT_EQ(folder.Read("player-data.json.damaged"), c.Text) << "moved byte for byte";

    // ASSERT and not EXPECT: the next line takes back() of the captured lines, which is undefined
    // when there are none.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.Lines().back().Text;
    EXPECT_NE(line.find(folder.File("player-data.json").string() + " is damaged"), std::string::npos) << line;
    EXPECT_NE(line.find("moved it to " + folder.File("player-data.json.damaged").string()), std::string::npos)
        << line;
    EXPECT_NE(line.find(c.Reason), std::string::npos) << line;

    // A save after the damage creates a fresh file with only the version and the new key, and must
    // leave the moved file alone.
    UserData::SetInt("account.dukats", 1);
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.ReadJson("player-data.json"), Json::parse(R"({"dataVersion": 2, "account.dukats": 1})"));
    EXPECT_EQ(folder.Read("player-data.json.damaged"), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StorageDamaged,
    ::testing::Values(DamagedCase{"Truncated", "{\n  \"dataVersion\": 2,\n  \"account.duk", "line 3, column"},
                      DamagedCase{"Empty", "", "line 1, column 1"},
                      DamagedCase{"Garbage", std::string("\0\x01\xff\xfe junk", 9), "parse error"},
                      DamagedCase{"Array", "[1, 2, 3]", "JSON array, not an object"},
                      DamagedCase{"Text", "\"player\"", "JSON string, not an object"},
                      DamagedCase{"TrailingBytes", "{\"dataVersion\": 2} }", "parse error"}));

TEST_F(StorageRecovery, EarlierDamagedFilesAreKept) {
    folder.Write("player-data.json.damaged", "first");
    folder.Write("player-data.json.damaged.1", "second");
    folder.Write("player-data.json", "third {");
    LogCapture log;
    // The answer does not matter; the call makes the store load. With ".damaged" and ".damaged.1"
    // taken, the next free name is ".damaged.2".
    UserData::HasKey("x");
    EXPECT_EQ(folder.Read("player-data.json.damaged"), "first");
    EXPECT_EQ(folder.Read("player-data.json.damaged.1"), "second");
    EXPECT_EQ(folder.Read("player-data.json.damaged.2"), "third {");
    EXPECT_TRUE(log.ContainsPart("moved it to " + folder.File("player-data.json.damaged.2").string()));
}

TEST_F(StorageRecovery, FullDiskKeepsTheFileAndTheMemory) {
    folder.Write("player-data.json", account);
    // Setting a value before the fault is installed loads the file first, so the fault can only
    // hit the save. The fault is matched against the final file name, not that of a temporary
    // file.
    UserData::SetInt("account.dukats", 300);
    Files::SetWriteFault([](const fs::path& p) { return p.filename() == "player-data.json"; });
    LogCapture log;

    EXPECT_FALSE(UserData::Save());
    EXPECT_EQ(folder.Read("player-data.json"), account);
    EXPECT_EQ(UserData::GetInt("account.dukats", 0), 300);
    EXPECT_TRUE(log.ContainsPart("Could not save player data to " + folder.File("player-data.json").string() +
                                 ": No space left on device"));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json"})
        << "no temporary file left behind";

    // Space again: the next save writes what was kept in memory.
    Files::SetWriteFault(nullptr);
    ASSERT_TRUE(UserData::Save());
    EXPECT_EQ(folder.ReadJson("player-data.json")["account.dukats"], 300);
    // A key the test never set is written too, so the retry saves the whole store and not just the
    // change.
    EXPECT_EQ(folder.ReadJson("player-data.json")["score.highscore"], 1200);
}

// A real short write: the file-size limit makes write() fail part way through the temporary file.
TEST_F(StorageRecovery, AWriteThatFailsPartWayKeepsTheFile) {
    folder.Write("player-data.json", account);
    ChildResult r = RunInChild([&] {
        // The default action of SIGXFSZ ends the process. Ignored, it lets write() return an error
        // that the save can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // The value of 4000 characters cannot fit in 512 bytes, so the write stops part way. The
        // hard limit is lowered as well, and an unprivileged process cannot raise it again, which
        // is why this runs in a child.
        rlimit limit{512, 512};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return Json{{"skip", "setrlimit failed"}};
        UserData::SetString("big", std::string(4000, 'x'));
        LogCapture log;
        bool saved = UserData::Save();
        return Json{{"saved", saved},
                    {"memory", UserData::GetString("big", "").size()},
                    {"logged", log.ContainsPart("Could not save player data")}};
    });
    // The report is only worth reading if the child ended normally, so this comes before the look
    // at its contents.
    ASSERT_TRUE(r.Exited);
    if (r.Report.contains("skip")) GTEST_SKIP() << r.Report["skip"];
    EXPECT_EQ(r.Report["saved"], false);
    EXPECT_EQ(r.Report["memory"], 4000);
    EXPECT_EQ(r.Report["logged"], true);
    EXPECT_EQ(folder.Read("player-data.json"), account);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json"})
        << "the partial temporary file is removed";
}

// A folder the game may read but not write. Root ignores directory permissions, so as root the
// scenario runs in a child that has given up its privileges.
Json ReadOnlyScenario(const DataFolder& folder, const std::function<Json()>& body) {
    ChildResult r = RunInChild([&] {
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            // The order matters: setuid comes last because it gives up the right to change groups.
            // The supplementary groups go too, or one of them could still grant access.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                return Json{{"skip", "running as root and cannot drop to an unprivileged user"}};
        }
        std::error_code ec;
        // Tries the restriction out instead of relying on the mode bits. If the file can be
        // created, the scenario would prove nothing, so the probe is removed and the test skipped.
        fs::path probe = folder.Path() / "probe";
        if (FILE* f = std::fopen(probe.c_str(), "w")) {
            std::fclose(f);
            fs::remove(probe, ec);
            return Json{{"skip", "this user can write into a read-only folder"}};
        }
        return body();
    });
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // Json.
    EXPECT_TRUE(r.Exited);
    return r.Report;
}

void MakeReadOnly(const DataFolder& folder) {
    // The files stay readable by others, since the child may run as a user who does not own them.
    // The folder keeps its execute bits, without which its files could not be opened, but loses
    // write permission, so no file in it can be created, renamed or removed.
    for (auto& e : fs::directory_iterator(folder.Path()))
        fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
}

TEST_F(StorageRecovery, ReadOnlyFolderKeepsTheFileAndTheMemory) {
    folder.Write("player-data.json", account);
    MakeReadOnly(folder);
    Json r = ReadOnlyScenario(folder, [] {
        LogCapture log;
        UserData::SetInt("account.dukats", 300);
        bool saved = UserData::Save();
        return Json{{"saved", saved},
                    {"memory", UserData::GetInt("account.dukats", 0)},
                    {"logged", log.ContainsPart("Could not save player data to")}};
    });
    if (r.contains("skip")) GTEST_SKIP() << r["skip"];
    EXPECT_EQ(r["saved"], false);
    EXPECT_EQ(r["memory"], 300);
    EXPECT_EQ(r["logged"], true);
    EXPECT_EQ(folder.Read("player-data.json"), account);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"player-data.json"});
}

TEST_F(StorageRecovery, ADamagedFileThatCannotBeMovedIsNeverSavedOver) {
    folder.Write("player-data.json", "{ \"account.dukats\": 250, ");
    MakeReadOnly(folder);
    Json r = ReadOnlyScenario(folder, [] {
        LogCapture log;
        int before = UserData::GetInt("account.dukats", -1);
        // Sampled before Save, so the message must come from the load and not from the save that
        // follows.
        bool loadLogged = log.ContainsPart("could not be moved to");
        bool saved = UserData::Save();
        return Json{{"before", before},
                    {"loadLogged", loadLogged},
                    {"saved", saved},
                    {"saveLogged", log.ContainsPart("the damaged file there could not be moved aside")}};
    });
    if (r.contains("skip")) GTEST_SKIP() << r["skip"];
    EXPECT_EQ(r["before"], -1) << "starts with an empty store";
    EXPECT_EQ(r["loadLogged"], true);
    // Any save into this folder would fail, so the result alone proves little. The logged reason
    // shows that the save was refused because of the damaged file.
    EXPECT_EQ(r["saved"], false);
    EXPECT_EQ(r["saveLogged"], true);
    EXPECT_EQ(folder.Read("player-data.json"), "{ \"account.dukats\": 250, ");
}

} // namespace
