// A player's window session under a virtual X screen, driven by real pointer events, replays
// headless to the same score, hits and grades; a session that names no file records itself to
// replays/ in the save folder, where the last 20 are kept.
#include "Platform/Fields.h"

#include <fmt/format.h>

#include "VirtualScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string RunShell(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int s = ::pclose(p);
    status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

std::string LastLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}
} // namespace

TEST(ReplayWindow, APlayersSessionReplaysHeadlessToTheSameGame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed (scripts/setup installs both)";
    const fs::path dir = fs::temp_directory_path() / ("kickrange-replay-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "other" / "replays");
    // 25 older sessions: the new one makes 26, and only the newest 20 may stay.
    for (int i = 0; i < 25; ++i)
        std::ofstream(dir / "other" / "replays" / fmt::format("session-20200101-0000{:02}.replay", i))
            << "{}\n";
    std::ofstream(dir / "other" / "replays" / "notes.txt") << "the player's own file\n";
    const std::string game = (fs::path(KICKRANGE_BINARY_DIR) / "src" / "App" / "kickrange").string();
    const fs::path replay = dir / "window.replay";
    int status = -1;
    const std::string session =
        RunShell(OnVirtualScreen("1280x720x24",
                                 "bash '" KICKRANGE_SOURCE_DIR "/tests/Desktop/replay-window-session.sh' '" +
                                     game + "' '" + (dir / "save").string() + "' '" + replay.string() +
                                     "' 3300 '" + (dir / "other").string() + "'"),
                 status);
    ASSERT_EQ(status, 0) << session;

    const Json end = Json::parse(LastLine(replay), nullptr, false);
    ASSERT_TRUE(end.is_object() && end.contains("summary")) << "the session's replay has no end line";
    const Json& window = end["summary"];
    EXPECT_EQ(window["frames"], 3300);

    const fs::path report = dir / "replayed.json";
    const std::string replayed = RunShell("'" + game + "' --headless --replay '" + replay.string() +
                                              "' --verify --report '" + report.string() + "'",
                                          status);
    EXPECT_EQ(status, 0) << replayed;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const Json r = Json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(r.is_object()) << replayed;
    ASSERT_FALSE(r["stages"].empty());
    // The X events reached the game: it kicked.
    EXPECT_GT(r["stages"][0]["ballShots"].get<int>(), 0) << session;
    EXPECT_EQ(r["score"], window["score"]);
    int hits = r["withoutEffect"]["hits"].get<int>();
    for (const Json& e : r["effects"])
        hits += e["hits"].get<int>();
    EXPECT_EQ(hits, window["hits"]);
    // The report holds the grades of the campaign played; the window's summary those of all.
    ASSERT_FALSE(r["storedGrades"].empty());
    for (auto it = r["storedGrades"].begin(); it != r["storedGrades"].end(); ++it)
        EXPECT_EQ(it.value(), window["grades"][it.key()]) << it.key();
    EXPECT_EQ(r["frames"], 3300);

    // The oldest five went; the player's own file and the newest 19 stay beside the new session.
    std::vector<std::string> expected{"notes.txt"};
    for (int i = 6; i < 25; ++i)
        expected.push_back(fmt::format("session-20200101-0000{:02}.replay", i));
    std::vector<std::string> kept;
    fs::path fresh;
    for (const auto& e : fs::directory_iterator(dir / "other" / "replays")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("session-2020", 0) == 0 || name == "notes.txt")
            kept.push_back(name);
        else
            fresh = e.path();
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, expected);
    ASSERT_FALSE(fresh.empty()) << "the session did not record itself";
    EXPECT_EQ(fresh.extension(), ".replay");
    EXPECT_EQ(LastLine(fresh).rfind("{\"end\":30,", 0), 0u) << LastLine(fresh);
    fs::remove_all(dir);
}
