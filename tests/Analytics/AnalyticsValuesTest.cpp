/*
 * Pins down how analytics keys, texts and values look before they are sent. The text tests run
 * tables of input and expected output through Vornlytics' string helpers, with multi-byte UTF-8
 * among them to show that characters are counted, not bytes. The value tests check
 * AnalyticsValue's conversions and EventData's order, key uniqueness, moves and copies.
 */
#include "Analytics/EventData.h"
#include "Analytics/Vornlytics.h"

#include <gtest/gtest.h>

namespace {
TEST(AnalyticsTextTest, FixKeyStringReplacesEveryCharacterOutsideLettersDigitsAndUnderscore) {
    struct Case {
        const char* key;
        const char* fixed;
    };
    // The last row holds a four-byte character and an exclamation mark, which gives two
    // underscores, not five.
    const Case cases[] = {
        {"BallShots_Type0", "BallShots_Type0"},
        {"stage id/2", "stage_id_2"},
        {"a-b.c:d", "a_b_c_d"},
        {"", ""},
        {"\xC3\xA9t\xC3\xA9", "_t_"}, // "été": one "_" per character, not per byte
        {"\xF0\x9F\x8E\xAF!", "__"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vornlytics::FixKeyString(c.key), c.fixed) << c.key;
}

TEST(AnalyticsTextTest, ClampStringKeepsTheFirstCharactersWithoutSplittingOne) {
    struct Case {
        const char* text;
        std::size_t max;
        const char* clamped;
    };
    // The limit counts characters: with a limit of 2, the last row keeps "x" and a four-byte
    // character, five bytes in all.
    const Case cases[] = {
        {"", 5, ""},
        {"short", 5, "short"},
        {"longer", 4, "long"},
        {"abc", 0, ""},
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},
        {"x\xF0\x9F\x8E\xAFy", 2, "x\xF0\x9F\x8E\xAF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vornlytics::ClampString(c.text, c.max), c.clamped) << c.text;
}

TEST(AnalyticsValueTest, TextFormsAsTheDebugLogShowsThem) {
    EXPECT_EQ(AnalyticsValue(120).ToString(), "120");
    EXPECT_EQ(AnalyticsValue(0.1f).ToString(), "0.1");
    EXPECT_EQ(AnalyticsValue(12.5).ToString(), "12.5");
    EXPECT_EQ(AnalyticsValue(true).ToString(), "true");
    EXPECT_EQ(AnalyticsValue("Survival").ToString(), "Survival");
    EXPECT_EQ(AnalyticsValue().ToString(), "");
    // A float is sent as the double its text stands for, not its binary widening.
    EXPECT_EQ(std::get<double>(AnalyticsValue(0.1f).ToSdkValue()), 0.1);
    // std::get throws if the variant holds another type, so this also checks that a 16-bit integer
    // is widened to 64 bits with its sign kept.
    EXPECT_EQ(std::get<int64_t>(AnalyticsValue(int16_t{-2}).ToSdkValue()), -2);
}

TEST(AnalyticsValueTest, EventDataKeepsInsertionOrderAndRefusesRepeatedKeys) {
    EventData data{{"Zeta", 1}, {"Alpha", "a"}};
    data.Add("Mid", 2.0f);
    // Set on a key already present replaces the value in place, so "Alpha" stays second; Add on
    // such a key throws instead.
    data.Set("Alpha", "b");
    std::vector<std::string> keys;
    for (const auto& [k, v] : data)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(*data.Find("Alpha")->Text(), "b");
    EXPECT_THROW(data.Add("Zeta", 3), std::invalid_argument);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_THROW((EventData{{"k", 1}, {"k", 2}}), std::invalid_argument);
}

TEST(AnalyticsValueTest, LongKeysOfFinishedDataLeaveNothingInTheNextOnes) {
    // Keys too long for a string's own room go through the kept buffers; shorter and longer ones in
    // turn, with data moved and copied on the way, must each read exactly as given.
    const std::vector<std::vector<std::string>> rounds = {
        {"BallsPurchased_Type0", "BallsPurchased_Type1", "BallsPurchased_Type2"},
        {"LongerKeyNumberOne_ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Short", "TwentyCharacterKey!!"},
        {"SeventeenCharsKey", "BallsPurchased_Type2"},
    };
    // Repeating the rounds makes the first key set also follow the last one, so lengths change in
    // both directions.
    for (int pass = 0; pass < 3; ++pass)
        for (const auto& keys : rounds) {
            EventData data;
            for (size_t i = 0; i < keys.size(); ++i)
                data.Add(keys[i], static_cast<int>(i));
            EventData moved;
            // Assigns to an existing object, so move assignment is exercised rather than move
            // construction.
            moved = std::move(data);
            const EventData copy = moved;
            const EventData* const both[] = {&moved, &copy};
            for (const EventData* d : both) {
                std::vector<std::string> seen;
                for (const auto& [k, v] : *d)
                    seen.push_back(k);
                EXPECT_EQ(seen, keys);
                // Each value is its key's index, so a lookup that lands on the wrong key shows up
                // as a wrong number.
                for (size_t i = 0; i < keys.size(); ++i)
                    EXPECT_EQ(d->Find(keys[i])->Get(), AnalyticsValue(static_cast<int>(i)).Get()) << keys[i];
            }
            // This is a mere prefix of keys in two of the rounds; Find must match whole keys.
            EXPECT_EQ(moved.Find("BallsPurchased_Type"), nullptr);
        }
}
} // namespace
