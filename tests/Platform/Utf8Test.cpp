// Where text stops being UTF-8: what the content checker reports by line and the store warns about.
#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(Utf8, FindsTheFirstByteThatStartsNoValidSequence) {
    constexpr auto npos = std::string_view::npos;
    const struct {
        std::string_view Text;
        std::size_t First;
    } cases[] = {
        {"", npos},
        {"plain text", npos},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", npos}, // two, three and four bytes
        {"ab\xff"
         "c",
         2},
        {"\xc0\xaf", 0},           // an overlong slash
        {"\xe0\x80\xaf", 0},       // the same in three bytes
        {"\xed\xa0\x80", 0},       // a surrogate half
        {"\xf4\x90\x80\x80", 0},   // past U+10FFFF
        {"ok\xe2\x82", 2},         // cut short at the end
        {"\xc3(", 0},              // a lead byte without its continuation
        {"\x80 alone", 0},         // a continuation byte alone
        {"\xf4\x8f\xbf\xbf", npos} // U+10FFFF itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.Text)));
        EXPECT_EQ(Utf8::FirstInvalid(c.Text), c.First);
        EXPECT_EQ(Utf8::Valid(c.Text), c.First == npos);
    }
}
