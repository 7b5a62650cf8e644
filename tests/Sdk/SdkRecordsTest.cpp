// The pieces every SDK layer shares: call records, the delivered-event log and SDK events.
#include "Platform/Log.h"
#include "Platform/LogFile.h"
#include "Platform/Sdk/SdkEvent.h"
#include "SdkTestSupport.h"

namespace {
using SdkRecordsTest = SdkTest;

// Zeta, Alpha, Mid is not alphabetical: ordered_json keeps insertion order where plain
// nlohmann::json sorts its keys, so copying the parameters into a plain object would break the
// first line.
TEST_F(SdkRecordsTest, EventLogAppendsOneJsonLinePerEventWithParametersInOrder) {
    auto params = nlohmann::ordered_json::object();
    params["Zeta"] = 1;
    params["Alpha"] = "x";
    params["Mid"] = 2.5;
    AnalyticsEventLog::Append("firebase", "StageStart", params);
    AnalyticsEventLog::Append("engine", "StoreEnter", nlohmann::ordered_json::object());
    // A text that is not UTF-8 is written with a replacement character; names are escaped.
    AnalyticsEventLog::Append("a\"b", "E", nlohmann::ordered_json{{"t", "x\xff"}});
    AnalyticsEventLog::Append("engine", "Bare", nullptr);

    // Nothing here closes the log first, so an event must be readable as soon as Append returns.
    std::ifstream in(dataDir / "analytics-events.jsonl");
    std::string first, second, third, fourth, none;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    std::getline(in, fourth);
    EXPECT_EQ(first,
              R"({"service":"firebase","event":"StageStart","params":{"Zeta":1,"Alpha":"x","Mid":2.5}})");
    EXPECT_EQ(second, R"({"service":"engine","event":"StoreEnter","params":{}})");
    // The byte 0xff comes back as EF BF BD, which is U+FFFD in UTF-8. A raw string takes no hex
    // escapes, hence the ordinary literal.
    EXPECT_EQ(third, "{\"service\":\"a\\\"b\",\"event\":\"E\",\"params\":{\"t\":\"x\xef\xbf\xbd\"}}");
    EXPECT_EQ(fourth, R"({"service":"engine","event":"Bare","params":{}})");
    EXPECT_FALSE(std::getline(in, none));
}

TEST_F(SdkRecordsTest, EventLogTakesParametersAlreadyWrittenAsJson) {
    AnalyticsEventLog::AppendJson("gameanalytics", "resource", R"({"amount":50.0,"t":"\u0001"})");
    AnalyticsEventLog::AppendJson("engine", "Bare", "");
    std::ifstream in(dataDir / "analytics-events.jsonl");
    std::string first, second, none;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first,
              R"({"service":"gameanalytics","event":"resource","params":{"amount":50.0,"t":"\u0001"}})");
    EXPECT_EQ(second, R"({"service":"engine","event":"Bare","params":{}})");
    EXPECT_FALSE(std::getline(in, none));
}

TEST_F(SdkRecordsTest, EventLogRepairsALineCutOffByACrashAndRotatesAtItsSize) {
    std::filesystem::create_directories(dataDir);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Append runs. The second line stops inside a string and has no newline.
    std::ofstream(dataDir / AnalyticsEventLog::FileName) << R"({"service":"engine","event":"A","params":{}})"
                                                         << "\n{\"service\":\"eng";
    // Plain appending would glue B onto the fragment and leave a line that does not parse. Only
    // two events are expected back, so the fragment must not count as one.
    AnalyticsEventLog::Append("engine", "B", {});
    const auto events = Delivered(); // every line must parse
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].Event, "B");

    // Past the size the file starts again; the previous one is kept whole beside it.
    const std::string padding(1000, 'x');
    // A line takes a little over 1000 bytes, so 3000 rounds write about 3 MB. The bound ends the
    // loop if no rotation happens, and the assertion below then fails.
    for (int i = 0;
         i < 3000 && !std::filesystem::exists(LogFile::PreviousPath(dataDir / AnalyticsEventLog::FileName));
         ++i)
        AnalyticsEventLog::Append("engine", "Pad", {{"text", padding}});
    ASSERT_TRUE(std::filesystem::exists(LogFile::PreviousPath(dataDir / AnalyticsEventLog::FileName)));
    // Both files must fit the limit, so the switch has to come before the line that would cross
    // it.
    EXPECT_LE(std::filesystem::file_size(dataDir / AnalyticsEventLog::FileName), LogFile::DefaultMaxBytes);
    EXPECT_LE(std::filesystem::file_size(LogFile::PreviousPath(dataDir / AnalyticsEventLog::FileName)),
              LogFile::DefaultMaxBytes);
    EXPECT_EQ(Delivered().back().Event, "Pad");
}

TEST_F(SdkRecordsTest, EventLogFollowsAChangedDataFolder) {
    AnalyticsEventLog::Append("engine", "A", {});
    auto other = dataDir / "other";
    // The folder changes with no Close in between, so Append itself has to notice the new path.
    Files::SetPersistentDataPath(other);
    AnalyticsEventLog::Append("engine", "B", {});
    Files::SetPersistentDataPath(dataDir);
    ASSERT_EQ(Delivered().size(), 1u);
    EXPECT_EQ(Delivered()[0].Event, "A");
    std::ifstream in(other / "analytics-events.jsonl");
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("\"B\""), std::string::npos);
}

TEST_F(SdkRecordsTest, EventLogTellsFoldersWithSimilarNamesApart) {
    // A sibling whose name only adds to this one's, and this one written with a trailing slash.
    const std::filesystem::path sibling = dataDir.string() + "x";
    // A, C and D must share one file although the folder is spelled three ways, while B and E go
    // to the sibling. Returning to a folder must also add to its file, not start it again.
    const std::pair<std::filesystem::path, const char*> steps[] = {
        {dataDir, "A"}, {sibling, "B"}, {dataDir.string() + "/", "C"}, {dataDir / "", "D"}, {sibling, "E"}};
    for (const auto& [folder, event] : steps) {
        Files::SetPersistentDataPath(folder);
        AnalyticsEventLog::Append("engine", event, {});
    }
    Files::SetPersistentDataPath(dataDir);
    auto events = [](const std::filesystem::path& folder) {
        std::vector<std::string> out;
        std::ifstream in(folder / AnalyticsEventLog::FileName);
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::ordered_json::parse(line)["event"]);
        return out;
    };
    EXPECT_EQ(events(dataDir), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(events(sibling), (std::vector<std::string>{"B", "E"}));
    // The sibling lies outside dataDir, so it is removed here. Closing comes first because Windows
    // refuses to delete an open file, and the error_code overload keeps a failed removal from
    // throwing.
    AnalyticsEventLog::Close();
    std::error_code ec;
    std::filesystem::remove_all(sibling, ec);
}

TEST_F(SdkRecordsTest, CallLogKeepsTheNewestCallsWhenFull) {
    LogCapture log;
    SdkCallLog calls("test");
    // With i running from 0 to Capacity + 4, calls 0 to 4 are pushed out and 5 becomes the oldest
    // kept. Five drops give one warning, not five.
    for (std::size_t i = 0; i < SdkCallLog::Capacity + 5; ++i)
        calls.Record("Call", {{"i", i}});
    EXPECT_EQ(calls.Size(), SdkCallLog::Capacity);
    EXPECT_EQ(calls.Dropped(), 5u);
    EXPECT_EQ(calls.Calls().front().Args["i"], 5);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(SdkRecordsTest, EventHandlersMayUnsubscribeWhileTheEventIsRaised) {
    SdkEvent<int> event;
    std::vector<std::string> ran;
    // Declared ahead of the first handler, which captures it by reference: the real token exists
    // only once the second Add has returned.
    SdkEvent<int>::Token second = 0;
    event.Add([&](int v) {
        ran.push_back("first " + std::to_string(v));
        // The second Raise removes the same token again, which must do no harm.
        event.Remove(second); // a later handler removed before its turn does not run
    });
    second = event.Add([&](int) { ran.push_back("second"); });
    {
        auto third = event.Subscribe([&](int) { ran.push_back("third"); });
        event.Raise(7);
    }
    event.Raise(8); // the subscription is gone with its scope
    EXPECT_EQ(ran, (std::vector<std::string>{"first 7", "third", "first 8"}));
}
} // namespace
