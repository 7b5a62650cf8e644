// The background writer: the frame never waits for a save, the file always ends with the newest
// state (saves asked for during a write merge into the next one), a failed write is reported at the
// next save, and quitting waits for the last write.
#include "StorageTestSupport.h"

#include "Platform/Log.h"
#include "Platform/SaveWriter.h"
#include "Storage/UserData.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace StorageTest;

namespace {
// Holds the writer inside its first write until released, and notes which texts reached the disk.
class WriteGate {
public:
    WriteGate() {
        Files::SetWriteFault([this](const fs::path&) {
            std::unique_lock lock(mutex);
            ++writes;
            entered.notify_all();
            open.wait(lock, [this] { return released; });
            return failNext ? (failNext = false, true) : false;
        });
    }
    ~WriteGate() {
        Release();
        SaveWriter::SetBackground(false);
        Files::SetWriteFault(nullptr);
    }
    void WaitForAWrite() {
        std::unique_lock lock(mutex);
        entered.wait(lock, [this] { return writes > 0; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        open.notify_all();
    }
    void FailNext() {
        std::lock_guard lock(mutex);
        failNext = true;
    }
    int Writes() {
        std::lock_guard lock(mutex);
        return writes;
    }

private:
    std::mutex mutex;
    std::condition_variable entered, open;
    bool released = false, failNext = false;
    int writes = 0;
};
} // namespace

TEST(SaveWriter, SavesDuringAWriteMergeIntoOneWriteOfTheNewest) {
    DataFolder folder;
    WriteGate gate;
    SaveWriter::SetBackground(true);
    const fs::path file = folder.File("state.json");
    ASSERT_TRUE(SaveWriter::Write(file, "1"));
    gate.WaitForAWrite(); // "1" is being written and held there
    for (const char* text : {"2", "3", "4"})
        EXPECT_TRUE(SaveWriter::Write(file, text)) << "returns at once";
    gate.Release();
    SaveWriter::Flush();
    EXPECT_EQ(folder.Read("state.json"), "4");
    EXPECT_EQ(gate.Writes(), 2) << "the three saves asked for during the first write became one";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.json"}) << "no temporary file left";
}

TEST(SaveWriter, AFailedWriteIsReportedAtTheNextSaveAndTheFileKept) {
    DataFolder folder;
    folder.Write("state.json", "old");
    WriteGate gate;
    gate.Release();
    SaveWriter::SetBackground(true);
    const fs::path file = folder.File("state.json");
    gate.FailNext();
    EXPECT_TRUE(SaveWriter::Write(file, "lost"));
    SaveWriter::Flush();
    EXPECT_EQ(folder.Read("state.json"), "old");
    std::string why;
    EXPECT_FALSE(SaveWriter::Write(file, "new", &why)) << "the failure reaches the caller";
    EXPECT_FALSE(why.empty());
    SaveWriter::Flush();
    EXPECT_EQ(folder.Read("state.json"), "new") << "the next write still goes through";
    EXPECT_TRUE(SaveWriter::Write(file, "newer"));
}

TEST(SaveWriter, PlayerDataSavesInTheBackgroundAndQuittingWaitsForTheLast) {
    DataFolder folder;
    WriteGate gate;
    SaveWriter::SetBackground(true);
    UserData::SetInt("account.dukats", 5);
    ASSERT_TRUE(UserData::Save());
    gate.WaitForAWrite();
    UserData::SetInt("account.dukats", 7);
    ASSERT_TRUE(UserData::Save()) << "the frame does not wait for the write in flight";
    EXPECT_FALSE(folder.Read("player-data.json")) << "still held in the first write";
    gate.Release();
    SaveWriter::SetBackground(false); // quitting
    EXPECT_EQ(folder.ReadJson("player-data.json")["account.dukats"], 7);
}
