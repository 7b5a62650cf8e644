// The bounded line logs under telemetry and analytics: rotation keeps one previous file, a cut-off
// last line is removed before the next append, a nearly full disk drops lines (saves come first),
// and a failing file is warned about once.
#include "Platform/LogFile.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
class LogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kickrange-logfile-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::SetPrinting(false);
    }
    void TearDown() override {
        LogFile::SetFreeSpaceProbe({});
        fs::remove_all(dir);
        Log::SetPrinting(true);
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};
} // namespace

TEST_F(LogFiles, RotateAtTheSizeKeepingOnePreviousFileWithItsHeader) {
    const fs::path file = dir / "t.csv";
    {
        LogFile log(file, "h", 40);
        for (int i = 0; i < 12; ++i) // "line NN\n" is 8 bytes: four lines and the header fit in 40
            EXPECT_TRUE(log.WriteLine("line " + std::to_string(10 + i)));
    }
    EXPECT_EQ(Read(file), "h\nline 18\nline 19\nline 20\nline 21\n");
    EXPECT_EQ(Read(LogFile::PreviousPath(file)), "h\nline 14\nline 15\nline 16\nline 17\n");
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
}

TEST_F(LogFiles, ACutOffLastLineIsRemovedBeforeTheNextAppend) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"{\"a\":1}\n{\"b\":", "{\"a\":1}\n{\"c\":3}\n"}, // cut mid-line
        {"{\"b\":", "{\"c\":3}\n"},                       // nothing but the cut line
        {"{\"a\":1}\n", "{\"a\":1}\n{\"c\":3}\n"},        // whole: kept as it is
        {"", "{\"c\":3}\n"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "events.jsonl";
        std::ofstream(file, std::ios::binary) << c.before;
        LogFile log(file);
        EXPECT_TRUE(log.WriteLine("{\"c\":3}"));
        log.Close();
        EXPECT_EQ(Read(file), c.after) << "from '" << c.before << "'";
    }
}

TEST_F(LogFiles, ANearlyFullDiskDropsLinesUntilThereIsRoomAgain) {
    std::uintmax_t free = LogFile::ReservedBytes - 1;
    LogFile::SetFreeSpaceProbe([&](const fs::path&) { return std::optional<std::uintmax_t>(free); });
    LogCapture captured;
    const fs::path file = dir / "events.jsonl";
    LogFile log(file);
    EXPECT_FALSE(log.WriteLine("dropped 1"));
    EXPECT_FALSE(log.WriteLine("dropped 2"));
    EXPECT_EQ(captured.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(captured.ContainsPart("so that saves still fit"));
    free = LogFile::ReservedBytes * 4;
    EXPECT_TRUE(log.WriteLine("kept"));
    log.Close();
    EXPECT_EQ(Read(file), "kept\n");
}

TEST_F(LogFiles, AFileThatCannotBeWrittenIsWarnedAboutOnce) {
    LogCapture captured;
    LogFile log(dir / "no-such-folder" / "events.jsonl");
    EXPECT_FALSE(log.WriteLine("a"));
    EXPECT_FALSE(log.WriteLine("b"));
    EXPECT_EQ(captured.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(captured.ContainsPart("no-such-folder"));
}
