// Saves one after another reuse their text buffers: every file is exactly the store's latest text,
// however much longer the previous one was, and whether the writer runs in the background or not.
#include "StorageTestSupport.h"

#include "Platform/SaveWriter.h"
#include "Storage/JSONFileStorageProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace StorageTest;

namespace {
TEST(RepeatedSaves, EachFileHoldsExactlyTheLatestTextInBothWriterModes) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "at once");
        DataFolder folder;
        SaveWriter::SetBackground(background);
        JSONFileStorageProvider store(folder.Path());
        store.SetString("name", std::string(300, 'x'));
        store.SetInt("dukats", 1234567);
        ASSERT_TRUE(store.Save());
        SaveWriter::Flush();
        store.SetString("name", "ab");
        ASSERT_TRUE(store.ClearKey("dukats"));
        ASSERT_TRUE(store.Save());
        SaveWriter::Flush();
        EXPECT_EQ(*folder.Read("player-data.json"), "{\n  \"dataVersion\": 2,\n  \"name\": \"ab\"\n}");
        // Text that is not UTF-8 is written with replacement characters, and the next valid save
        // is strict again.
        store.SetString("name", "a\xff");
        ASSERT_TRUE(store.Save());
        SaveWriter::Flush();
        EXPECT_EQ(*folder.Read("player-data.json"),
                  "{\n  \"dataVersion\": 2,\n  \"name\": \"a\xef\xbf\xbd\"\n}");
        store.SetString("name", "\"q\"");
        ASSERT_TRUE(store.Save());
        SaveWriter::Flush();
        EXPECT_EQ(*folder.Read("player-data.json"), "{\n  \"dataVersion\": 2,\n  \"name\": \"\\\"q\\\"\"\n}");
        SaveWriter::SetBackground(false);
    }
}

TEST(RepeatedSaves, AtomicWritesLandBesideTheFileWhereverItIsNamed) {
    DataFolder folder;
    fs::create_directories(folder.Path() / "sub");
    const fs::path before = fs::current_path();
    fs::current_path(folder.Path());
    const fs::path cases[] = {"plain.txt", "sub/nested.txt", folder.Path() / "sub" / "absolute.txt"};
    for (const fs::path& name : cases) {
        SCOPED_TRACE(name.string());
        std::string error;
        EXPECT_TRUE(Files::WriteAllTextAtomic(name, "a longer first text", &error)) << error;
        EXPECT_TRUE(Files::WriteAllTextAtomic(name, "short", &error)) << error;
        EXPECT_EQ(Files::ReadAllText(name), "short");
    }
    EXPECT_FALSE(Files::WriteAllTextAtomic("missing/file.txt", "x"));
    fs::current_path(before);
    std::vector<std::string> sub;
    for (auto& e : fs::directory_iterator(folder.Path() / "sub"))
        sub.push_back(e.path().filename().string());
    std::sort(sub.begin(), sub.end());
    EXPECT_EQ(sub, (std::vector<std::string>{"absolute.txt", "nested.txt"})) << "no temporary file left";
    EXPECT_TRUE(fs::exists(folder.Path() / "plain.txt"));
}
} // namespace
