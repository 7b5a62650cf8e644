// The value forms of stage scripts, as the text readers of Util read them.
#include "Core/Util.h"
#include "Logic/ComboMode.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Feeds tables of short texts to the readers of Util and compares the value or the refusal with
// the one expected. The readers refuse in different ways: TryParseSeconds and GetArgument return
// false and fill an output argument, ParseBool takes an unknown word as false, and the other value
// parsers throw std::runtime_error. A row here holds a text, whether it reads, and the seconds to
// find in the output afterwards.
struct SecondsCase {
    const char* text;
    bool reads;
    float seconds;
};

// The strict form: digits on both sides of a point and at most one lower-case s directly behind.
// ParseDuration below is looser and accepts ".5", "-1" and "2sec", which are refused here.
TEST(UtilTryParseSeconds, AcceptsDigitsFractionAndOptionalS) {
    const SecondsCase cases[] = {
        {"3", true, 3},     {"0.5", true, 0.5f}, {"2s", true, 2},    {"1.25s", true, 1.25f}, {"007", true, 7},
        {"", false, 0},     {"s", false, 0},     {".5", false, 0},   {"5.", false, 0},       {"-1", false, 0},
        {"+1", false, 0},   {"1,5", false, 0},   {"2ss", false, 0},  {"2 s", false, 0},      {" 2", false, 0},
        {"2sec", false, 0}, {"1e3", false, 0},   {"0x10", false, 0}, {"1.2.3", false, 0},    {"2S", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 0 expected in refused rows proves that the reader wrote to it.
        float seconds = -1;
        EXPECT_EQ(Util::TryParseSeconds(c.text, seconds), c.reads) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text; // also 0 when not read
    }
}

// "2secondsss" would fail if just the whole word were cut off; it is the letters that are dropped.
// A comma groups thousands, so "1,000.5s" is 1000.5.
TEST(UtilParseDuration, DropsSecondLettersAndReadsEnUsNumbers) {
    const std::pair<const char*, float> cases[] = {
        {"2", 2},          {"2s", 2},       {"2sec", 2},           {"1.5 seconds", 1.5f},
        {"  4  ", 4},      {"1,000", 1000}, {"1,000.5s", 1000.5f}, {"-1", -1},
        {"+3", 3},         {".5", 0.5f},    {"1e1", 10},           {"0", 0},
        {"2secondsss", 2},
    };
    for (const auto& [text, value] : cases)
        EXPECT_FLOAT_EQ(Util::ParseDuration(text), value) << text;
}

// "s" leaves nothing to read once the letter is dropped, "1e99" is beyond the range of a float,
// and "inf" and "nan" are refused although C number readers accept them.
TEST(UtilParseDuration, RejectsWhatIsNoNumber) {
    for (const char* text : {"", "s", "for timer", "for timer ", "1.5 minutes", "1.2.3", "abc", ",5", "1e+",
                             "inf", "nan", "1,5.5.5", "1e99"})
        EXPECT_THROW(Util::ParseDuration(text), std::runtime_error) << text;
}

TEST(UtilParseDuration, ErrorNamesTheText) {
    try {
        Util::ParseDuration("soon");
        // Reached only when no exception came; it marks the test as failed and leaves it.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Duration 'soon' is not a number of seconds.");
    }
}

TEST(UtilParseInt, ReadsOptionallySignedDecimals) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {" 8 ", 8},
        {"2147483647", 2147483647},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(Util::ParseInt(text), value) << text;
    // One past either end of int must throw instead of wrapping round, and the 20-digit text does
    // not fit 64 bits either. Unlike ParseFloat, this reader takes no grouping commas.
    for (const char* text : {"", "-", "+", "1.5", "1,000", "0x1F", "1e3", "five", "2147483648", "-2147483649",
                             "99999999999999999999", "+-1", "1 2"})
        EXPECT_THROW(Util::ParseInt(text), std::runtime_error) << text;
}

TEST(UtilParseFloat, ReadsEnUsNumbers) {
    EXPECT_FLOAT_EQ(Util::ParseFloat("5"), 5);
    EXPECT_FLOAT_EQ(Util::ParseFloat("2.5"), 2.5f);
    EXPECT_FLOAT_EQ(Util::ParseFloat(" -0.25 "), -0.25f);
    EXPECT_FLOAT_EQ(Util::ParseFloat("12,500"), 12500);
    EXPECT_THROW(Util::ParseFloat("2,5x"), std::runtime_error);
    EXPECT_THROW(Util::ParseFloat("strong"), std::runtime_error);
}

// No error for unknown words: a typo reads as false, and so does " yes", since the text is not
// trimmed. "enabled" is false here but true for ParseFuzzyBool, so the two cannot be swapped.
TEST(UtilParseBool, OnlyTheFourYesWordsMeanYes) {
    for (const char* yes : {"yes", "YES", "On", "true", "TRUE", "1"})
        EXPECT_TRUE(Util::ParseBool(yes)) << yes;
    for (const char* no : {"no", "off", "false", "0", "", "y", " yes", "enabled", "2"})
        EXPECT_FALSE(Util::ParseBool(no)) << no;
}

TEST(UtilParseFuzzyBool, ReadsEveryWordForTrueAndFalse) {
    for (const char* yes : {"1", "true", "yes", "enable", "enabled", "on", "allowed", "ON", "Allowed"})
        EXPECT_TRUE(Util::ParseFuzzyBool(yes)) << yes;
    for (const char* no : {"0", "false", "no", "disable", "disabled", "off", "forbidden", "blocked", "OFF"})
        EXPECT_FALSE(Util::ParseFuzzyBool(no)) << no;
}

TEST(UtilParseFuzzyBool, OtherWordsFailWithTheLowerCasedWord) {
    try {
        Util::ParseFuzzyBool("Maybe");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message shows the word in lower case, while ParseEnumICase below quotes it as
        // written.
        EXPECT_STREQ(e.what(), "Value 'maybe' could not be interpreted as true/false.");
    }
    EXPECT_THROW(Util::ParseFuzzyBool(""), std::runtime_error);
    EXPECT_THROW(Util::ParseFuzzyBool("on "), std::runtime_error);
}

TEST(UtilParseEnumICase, MatchesNamesInAnyCase) {
    EXPECT_EQ(Util::ParseEnumICase<ComboMode>("failsafe"), ComboMode::FailSafe);
    EXPECT_EQ(Util::ParseEnumICase<ComboMode>("OFF"), ComboMode::Off);
    EXPECT_EQ(Util::ParseEnumICase<ComboMode>("On"), ComboMode::On);
    try {
        Util::ParseEnumICase<ComboMode>("Sometimes");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Value 'Sometimes' can't be parsed to enum of type ComboMode");
    }
}

// Counting stops at the first character that is not a tab: "  \t+T1" has level 0 and comes back
// whole, and "\t  +T1" has level 1 and keeps its spaces.
TEST(UtilFindIndents, CountsOnlyLeadingTabs) {
    const struct {
        const char* line;
        int level;
        const char* rest;
    } cases[] = {
        {"", 0, ""},
        {"Title", 0, "Title"},
        {"\t+T1", 1, "+T1"},
        {"\t\t\t---", 3, "---"},
        {"  \t+T1", 0, "  \t+T1"},
        {"\t  +T1", 1, "  +T1"},
        {"\t\t", 2, ""},
        {"a\tb", 0, "a\tb"},
    };
    for (const auto& c : cases) {
        int level = -1;
        EXPECT_EQ(Util::FindIndents(c.line, level), c.rest) << c.line;
        EXPECT_EQ(level, c.level) << c.line;
    }
}

TEST(UtilGetArgument, NameMustEndTheLineOrBeFollowedByOneSpace) {
    const struct {
        const char* line;
        // nullopt means that the name does not match; an empty text means that it matches but has
        // no value.
        std::optional<const char*> value;
    } cases[] = {
        {"Title", ""},
        {"Title The wall", "The wall"},
        {"Title  The wall", " The wall"},
        {"Titles of war", std::nullopt},
        {"Title\tThe wall", std::nullopt},
        {"title The wall", std::nullopt},
        {"Titl", std::nullopt},
        {"Title ", ""},
    };
    for (const auto& c : cases) {
        std::string_view value = "untouched";
        const bool found = Util::GetArgument(c.line, "Title", value);
        EXPECT_EQ(found, c.value.has_value()) << c.line;
        // After a miss the test makes no claim about the output, so callers should not rely on it.
        if (c.value) {
            EXPECT_EQ(value, *c.value) << c.line;
        }
    }
}

// Tabs are trimmed at the ends but do not split: "to\tOpen" stays one token.
TEST(UtilSplitTokens, TrimsAndSplitsAtRunsOfSpaces) {
    EXPECT_EQ(Util::SplitTokens("  Transition  Gate to\tOpen  "),
              (std::vector<std::string_view>{"Transition", "Gate", "to\tOpen"}));
    EXPECT_TRUE(Util::SplitTokens(" \t ").empty());
}

} // namespace
