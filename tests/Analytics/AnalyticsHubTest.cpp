#include "Analytics/Reports/GenericReport.h"
#include "AnalyticsTestSupport.h"
#include "Platform/Log.h"

namespace {
using AnalyticsHubTest = AnalyticsTest;

// The fixture has already chosen Android, but the hub does not exist yet, so the change of
// platform here still decides how it starts. Four different hub calls follow, and the skip line
// must appear once, not once per call.
TEST_F(AnalyticsHubTest, DesktopSkipsStartUpOnceAndSendsNothing) {
    AppInfo::SetPlatform(PlatformKind::Other);
    LogCapture log;
    Vornlytics::Log(VAEv::StoreEnter, {{"Dukats", 5}});
    Vornlytics::Log(VAEv::SurvivalGameOver);
    Vornlytics::SetUserID("u1");
    Vornlytics::SetCustomProperty("TeamName", "Reds");
    DrainFrames(3);

    int skipLines = 0;
    for (auto& l : log.Lines())
        skipLines += l.Text == "Non-mobile platform, skipping analytics init.";
    EXPECT_EQ(skipLines, 1);
    EXPECT_TRUE(Vornlytics::Instance().Backends().empty());
    // Counts calls of every kind, so even a start-up or user ID call to one of the SDKs would fail
    // the test.
    EXPECT_EQ(FacebookSdk::Calls().Size() + FirebaseSdk::Calls().Size() + EngineAnalyticsSdk::Calls().Size(),
              0u);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(AnalyticsHubTest, PhoneStartsTheThreeBackendsInOrder) {
    LogCapture log;
    Vornlytics::Instance();
    std::vector<std::string> expected = {
        "Mobile platform, initializing analytics...",       "Engine analytics is ENABLED (branch = develop)",
        "Firebase analytics is ENABLED (branch = develop)", "[VORN-FB] Initializing Facebook SDK...",
        "Facebook analytics is ENABLED (branch = develop)",
    };
    std::vector<std::string> lines;
    for (auto& l : log.Lines())
        lines.push_back(l.Text);
    // The whole log is compared, so an extra line or a changed order fails as well. The Facebook
    // start-up line comes before its enabled line because the SDK is started while that backend is
    // being set up.
    EXPECT_EQ(lines, expected);
    std::vector<std::string> names;
    for (auto& b : Vornlytics::Instance().Backends())
        names.push_back(b->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Engine", "Firebase", "Facebook"}));

    // A second capture separates what is logged once the SDKs answer from the start-up lines
    // checked above.
    LogCapture ready;
    WaitUntilReady();
    EXPECT_TRUE(ready.Contains("Firebase VORN init done!"));
    EXPECT_TRUE(ready.Contains("[VORN-FB] Activated!"));
    EXPECT_TRUE(FirebaseSdk::AnalyticsCollectionEnabled());
    EXPECT_TRUE(FacebookSdk::IsActivated());
    EXPECT_FALSE(ready.ContainsPart("Dispatching")); // nothing was buffered
}

// Both asynchronous backends: an event logged before the SDK is ready goes out right after the
// dispatch line, with the same parameters, and before any later event.
TEST_F(AnalyticsHubTest, EventBufferedUntilReadyIsDispatchedFirst) {
    struct Case {
        const char* service;
        const char* dispatchLine;
    };
    const Case cases[] = {
        {"firebase",
         "Dispatching 1 analytics event(s) that were buffered while initializing Firebase backend..."},
        {"facebook",
         "Dispatching 1 analytics event(s) that were buffered while initializing Facebook backend..."},
    };
    // Each case needs a hub that is not ready yet, so the fixture is torn down and set up again by
    // hand; otherwise the second case would find both SDKs started by the first and nothing would
    // be buffered.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        LogCapture log;
        Vornlytics::Log(VAEv::CampaignStageStart, {{"Score", 120}, {"GameMode", "ScriptedLevels"}});
        EXPECT_TRUE(Delivered(c.service).empty()) << c.service;
        WaitUntilReady();
        EXPECT_TRUE(log.Contains(c.dispatchLine)) << c.service;
        // Logged after the hand-over, so it has to come second; if the buffer were sent late, the
        // two events would swap places.
        Vornlytics::Log(VAEv::StoreEnter, {{"Dukats", 7}});

        auto events = Delivered(c.service);
        ASSERT_EQ(events.size(), 2u) << c.service;
        EXPECT_EQ(events[0].Event, "CampaignStageStart");
        EXPECT_EQ(events[0].Params.dump(), R"({"Score":120,"GameMode":"ScriptedLevels"})");
        EXPECT_EQ(events[1].Event, "StoreEnter");
        // The engine service needs no start-up and got the event at once.
        EXPECT_EQ(Delivered("engine").size(), 2u);
    }
}

TEST_F(AnalyticsHubTest, BackendWhoseSdkNeverSucceedsLogsAnErrorAndKeepsBuffering) {
    // Two different failures: Firebase reports a missing dependency without delay, while Facebook
    // finishes its start-up but does not count as initialized. Both have to be set before the
    // first event creates the hub.
    FirebaseSdk::SetBehaviour(
        {FirebaseSdk::DependencyStatus::UnavailableMissing, std::chrono::milliseconds(0), false});
    FacebookSdk::SetBehaviour({1, false, false});
    LogCapture log;
    Vornlytics::Log(VAEv::StoreEnter);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // WaitUntilReady would run into its time limit here, as neither backend becomes ready. The
    // loop drains until the Firebase error shows up, or gives up after ten seconds and leaves the
    // failure to the checks below.
    while (!log.ContainsPart("Could not resolve") && std::chrono::steady_clock::now() < until) {
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Logged after both failures, so the buffer count of 2 shows that a failed start does not stop
    // the buffering.
    Vornlytics::Log(VAEv::StoreLeave);

    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_TRUE(log.Contains("[VORN-FB] Init was completed, but FB App isn't initialized!"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_FALSE(Firebase()->Ready());
    EXPECT_FALSE(Facebook()->Ready());
    EXPECT_EQ(Firebase()->BufferedEvents(), 2u);
    EXPECT_EQ(Facebook()->BufferedEvents(), 2u);
    EXPECT_TRUE(Delivered("firebase").empty());
    EXPECT_TRUE(Delivered("facebook").empty());
    EXPECT_EQ(Delivered("engine").size(), 2u);
}

// The two services treat the ID differently: Facebook gets it as a parameter of each event, placed
// before the event's own data, while Firebase is told once through its own call and its events
// stay free of it.
TEST_F(AnalyticsHubTest, UserIdTravelsWithFacebookEventsAndIsSetOnFirebase) {
    StartReady();
    LogCapture log;
    Vornlytics::SetUserID("player-7");
    Vornlytics::Log(VAEv::StoreEnter, {{"Dukats", 5}});
    Vornlytics::SetUserID("");
    Vornlytics::Log(VAEv::StoreLeave, {{"Dukats", 4}});

    EXPECT_TRUE(log.Contains("Set user ID to 'player-7' for analytics."));
    EXPECT_TRUE(log.Contains("Set user ID to 'player-7' for Firebase analytics."));
    EXPECT_TRUE(log.Contains("Cleared user ID for analytics."));
    EXPECT_TRUE(log.Contains("Cleared user ID for Firebase analytics."));
    auto fb = Delivered("facebook");
    ASSERT_EQ(fb.size(), 2u);
    EXPECT_EQ(fb[0].Params.dump(), R"({"userID":"player-7","Dukats":5})");
    EXPECT_EQ(fb[1].Params.dump(), R"({"Dukats":4})");
    auto firebase = Delivered("firebase");
    ASSERT_EQ(firebase.size(), 2u);
    EXPECT_FALSE(firebase[0].Params.contains("userID"));
    auto setIds = FirebaseSdk::Calls().Named("SetUserId");
    ASSERT_EQ(setIds.size(), 2u);
    EXPECT_EQ(setIds[0].Args["userId"], "player-7");
    // Clearing reaches Firebase as a null ID, not as a text.
    EXPECT_TRUE(setIds[1].Args["userId"].is_null());
}

TEST_F(AnalyticsHubTest, BackendAddedLaterGetsTheKnownUserIdAndADroppedOneIsNotKept) {
    Vornlytics::SetUserID("u5");
    auto kept = std::make_unique<ScriptedBackend>("Kept");
    // The hub takes over ownership below, so the plain pointer is the way to look at the backend
    // afterwards; it stays valid as long as the hub keeps the backend.
    auto* keptPtr = kept.get();
    auto dropped = std::make_unique<ScriptedBackend>("Dropped");
    // Makes Initialize return false, which is how a backend tells the hub not to keep it.
    dropped->keep = false;
    Vornlytics::AddBackend(std::move(kept));
    Vornlytics::AddBackend(std::move(dropped));
    EXPECT_EQ(keptPtr->userIDs, std::vector<std::string>{"u5"});
    EXPECT_NE(Vornlytics::Instance().FindBackend("Kept"), nullptr);
    EXPECT_EQ(Vornlytics::Instance().FindBackend("Dropped"), nullptr);
}

TEST_F(AnalyticsHubTest, KeysAreFixedAndTextsShortenedPerBackend) {
    StartReady();
    std::string longText(150, 'x');
    // Overwrites three characters, so the length stays 150. The marker at the front shows that
    // shortening cuts the end and keeps the start.
    longText.replace(0, 3, "abc");
    Vornlytics::Log(VAEv::Generic, {{"stage id/2", 3}, {"Note", longText}});
    struct Case {
        const char* service;
        const char* key;
        std::size_t textLength;
    };
    // The space and the slash each become an underscore for Facebook and Firebase. Of the two,
    // only Facebook shortens this text, from 150 to 100 characters.
    const Case cases[] = {
        {"facebook", "stage_id_2", 100},
        {"firebase", "stage_id_2", 150},
        {"engine", "stage id/2", 150}, // the engine service gets the data as given
    };
    for (const Case& c : cases) {
        auto events = Delivered(c.service);
        ASSERT_EQ(events.size(), 1u) << c.service;
        auto& p = events[0].Params;
        EXPECT_EQ(p[c.key], 3) << c.service;
        std::string note = p["Note"];
        EXPECT_EQ(note.size(), c.textLength) << c.service;
        EXPECT_EQ(note.substr(0, 3), "abc");
    }
}

TEST_F(AnalyticsHubTest, FirebaseParametersTakeTheSdkTypesAndTranslatedNames) {
    StartReady();
    // One value of each kind. Null and the flag arrive as the texts null and true, numbers stay
    // numbers, and 5000000000 does not fit in 32 bits, so a narrowed long would show. Widened to
    // double, 0.1f is 0.10000000149..., so the expected 0.1 also pins how floats are converted.
    EventData data;
    data.Add("none", nullptr);
    data.Add("short", int16_t{-3});
    data.Add("int", 120);
    data.Add("long", int64_t{5'000'000'000});
    data.Add("float", 0.1f);
    data.Add("double", 2.5);
    data.Add("flag", true);
    data.Add("text", "hi");
    Vornlytics::Log(VAEv::EarnVirtualCurrency, data);
    Vornlytics::Log(VAEv::SpendVirtualCurrency);
    Vornlytics::Log(VAEv::AdStart);

    auto firebase = Delivered("firebase");
    ASSERT_EQ(firebase.size(), 3u);
    EXPECT_EQ(firebase[0].Event, "earn_virtual_currency");
    EXPECT_EQ(
        firebase[0].Params.dump(),
        R"({"none":"null","short":-3,"int":120,"long":5000000000,"float":0.1,"double":2.5,"flag":"true","text":"hi"})");
    // Only some events have a Firebase name of their own; AdStart goes out unchanged.
    EXPECT_EQ(firebase[1].Event, "spend_virtual_currency");
    EXPECT_EQ(firebase[2].Event, "AdStart");
    // An event without data is logged without parameters.
    auto calls = FirebaseSdk::Calls().Named("LogEvent");
    EXPECT_FALSE(calls.back().Args.contains("params"));
    // The other services keep the game's own name.
    EXPECT_EQ(Delivered("engine")[0].Event, "EarnVirtualCurrency");
    EXPECT_EQ(Delivered("facebook")[0].Event, "EarnVirtualCurrency");
}

TEST_F(AnalyticsHubTest, SameCustomPropertyValueTwiceReachesTheBackendsOnce) {
    StartReady();
    LogCapture log;
    Vornlytics::SetCustomProperty("TeamName", "Reds");
    Vornlytics::SetCustomProperty("TeamName", "Reds");
    Vornlytics::SetCustomProperty(Vornlytics::Properties::Dukats, "40");
    Vornlytics::SetCustomProperty("TeamName", "Blues");
    Vornlytics::Log(VAEv::StoreEnter);

    auto props = FirebaseSdk::Calls().Named("SetUserProperty");
    // Four calls give three: the repeated Reds is dropped, while Blues counts as a change and goes
    // through.
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0].Args["value"], "Reds");
    EXPECT_EQ(props[1].Args["name"], "Dukats");
    EXPECT_EQ(props[2].Args["value"], "Blues");
    int lines = 0;
    for (auto& l : log.Lines())
        lines += l.Text == "Set custom property 'TeamName' to 'Reds' for analytics.";
    EXPECT_EQ(lines, 1);
    // Facebook attaches the current properties to an event even when it has no data. TeamName
    // shows its latest value but keeps its place before Dukats, since a change does not move it to
    // the end.
    EXPECT_EQ(Delivered("facebook")[0].Params.dump(), R"({"TeamName":"Blues","Dukats":"40"})");
}

TEST_F(AnalyticsHubTest, DebugModeLogsTheEventAndEachBackendsAnswer) {
    StartReady();
    // This backend answers false without throwing, which debug mode prints as FAIL. It was added
    // last, so its answer comes last in each block.
    Vornlytics::AddBackend(std::make_unique<ScriptedBackend>("Refuser", false));
    LogCapture quiet;
    Vornlytics::Log(VAEv::StoreEnter);
    // Debug mode is off by default, so the same kind of call leaves no such lines.
    EXPECT_FALSE(quiet.ContainsPart("VORN Analytics"));

    Vornlytics::SetDebugMode(true);
    LogCapture log;
    Vornlytics::Log(VAEv::CampaignStageStart, {{"Score", 120}, {"GameMode", "ScriptedLevels"}});
    Vornlytics::Log(VAEv::StoreLeave);
    std::vector<std::string> lines;
    for (auto& l : log.Lines())
        lines.push_back(l.Text);
    // Parameters are joined by semicolons, and an event without data still gets the separator with
    // nothing after it.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "VORN Analytics event: CampaignStageStart | Score=120;GameMode=ScriptedLevels",
                         "VORN Analytics [Engine] is OK",
                         "VORN Analytics [Firebase] is OK",
                         "VORN Analytics [Facebook] is OK",
                         "VORN Analytics [Refuser] is FAIL",
                         "VORN Analytics event: StoreLeave | ",
                         "VORN Analytics [Engine] is OK",
                         "VORN Analytics [Firebase] is OK",
                         "VORN Analytics [Facebook] is OK",
                         "VORN Analytics [Refuser] is FAIL",
                     }));
}

TEST_F(AnalyticsHubTest, FailingBackendIsReportedAndTheOthersStillGetTheEvent) {
    StartReady();
    Vornlytics::AddBackend(std::make_unique<ScriptedBackend>("Last"));
    // The cast relies on the name: the backend found under Last is the one added on the line
    // before.
    auto* last = static_cast<ScriptedBackend*>(Vornlytics::Instance().FindBackend("Last"));

    // The engine service is down: first in line, it must not keep the event from the others.
    EngineAnalyticsSdk::SetBehaviour({true});
    LogCapture log;
    // The error of the engine service must end inside the hub and turn into a single warning, so
    // game code can log events without guarding the call.
    EXPECT_NO_THROW(Vornlytics::Log(VAEv::StoreEnter, {{"Dukats", 1}}));
    EXPECT_TRUE(log.ContainsPart(
        "Analytics backend Engine failed to log an event: engine analytics service is unavailable\n"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Delivered("firebase").size(), 1u);
    EXPECT_EQ(Delivered("facebook").size(), 1u);
    EXPECT_EQ(last->logged, 1);

    // A data key that clashes with a Facebook custom property fails that backend only.
    EngineAnalyticsSdk::SetBehaviour({false});
    Vornlytics::SetUserID("u1");
    log.Clear();
    // Facebook puts the user ID in under this same key, so the event's own entry is a duplicate
    // and the backend throws.
    Vornlytics::Log(VAEv::StoreLeave, {{"userID", "spoofed"}});
    EXPECT_TRUE(
        log.Contains("Analytics backend Facebook failed to log an event: An item with the same key has "
                     "already been added. Key: userID\nstd::invalid_argument"));
    EXPECT_EQ(Delivered("facebook").size(), 1u);
    // The engine has one event in total: it missed StoreEnter while it was down and got
    // StoreLeave. Facebook is the reverse, and the other two have both.
    EXPECT_EQ(Delivered("engine").size(), 1u);
    EXPECT_EQ(Delivered("firebase").size(), 2u);
    EXPECT_EQ(last->logged, 2);
}

TEST_F(AnalyticsHubTest, BufferedEventThatFailsDoesNotTakeTheRestOfTheBufferWithIt) {
    Vornlytics::SetUserID("u1");
    Vornlytics::Log(VAEv::StoreEnter, {{"n", 1}});
    // The clash shows only when Facebook builds its parameters at dispatch, so the event goes into
    // the buffer like the others and is counted among the 3.
    Vornlytics::Log(VAEv::StoreBallBuy, {{"userID", "clash"}});
    Vornlytics::Log(VAEv::StoreLeave, {{"n", 3}});
    LogCapture log;
    WaitUntilReady();
    EXPECT_TRUE(log.Contains(
        "Dispatching 3 analytics event(s) that were buffered while initializing Facebook backend..."));
    EXPECT_TRUE(
        log.ContainsPart("Analytics backend Facebook failed to log an event: An item with the same key"));
    auto fb = Delivered("facebook");
    ASSERT_EQ(fb.size(), 2u);
    EXPECT_EQ(fb[0].Event, "StoreEnter");
    EXPECT_EQ(fb[1].Event, "StoreLeave");
    // Firebase does not mix the user ID into the parameters, so the same event passes there.
    EXPECT_EQ(Delivered("firebase").size(), 3u);
}

TEST_F(AnalyticsHubTest, DisabledBackendDropsEventsUntilForceEnable) {
    StartReady();
    Firebase()->SetEnabled(false);
    Facebook()->SetEnabled(false);
    // A disabled backend drops this event instead of buffering it: after ForceEnable only
    // StoreLeave arrives. The engine backend was not disabled and gets both.
    Vornlytics::Log(VAEv::StoreEnter);
    EXPECT_TRUE(Delivered("firebase").empty());
    EXPECT_TRUE(Delivered("facebook").empty());
    Vornlytics::ForceEnable();
    Vornlytics::Log(VAEv::StoreLeave);
    ASSERT_EQ(Delivered("firebase").size(), 1u);
    EXPECT_EQ(Delivered("firebase")[0].Event, "StoreLeave");
    EXPECT_EQ(Delivered("facebook").size(), 1u);
    EXPECT_EQ(Delivered("engine").size(), 2u);
}

TEST_F(AnalyticsHubTest, ReportIsSentUnderItsKeyWithItsDataInOrder) {
    // A report that picks its event while it is built, as the mode-dependent ones do.
    struct ModeReport : GenericReport {
        // The base class starts with the survival key and SetKey replaces it while the report is
        // built, so the hub has to take the key from the finished report.
        explicit ModeReport(bool campaign) : GenericReport(VAEv::SurvivalStageStart) {
            if (campaign) SetKey(VAEv::CampaignStageStart);
            data.Add("GameMode", campaign ? "ScriptedLevels" : "Survival");
            data.Add("StageID", 4);
            data.Add("GameplayTime", 12.5f);
        }
    };
    StartReady();
    Vornlytics::Log(ModeReport(false));
    Vornlytics::Log(ModeReport(true));
    Vornlytics::Log(GenericReport(VAEv::AdUnavailable, {{"AdPurpose", "RetryBonus"}}));
    auto events = Delivered("engine");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Event, "SurvivalStageStart");
    EXPECT_EQ(events[0].Params.dump(), R"({"GameMode":"Survival","StageID":4,"GameplayTime":12.5})");
    EXPECT_EQ(events[1].Event, "CampaignStageStart");
    EXPECT_EQ(events[2].Params.dump(), R"({"AdPurpose":"RetryBonus"})");
}
} // namespace
