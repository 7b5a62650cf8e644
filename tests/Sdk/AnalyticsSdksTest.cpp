// The stand-ins for the Facebook, Firebase, engine analytics and GameAnalytics SDKs.
#include "Platform/Log.h"
#include "SdkTestSupport.h"

#include <chrono>
#include <future>
#include <thread>

namespace {
using FacebookSdkTest = SdkTest;
using FirebaseSdkTest = SdkTest;
using EngineAnalyticsSdkTest = SdkTest;
using GameAnalyticsSdkTest = SdkTest;

// Init only queues its completion; each Drain counts as one frame. The cases cover success after 1
// and 4 frames, a completion that leaves the SDK uninitialised, and one that does not arrive
// within 10 drains.
TEST_F(FacebookSdkTest, InitCompletesOnTheMainThreadAfterTheConfiguredFrames) {
    struct Case {
        FacebookSdk::Behaviour behaviour;
        int completesAtDrain; // 0: never within 10 drains
        bool initialized;
    };
    const Case cases[] = {
        {{1, true, false}, 1, true},
        {{4, true, false}, 4, true},
        {{2, false, false}, 2, false},
        {{1, true, true}, 0, false},
    };
    for (const Case& c : cases) {
        // The SDK's state is static, so without a reset an earlier case's initialised flag would
        // carry over into the next.
        FacebookSdk::Reset();
        FacebookSdk::SetBehaviour(c.behaviour);
        int completedAt = 0;
        int drain = 0;
        // The callback reads `drain` by reference and so notes the drain it runs in. Run inside
        // Init itself it would note 0, which reads as not completed and fails the cases that
        // expect a number.
        FacebookSdk::Init([&] { completedAt = drain; }, nullptr);
        for (drain = 1; drain <= 10 && completedAt == 0; ++drain)
            MainThreadQueue::Drain();
        EXPECT_EQ(completedAt, c.completesAtDrain) << "frames " << c.behaviour.InitFrames;
        EXPECT_EQ(FacebookSdk::IsInitialized(), c.initialized);
    }
}

TEST_F(FacebookSdkTest, AppEventsAreDeliveredOnlyOnceInitialized) {
    LogCapture log;
    // This call reaches the call record but not the delivered events, which is why the record
    // below begins with LogAppEvent while one event is delivered.
    FacebookSdk::LogAppEvent("Early", std::nullopt, {{"a", int64_t{1}}});
    EXPECT_TRUE(log.ContainsPart("'Early' logged before the SDK is initialised"));
    // Both callbacks may be null; completion is still recorded and the SDK still becomes
    // initialised after one drain.
    FacebookSdk::Init(nullptr, nullptr);
    MainThreadQueue::Drain();
    FacebookSdk::ActivateApp();
    FacebookSdk::LogAppEvent("Late", std::nullopt, {{"userID", std::string("u1")}, {"Score", int64_t{3}}});

    auto events = Delivered("facebook");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Event, "Late");
    // Parameters keep the order they were given in, so userID stays ahead of Score.
    EXPECT_EQ(events[0].Params.dump(), R"({"userID":"u1","Score":3})");
    EXPECT_TRUE(FacebookSdk::IsActivated());
    std::vector<std::string> names;
    for (auto& c : FacebookSdk::Calls().Calls())
        names.push_back(c.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"LogAppEvent", "Init", "InitComplete", "ActivateApp",
                                               "LogAppEvent"}));
}

TEST_F(FacebookSdkTest, HideGameCallbackAndResetDropAQueuedCompletion) {
    std::vector<bool> shown;
    bool completed = false;
    FacebookSdk::SetBehaviour({3, true, false});
    FacebookSdk::Init([&] { completed = true; }, [&](bool s) { shown.push_back(s); });
    // The hide callback runs at once, with no drain in between and before initialisation has
    // completed.
    FacebookSdk::RaiseHideGame(false);
    FacebookSdk::RaiseHideGame(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    FacebookSdk::Reset();
    // Five drains are more than the three the completion was waiting for, so a completion that
    // survived Reset would have run by now.
    DrainFrames(5);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(FacebookSdk::IsInitialized());
}

TEST_F(FirebaseSdkTest, DependencyCheckContinuesOnAWorkerThreadWithTheConfiguredStatus) {
    for (auto status :
         {FirebaseSdk::DependencyStatus::Available, FirebaseSdk::DependencyStatus::UnavailableMissing}) {
        FirebaseSdk::Reset();
        FirebaseSdk::SetBehaviour({status, std::chrono::milliseconds(1), false});
        // The promise carries the status and the thread id from the worker to the test thread. It
        // keeps the value even if the worker finishes before get_future is called.
        std::promise<std::pair<FirebaseSdk::DependencyStatus, std::thread::id>> result;
        FirebaseSdk::CheckAndFixDependenciesAsync([&](FirebaseSdk::DependencyStatus s) {
            result.set_value({s, std::this_thread::get_id()});
        });
        auto future = result.get_future();
        // The time limit turns a callback that does not come into a failed test instead of a hang.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        auto [got, thread] = future.get();
        EXPECT_EQ(got, status);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_F(FirebaseSdkTest, ResetCancelsAPendingDependencyCheck) {
    // Atomic because the callback would write it from the worker thread while the test thread
    // reads it.
    std::atomic<bool> called{false};
    FirebaseSdk::SetBehaviour({FirebaseSdk::DependencyStatus::Available, std::chrono::hours(1), false});
    FirebaseSdk::CheckAndFixDependenciesAsync([&](FirebaseSdk::DependencyStatus) { called = true; });
    FirebaseSdk::Reset(); // would block for an hour if the worker were not woken
    EXPECT_FALSE(called);
}

TEST_F(FirebaseSdkTest, EventsAreDeliveredOnlyWhileCollectionIsEnabled) {
    // Collection is off at this point, so the event is recorded as a call but not delivered.
    FirebaseSdk::LogEvent("Dropped");
    FirebaseSdk::SetAnalyticsCollectionEnabled(true);
    FirebaseSdk::LogEvent("Typed", {{"i", int64_t{-4}}, {"d", 0.5}, {"s", std::string("x")}});
    FirebaseSdk::LogEvent("Bare");
    FirebaseSdk::SetUserId(std::string("u9"));
    FirebaseSdk::SetUserId(std::nullopt);

    auto events = Delivered("firebase");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Event, "Typed");
    EXPECT_EQ(events[0].Params.dump(), R"({"i":-4,"d":0.5,"s":"x"})");
    EXPECT_EQ(events[1].Event, "Bare");
    // All three calls count here although two events were delivered, so the record also holds the
    // dropped one.
    EXPECT_EQ(FirebaseSdk::Calls().Count("LogEvent"), 3);
    // Index 2 is "Bare", since "Dropped" takes index 0. An event without parameters has no
    // "params" entry at all, not an empty one.
    EXPECT_FALSE(FirebaseSdk::Calls().Named("LogEvent")[2].Args.contains("params"));
    EXPECT_EQ(FirebaseSdk::Calls().Count("SetUserId"), 2);
    // Passing nullopt clears the id set just before; both calls stay in the record.
    EXPECT_FALSE(FirebaseSdk::UserId().has_value());
}

TEST_F(EngineAnalyticsSdkTest, CustomEventIsDeliveredOrThrowsWhenTheServiceIsDown) {
    // A monostate value stands for null and is written as such, not left out.
    EngineAnalyticsSdk::CustomEvent("StoreEnter", {{"Dukats", int64_t{5}}, {"Gone", std::monostate{}}});
    EngineAnalyticsSdk::SetBehaviour({true});
    // The failing call throws after it has been recorded: the count below is 2 while one event is
    // delivered.
    EXPECT_THROW(EngineAnalyticsSdk::CustomEvent("Lost", {}), std::runtime_error);

    auto events = Delivered("engine");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Params.dump(), R"({"Dukats":5,"Gone":null})");
    EXPECT_EQ(EngineAnalyticsSdk::Calls().Count("CustomEvent"), 2);
}

TEST_F(GameAnalyticsSdkTest, EventsBeforeInitializeAreDroppedAndLaterOnesDelivered) {
    using GA = GameAnalyticsSdk;
    LogCapture log;
    // Dropped with a log line, but still counted among the three progression calls at the end.
    GA::AddProgressionEvent(GA::ProgressionStatus::Start, "SURVIVAL", "0");
    EXPECT_TRUE(log.ContainsPart("progression event sent before the SDK was initialised"));
    GA::Initialize();
    GA::AddProgressionEvent(GA::ProgressionStatus::Complete, "Castle", "2", 3);
    GA::AddProgressionEvent(GA::ProgressionStatus::Fail, "SURVIVAL", "4");
    // The amount is written as 150.0 below because it is held as a floating-point number, though a
    // whole one is passed.
    GA::AddResourceEvent(GA::ResourceFlowType::Sink, "Dukat", 150, "Balls", "Bomb");

    auto events = Delivered("gameanalytics");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Params.dump(),
              R"({"status":"Complete","progression01":"Castle","progression02":"2","score":3})");
    // With no score given, the "score" key is absent and not null or 0.
    EXPECT_EQ(events[1].Params.dump(), R"({"status":"Fail","progression01":"SURVIVAL","progression02":"4"})");
    EXPECT_EQ(events[2].Event, "resource");
    EXPECT_EQ(events[2].Params.dump(),
              R"({"flowType":"Sink","currency":"Dukat","amount":150.0,"itemType":"Balls","itemId":"Bomb"})");
    EXPECT_EQ(GA::Calls().Count("AddProgressionEvent"), 3);
}

// Each event is sent through the SDK and also built by hand as a JSON object. Both the line in the
// log file and the call record must then match the object's dump byte for byte.
TEST_F(GameAnalyticsSdkTest, DeliveredLinesAndRecordsAreWhatTheEventObjectsDumpAs) {
    using GA = GameAnalyticsSdk;
    using json = nlohmann::ordered_json;
    // The objects these events are: written with dump(), broken UTF-8 replaced.
    auto progression = [](const char* status, const std::string& first, const std::string& second,
                          std::optional<int> score) {
        // An ordered_json object keeps insertion order, so the order of these assignments is part
        // of the expected text.
        auto p = json::object();
        p["status"] = status;
        p["progression01"] = first;
        p["progression02"] = second;
        if (score) p["score"] = *score;
        return p;
    };
    auto resource = [](const char* flow, const std::string& currency, float amount,
                       const std::string& itemType, const std::string& itemId) {
        auto p = json::object();
        p["flowType"] = flow;
        p["currency"] = currency;
        p["amount"] = amount;
        p["itemType"] = itemType;
        p["itemId"] = itemId;
        return p;
    };
    GA::Initialize();
    std::vector<json> expected;
    GA::AddProgressionEvent(GA::ProgressionStatus::Start, "SURVIVAL", "10");
    expected.push_back(progression("Start", "SURVIVAL", "10", std::nullopt));
    // The quote and the newline need escaping, and the byte 0xFF is not valid UTF-8. An unescaped
    // newline would also split the event over two lines of the file.
    GA::AddProgressionEvent(GA::ProgressionStatus::Complete, "Ca\"stle\n", "x\xff", -2);
    expected.push_back(progression("Complete", "Ca\"stle\n", "x\xff", -2));
    GA::AddResourceEvent(GA::ResourceFlowType::Source, "Dukat", 0.1f, "StageEndCampaign", "range_12");
    expected.push_back(resource("Source", "Dukat", 0.1f, "StageEndCampaign", "range_12"));
    GA::AddResourceEvent(GA::ResourceFlowType::Sink, "Dukat", 16777216.0f, "Balls", "\xC3\xA9t\xC3\xA9");
    expected.push_back(resource("Sink", "Dukat", 16777216.0f, "Balls", "\xC3\xA9t\xC3\xA9"));

    // The file is read while the SDK is still running and without a flush, so each event must have
    // reached it by the time its call returned.
    std::ifstream in(dataDir / AnalyticsEventLog::FileName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    auto records = GA::Calls().Calls();
    ASSERT_EQ(lines.size(), expected.size());
    // Initialize is record 0 but writes no line, so line i belongs to record i + 1.
    ASSERT_EQ(records.size(), expected.size() + 1); // and Initialize
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const bool isResource = expected[i].contains("flowType");
        // Written compactly, with non-ASCII characters kept as they are. The replace handler puts
        // U+FFFD in place of broken bytes, where the default handler would throw.
        const std::string text = expected[i].dump(-1, ' ', false, json::error_handler_t::replace);
        EXPECT_EQ(lines[i], std::string(R"({"service":"gameanalytics","event":")") +
                                (isResource ? "resource" : "progression") + R"(","params":)" + text + "}");
        EXPECT_EQ(records[i + 1].Name, isResource ? "AddResourceEvent" : "AddProgressionEvent");
        // This dump uses the default strict handler, so it also shows that the record already
        // holds the replacement character and not the broken byte.
        EXPECT_EQ(records[i + 1].Args.dump(), text);
    }
}

// The failure is reported by an exception, and the initialised flag must not have been set by
// then.
TEST_F(GameAnalyticsSdkTest, ConfiguredStartFailureThrowsAndLeavesTheSdkOff) {
    GameAnalyticsSdk::SetBehaviour({true});
    EXPECT_THROW(GameAnalyticsSdk::Initialize(), std::runtime_error);
    EXPECT_FALSE(GameAnalyticsSdk::IsInitialized());
}
} // namespace
