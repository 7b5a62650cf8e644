// Call arguments kept as text read back as the objects the layers would have built: every kind of
// value, escapes, broken UTF-8, records too long for a slot, and records made on several threads.
#include "Platform/Sdk/SdkCallLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {
using json = nlohmann::ordered_json;

// What dump() gives for an object: the delivered-event log's way of writing it.
std::string Dumped(const json& j) {
    // Compact output with non-ASCII characters unescaped; broken UTF-8 becomes U+FFFD instead of
    // raising an exception.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Each value goes through the record's text form and is checked three ways: as a JSON value, as
// exact text, and by whether it is a floating-point number.
TEST(SdkCallArgs, EachKindOfValueReadsBackAsTheObjectItWouldHaveBeen) {
    struct Case {
        const char* what;
        SdkArg arg;
        json value; // as the layer would have put it into its object
        const char* text;
    };
    const Case cases[] = {
        {"text", {"itemId", "Bomb"}, "Bomb", R"({"itemId":"Bomb"})"},
        {"empty text", {"t", ""}, "", R"({"t":""})"},
        {"escapes", {"t", "a\"b\\c\n\t\x01/"}, "a\"b\\c\n\t\x01/", R"({"t":"a\"b\\c\n\t\u0001/"})"},
        {"UTF-8 kept as it is",
         {"t", "\xC3\xA9t\xC3\xA9"},
         "\xC3\xA9t\xC3\xA9",
         "{\"t\":\"\xC3\xA9t\xC3\xA9\"}"},
        {"broken UTF-8 replaced", {"t", "x\xFFy"}, "x\xEF\xBF\xBDy", "{\"t\":\"x\xEF\xBF\xBDy\"}"},
        {"a key to escape", {"k\"ey", 1}, 1, R"({"k\"ey":1})"},
        {"negative int", {"i", -4}, -4, R"({"i":-4})"},
        {"smallest int64",
         {"i", std::numeric_limits<std::int64_t>::min()},
         std::numeric_limits<std::int64_t>::min(),
         R"({"i":-9223372036854775808})"},
        {"largest uint64",
         {"u", std::numeric_limits<std::uint64_t>::max()},
         std::numeric_limits<std::uint64_t>::max(),
         R"({"u":18446744073709551615})"},
        {"whole float", {"amount", 50.0f}, 50.0f, R"({"amount":50.0})"},
        {"float widened", {"amount", 0.1f}, 0.1f, R"({"amount":0.10000000149011612})"},
        {"double", {"d", 2.5}, 2.5, R"({"d":2.5})"},
        {"large double", {"d", 1e300}, 1e300, R"({"d":1e+300})"},
        {"negative zero", {"d", -0.0}, -0.0, R"({"d":-0.0})"},
        {"true", {"b", true}, true, R"({"b":true})"},
        {"false", {"b", false}, false, R"({"b":false})"},
        {"null", {"n", nullptr}, nullptr, R"({"n":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case, so that the call under test is the single entry at index 0.
        SdkCallLog calls("test");
        calls.RecordArgs("Call", {c.arg});
        const auto got = calls.Calls();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Name, "Call");
        // A braced list of pairs that begin with a string makes a JSON object, here with one key.
        const json expected = {{std::string(c.arg.Key()), c.value}};
        EXPECT_EQ(got[0].Args, expected);
        // The text catches what the comparison above lets through: JSON numbers compare by value,
        // so 50 equals 50.0 and -0.0 equals 0.0.
        EXPECT_EQ(Dumped(got[0].Args), c.text);
        // A whole float stays a float (an integer reads back as whichever kind of integer fits).
        EXPECT_EQ(got[0].Args.front().is_number_float(), expected.front().is_number_float());
    }
}

TEST(SdkCallArgs, ArgumentsKeepTheirOrderAndAllWaysOfRecordingAgree) {
    auto built = json::object(); // the way the layers used to build their records
    built["flowType"] = "Sink";
    built["currency"] = "Dukat";
    built["amount"] = 12.5f;
    built["itemType"] = "Balls";
    built["itemId"] = "Electro";
    const SdkArg args[] = {{"flowType", "Sink"},
                           {"currency", "Dukat"},
                           {"amount", 12.5f},
                           {"itemType", "Balls"},
                           {"itemId", "Electro"}};

    // The same five arguments are recorded as an argument list, as a JSON object and as ready
    // text. After them come three ways of giving no arguments: an empty list, empty text and null.
    SdkCallLog calls("test");
    calls.RecordArgs("Args", args);
    calls.Record("Json", built);
    calls.RecordJson("Text", Dumped(built));
    calls.RecordArgs("NoArgs", {});
    calls.RecordJson("EmptyText", "");
    calls.Record("Null", json(nullptr));
    const auto got = calls.Calls();
    ASSERT_EQ(got.size(), 6u);
    // Compared as text, since the dump also shows the order of the keys and how 12.5 is written.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(got[i].Name);
        EXPECT_EQ(Dumped(got[i].Args), Dumped(built));
    }
    // Each form of "no arguments" reads back as an empty object, so readers need not handle null.
    for (int i = 3; i < 6; ++i) {
        SCOPED_TRACE(got[i].Name);
        EXPECT_EQ(got[i].Args, json::object());
    }
}

TEST(SdkCallArgs, NestedValuesAndCallsTooLongForASlotReadBackWhole) {
    // Name and arguments together just fit a slot, just do not, and by far do not.
    const std::string frame = R"({"t":""})";
    // The 1 is the name "F" and the frame is the 8 characters around the letters. With InlineBytes
    // - 9 letters the name and arguments fill a slot exactly; the next string makes them one byte
    // longer.
    const std::string fits(SdkCallLog::InlineBytes - 1 - frame.size(), 'a');
    const std::string overBy1(SdkCallLog::InlineBytes - frame.size(), 'b');
    const std::string farOver(5000, 'c');
    // A name can be too long by itself too, so it is tried both without arguments and with long
    // ones.
    const std::string longName(300, 'N');
    // Objects within objects, a list of mixed kinds and an empty object, to show that more than
    // flat key and value pairs survive.
    const json nested = {{"name", "StageEnd"},
                         {"params", {{"score", 3}, {"list", json::array({1, "two", nullptr, 4.5})}}},
                         {"empty", json::object()}};
    struct Case {
        std::string name;
        json args;
    };
    const Case cases[] = {
        {"F", {{"t", fits}}},       {"F", {{"t", overBy1}}},      {"F", {{"t", farOver}}},
        {longName, json::object()}, {longName, {{"t", farOver}}}, {"Nested", nested},
    };
    SdkCallLog calls("test");
    for (const Case& c : cases)
        calls.Record(c.name, c.args);
    const auto got = calls.Calls();
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Name, cases[i].name);
        EXPECT_EQ(got[i].Args, cases[i].args);
    }
    // Looking calls up by name must compare the whole long name, wherever it is kept.
    EXPECT_EQ(calls.Count(longName), 2);
}

TEST(SdkCallArgs, LongAndShortCallsTakingEachOthersSlotsReadBackRight) {
    // A period that does not divide the ring: on each round long calls land on slots short ones
    // had, and the other way round.
    SdkCallLog calls("test");
    // Two full rounds and 11 more, so each slot is overwritten at least once and the oldest call
    // left is number Capacity + 11.
    const std::size_t total = SdkCallLog::Capacity * 2 + 11;
    auto text = [](std::size_t i) {
        // The text follows from the call number alone, so the check can build it again. Call 7
        // gets 307 letters x, call 8 gets 3 letters y and call 10 gets none.
        return i % 7 == 0 ? std::string(300 + i % 50, 'x') : std::string(i % 5, 'y');
    };
    for (std::size_t i = 0; i < total; ++i)
        calls.RecordArgs("Call", {{"i", i}, {"t", text(i)}});
    const auto got = calls.Calls();
    ASSERT_EQ(got.size(), SdkCallLog::Capacity);
    EXPECT_EQ(calls.Dropped(), total - SdkCallLog::Capacity);
    for (std::size_t k = 0; k < got.size(); ++k) {
        const std::size_t i = total - SdkCallLog::Capacity + k;
        // Asserted so that the first wrong call ends the test; a slip in the slots could otherwise
        // report thousands of failures.
        ASSERT_EQ(got[k].Args, (json{{"i", i}, {"t", text(i)}})) << "call " << i;
    }
}

TEST(SdkCallArgs, CallsFromSeveralThreadsEachKeepTheirOwnArguments) {
    SdkCallLog calls("test");
    // The 8000 calls must fit within the log's capacity, or the oldest would be overwritten and
    // the counts below would fall short.
    constexpr int Threads = 4, PerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&calls, t] {
            const std::string name = "T" + std::to_string(t);
            // The marks are 10, 50, 90 and 130 letters long, with a different letter for each
            // thread, so arguments mixed up between threads show at once.
            const std::string mark(static_cast<std::size_t>(10 + 40 * t), static_cast<char>('a' + t));
            for (int i = 0; i < PerThread; ++i) {
                // Alternating the two ways of recording puts both under contention on the same
                // log.
                if (i % 2 == 0)
                    calls.RecordArgs(name, {{"i", i}, {"mark", mark}});
                else
                    calls.Record(name, {{"i", i}, {"mark", mark}});
            }
        });
    // All threads are joined before reading, so the counts are final.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < Threads; ++t) {
        SCOPED_TRACE(t);
        const auto mine = calls.Named("T" + std::to_string(t));
        ASSERT_EQ(mine.size(), static_cast<std::size_t>(PerThread));
        const std::string mark(static_cast<std::size_t>(10 + 40 * t), static_cast<char>('a' + t));
        // Calls of different threads may interleave freely, but those of one thread must keep
        // their order, so entry i carries the number i.
        for (int i = 0; i < PerThread; ++i)
            ASSERT_EQ(mine[static_cast<std::size_t>(i)].Args, (json{{"i", i}, {"mark", mark}}))
                << "call " << i;
    }
}
} // namespace
