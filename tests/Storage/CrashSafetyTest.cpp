// A game killed at any moment of a save must leave a player-data file that is one of the documents
// it saved completely: a child process saves a growing store in a loop and is killed with SIGKILL at
// random moments, over and over, each child carrying on from what the last one left.
#include "StorageTestSupport.h"

#include "Platform/Log.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace StorageTest;

namespace {

constexpr int Kills = 250;
constexpr int MaxDelayMicroseconds = 4000;

std::string EntryText(int n) {
    return std::string(60, static_cast<char>('a' + n % 26)) + std::to_string(n);
}

// What the child holds after `count` steps, built in the order the child adds the keys.
Json DocumentAfter(int count) {
    Json j = Json::object();
    j["dataVersion"] = 2;
    for (int n = 0; n < count; ++n) {
        j["entry." + std::to_string(n)] = EntryText(n);
        j["count"] = n + 1;
    }
    return j;
}

// Loads what the last child left, then adds one entry per save for ever, reporting every count
// that Save() returned for.
[[noreturn]] void SaveForever(int reportFd) {
    ::alarm(30); // never outlive a test run that went wrong
    Log::SetPrinting(false);
    UserData::ResetForTests();
    int n = UserData::GetInt("count", 0);
    for (;;) {
        UserData::SetString("entry." + std::to_string(n), EntryText(n));
        UserData::SetInt("count", n + 1);
        if (!UserData::Save()) ::_exit(3);
        ++n;
        if (::write(reportFd, &n, sizeof n) != sizeof n) ::_exit(4);
    }
}

int CountTemporaryFiles(const DataFolder& folder) {
    int n = 0;
    for (const std::string& name : folder.Names())
        if (name.rfind(".player-data.json.", 0) == 0) {
            ++n;
            fs::remove(folder.File(name));
        }
    return n;
}

TEST(StorageCrashSafety, AKilledSaveLeavesACompletelySavedDocument) {
    DataFolder folder;
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> delay(0, MaxDelayMicroseconds);

    int onDisk = 0; // the count of the document the file holds (0: no file yet)
    int killedMidWrite = 0, advanced = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveForever(fds[1]);
        }
        ::close(fds[1]);
        // Mostly while saves are under way; every eighth child dies wherever it is, loading included.
        int reported = onDisk;
        if (kill % 8 != 0 && ::read(fds[0], &reported, sizeof reported) != sizeof reported)
            FAIL() << "the child never saved on round " << kill;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself (status " << status << ") on round " << kill;

        for (int n; ::read(fds[0], &n, sizeof n) == sizeof n;)
            reported = n;
        ::close(fds[0]);

        // Either the last save it reported, or one more that reached the disk before it could say so.
        auto text = folder.Read("player-data.json");
        if (!text) {
            ASSERT_EQ(reported, 0) << "the file vanished on round " << kill;
            continue;
        }
        Json file = Json::parse(*text, nullptr, false);
        ASSERT_TRUE(file.is_object()) << "round " << kill << " left a torn file:\n" << *text;
        int count = file.value("count", -1);
        ASSERT_TRUE(count == reported || count == reported + 1)
            << "round " << kill << ": the file holds count " << count << ", the child had saved " << reported;
        ASSERT_EQ(file, DocumentAfter(count)) << "round " << kill << " left a document that was never saved";

        if (count > onDisk) ++advanced;
        onDisk = count;
        killedMidWrite += CountTemporaryFiles(folder);
    }

    // The run must really have killed saves in flight, else it proved nothing.
    EXPECT_GE(advanced, Kills * 7 / 8);
    EXPECT_GT(killedMidWrite, 0);
    RecordProperty("kills", Kills);
    RecordProperty("killedMidWrite", killedMidWrite);
    RecordProperty("finalCount", onDisk);
    std::printf(
        "[crash safety] %d kills, %d during a write (temporary file left), %d rounds advanced the file, "
        "final document: %d entries, %zu bytes\n",
        Kills, killedMidWrite, advanced, onDisk, folder.Read("player-data.json").value_or("").size());
}

} // namespace
