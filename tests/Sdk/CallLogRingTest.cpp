// The call record written over in place once full: oldest first in every reading, names and
// arguments of the call that took a slot (never the one it replaced), argument-less calls read as
// an empty object.
#include "Platform/Sdk/SdkCallLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(CallLogRing, ReadsOldestFirstWithEachSlotsOwnNameAndArgumentsAfterWrapping) {
    SdkCallLog calls("test");
    const std::size_t total = SdkCallLog::Capacity * 2 + 3;
    for (std::size_t i = 0; i < total; ++i) {
        if (i % 3 == 0)
            calls.Record("Bare");
        else
            calls.Record(i % 3 == 1 ? "A" : "A rather longer call name than fits inline", {{"i", i}});
    }
    const auto all = calls.Calls();
    ASSERT_EQ(all.size(), SdkCallLog::Capacity);
    EXPECT_EQ(calls.Dropped(), total - SdkCallLog::Capacity);
    for (std::size_t k = 0; k < all.size(); k += 997) {
        const std::size_t i = total - SdkCallLog::Capacity + k;
        SCOPED_TRACE(i);
        if (i % 3 == 0) {
            EXPECT_EQ(all[k].Name, "Bare");
            EXPECT_EQ(all[k].Args, nlohmann::ordered_json::object());
        } else {
            EXPECT_EQ(all[k].Name, i % 3 == 1 ? "A" : "A rather longer call name than fits inline");
            EXPECT_EQ(all[k].Args, (nlohmann::ordered_json{{"i", i}}));
        }
    }
    EXPECT_EQ(all.back().Args["i"], total - 1);
    const auto bare = calls.Named("Bare");
    ASSERT_FALSE(bare.empty());
    EXPECT_TRUE(bare.front().Args.is_object());
    EXPECT_EQ(calls.Count("Bare"), static_cast<int>(bare.size()));

    calls.Clear();
    EXPECT_EQ(calls.Size(), 0u);
    calls.Record("After");
    ASSERT_EQ(calls.Calls().size(), 1u);
    EXPECT_EQ(calls.Calls().front().Name, "After");
}
} // namespace
