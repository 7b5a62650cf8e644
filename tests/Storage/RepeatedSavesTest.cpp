// Saves one after another reuse their text buffers: every file is exactly the store's latest text,
// however much longer the previous one was, and whether the writer runs in the background or not.
#include "StorageTestSupport.h"

#include "Platform/SaveWriter.h"
#include "Storage/JSONFileStorageProvider.h"

#include <gtest/gtest.h>

#include <string>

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
} // namespace
