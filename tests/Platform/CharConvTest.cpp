// The web build reads and writes numbers in stage scripts and player data with the portable forms;
// here they meet the standard library's, which the desktop uses.
#include "Platform/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
struct ReadCase {
    const char* Text;
};

class PortableRead : public testing::TestWithParam<ReadCase> {};

// Reads each text as float and then as double with both the standard and the portable form. The
// error code, the number of characters consumed and the value must all agree: for "1.5s" both stop
// after 3 characters.
TEST_P(PortableRead, ReadsAsTheStandardLibrary) {
    const std::string text = GetParam().Text;
    const char* first = text.data();
    const char* last = first + text.size();
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "float" : "double");
        // The sentinel's type picks the overload, so one body serves both kinds.
        auto compare = [&](auto sentinel) {
            // std::from_chars leaves its output untouched on failure. For "x" or "1e400" want
            // stays 7, so a portable form that zeroed got would fail here.
            auto want = sentinel, got = sentinel;
            const auto a = std::from_chars(first, last, want);
            const auto b = CharConv::Portable::FromChars(first, last, got);
            EXPECT_EQ(b.ec, a.ec);
            EXPECT_EQ(b.ptr - first, a.ptr - first);
            // NaN never equals itself, so EXPECT_EQ would fail even when both forms read it.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got));
            else
                EXPECT_EQ(got, want);
        };
        if (kind == 0)
            compare(7.0f);
        else
            compare(7.0);
    }
}

// The standard form rejects a leading plus or space, reads "0x10" as 0 and stops at the x. "1e400"
// is out of range even for double, while "3.4028235e38" is the largest float.
INSTANTIATE_TEST_SUITE_P(Texts, PortableRead,
                         testing::Values(ReadCase{"1.5"}, ReadCase{"-0.25"}, ReadCase{"12"}, ReadCase{"3e2"},
                                         ReadCase{"2.5E-3"}, ReadCase{".5"}, ReadCase{"5."}, ReadCase{"1.5s"},
                                         ReadCase{"+1"}, ReadCase{" 1"}, ReadCase{""}, ReadCase{"-"},
                                         ReadCase{"x"}, ReadCase{"0x10"}, ReadCase{"inf"},
                                         ReadCase{"-infinity"}, ReadCase{"nan"}, ReadCase{"1e400"},
                                         ReadCase{"1,5"}, ReadCase{"0.1"}, ReadCase{"3.4028235e38"}));

TEST(PortableWrite, WritesTheDesktopsShortestText) {
    const float floats[] = {0.0f,      1.5f,          -0.25f,
                            0.1f,      1.0f / 3.0f,   100.0f,
                            1e-7f,     3.4028235e38f, std::numeric_limits<float>::denorm_min(),
                            1e20f,     123456.0f,     1e15f,
                            1e16f,     0.0001f,       0.00001f,
                            2500000.0f};
    for (float v : floats) {
        char buffer[32];
        const auto r = CharConv::Portable::ToChars(buffer, buffer + sizeof buffer, v);
        ASSERT_EQ(r.ec, std::errc());
        float back = 0;
        // The text ends at r.ptr; no terminating zero is relied on.
        std::from_chars(buffer, r.ptr, back);
        EXPECT_EQ(back, v) << std::string(buffer, r.ptr);
        // The same text as the desktop writes, so a player-data file reads the same in both.
        char shortest[32];
        const auto s = std::to_chars(shortest, shortest + sizeof shortest, v);
        EXPECT_EQ(std::string(buffer, r.ptr), std::string(shortest, s.ptr));
    }
}

TEST(PortableWrite, SaysWhenTheBufferIsTooSmall) {
    // The shortest text, "0.125", needs five characters, so three bytes cannot hold it.
    char buffer[3];
    EXPECT_EQ(CharConv::Portable::ToChars(buffer, buffer + sizeof buffer, 0.125f).ec,
              std::errc::value_too_large);
}
} // namespace
