// A player-data file that is large but under the size limit, read under a memory limit it does not
// fit in (300 MB of address space; a normal start needs less): the game stops with a message and
// exit status 1 instead of aborting, and the file is kept.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KICKRANGE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KICKRANGE_TEST_ASAN 1
#endif

namespace fs = std::filesystem;

TEST(MemoryLimit, RunningOutOfMemoryWhileLoadingStopsWithAMessageAndKeepsTheFile) {
#ifdef KICKRANGE_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer's shadow memory does not start under a memory limit";
#endif
    ScratchFolder scratch("kickrange-memory-limit");
    const fs::path file = scratch.Path / "save" / "player-data.json";
    {
        std::ofstream out(file, std::ios::binary);
        out << "{\"dataVersion\": 2";
        for (int i = 0; i < 1500000; ++i)
            out << ",\n  \"k" << i << "\": \"xxxxxxxxxxxxxxxxxxxx\"";
        out << "}";
    }
    const auto size = fs::file_size(file);
    ASSERT_LT(size, 64u << 20) << "under the size limit, so it is read";
    const fs::path game = fs::path(KICKRANGE_BINARY_DIR) / "src/App/kickrange";
    const std::string command = "ulimit -v 300000; exec '" + game.string() + "' --headless --data '" +
                                DataDir().string() + "' --save-dir '" + (scratch.Path / "save").string() +
                                "' --scene range --frames 30 >'" + (scratch.Path / "out.txt").string() +
                                "' 2>&1";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    const std::string output = FileText(scratch.Path / "out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("out of memory"), std::string::npos) << output;
    EXPECT_EQ(fs::file_size(file), size) << "the stored file is kept";
}
