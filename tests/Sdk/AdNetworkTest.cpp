/*
 * Drives the ad network frame by frame and compares the exact order of the events it raises. One
 * MainThreadQueue::Drain() stands for one frame: calls queue their events, and a drain delivers
 * those that are due. The network's state is static and shared by the tests, and a reset also
 * drops its subscribers, so a test that resets and still wants events has to subscribe again. Most
 * tests start the network with InitAndSettle, which takes the first availability event out of the
 * way.
 */
#include "Platform/Log.h"
#include "SdkTestSupport.h"

namespace {
// Subscribes to every rewarded-video event and writes down what arrives, in order.
class AdNetworkSdkTest : public SdkTest {
protected:
    // The base set-up goes first: a reset after Subscribe would throw the subscriptions away.
    void SetUp() override {
        SdkTest::SetUp();
        Subscribe();
    }

    void Subscribe() {
        // Old handles go before new ones are added, so subscribing again doesn't pile them up.
        subs.clear();
        subs.push_back(AdNetwork::RewardedVideoOpened().Subscribe([this] { seen.push_back("Opened"); }));
        subs.push_back(AdNetwork::RewardedVideoStarted().Subscribe([this] { seen.push_back("Started"); }));
        subs.push_back(AdNetwork::RewardedVideoEnded().Subscribe([this] { seen.push_back("Ended"); }));
        subs.push_back(AdNetwork::RewardedVideoClosed().Subscribe([this] { seen.push_back("Closed"); }));
        availability = AdNetwork::RewardedVideoAvailabilityChanged().Subscribe(
            [this](bool a) { seen.push_back(a ? "Available" : "Unavailable"); });
        rewarded = AdNetwork::RewardedVideoRewarded().Subscribe([this](const AdPlacement& p) {
            seen.push_back("Rewarded");
            // The name is copied out, because the placement is only passed by reference for the
            // length of the call.
            placement = p.Name;
        });
        failed = AdNetwork::RewardedVideoShowFailed().Subscribe([this](const AdError& e) {
            seen.push_back("ShowFailed");
            errorCode = e.Code;
        });
    }

    // One drain is enough for the default load time. With a longer one the "Available" event comes
    // after this returns and is not cleared.
    void InitAndSettle() {
        AdNetwork::Init("5e0c9f42", {"rewardedvideo"});
        MainThreadQueue::Drain();
        seen.clear();
    }

    using Strings = std::vector<std::string>;
    Strings seen;
    std::string placement;
    int errorCode = 0;
    std::vector<SdkEvent<>::Subscription> subs;
    SdkEvent<bool>::Subscription availability;
    SdkEvent<const AdPlacement&>::Subscription rewarded;
    SdkEvent<const AdError&>::Subscription failed;
};

// A normal show begins with "Unavailable", since it uses up the loaded ad, and ends with
// "Available" once the next one is loaded. A show that fails uses up nothing, so availability
// doesn't change and "ShowFailed" is the only event.
TEST_F(AdNetworkSdkTest, HeadlessOutcomesGiveTheirEventsOnTheNextFrameNeverInsideShow) {
    struct Case {
        AdOutcome outcome;
        Strings events;
        bool availableAfter;
        int errorCode;
    };
    const Case cases[] = {
        {AdOutcome::Rewarded,
         {"Unavailable", "Opened", "Started", "Ended", "Rewarded", "Closed", "Available"},
         true,
         0},
        {AdOutcome::ClosedWithoutReward,
         {"Unavailable", "Opened", "Started", "Closed", "Available"},
         true,
         0},
        {AdOutcome::ShowFailed, {"ShowFailed"}, true, AdNetwork::ErrorShowFailed},
        {AdOutcome::Unavailable, {"ShowFailed"}, false, AdNetwork::ErrorNoAdAvailable},
    };
    for (const Case& c : cases) {
        AdNetwork::Reset();
        Subscribe(); // the reset dropped the subscribers
        seen.clear();
        // Rows that succeed set no code, so one left from the row before would be compared
        // instead.
        errorCode = 0;
        AdNetwork::SetOutcome(c.outcome);
        InitAndSettle();
        EXPECT_EQ(AdNetwork::IsRewardedVideoAvailable(), c.outcome != AdOutcome::Unavailable);
        AdNetwork::ShowRewardedVideo();
        EXPECT_TRUE(seen.empty()) << "events must not arrive inside ShowRewardedVideo";
        // With the default settings a single frame carries the whole sequence, from opening to
        // reload.
        MainThreadQueue::Drain();
        EXPECT_EQ(seen, c.events) << static_cast<int>(c.outcome);
        EXPECT_EQ(AdNetwork::IsRewardedVideoAvailable(), c.availableAfter);
        EXPECT_EQ(errorCode, c.errorCode);
        EXPECT_FALSE(AdNetwork::IsShowing());
    }
    // Never cleared between rows, so it still holds the name from the first one.
    EXPECT_EQ(placement, "DefaultRewardedVideo"); // from the rewarded case
}

TEST_F(AdNetworkSdkTest, ShowIsRefusedBeforeInitAndWithoutAnApplicationKey) {
    LogCapture log;
    AdNetwork::ShowRewardedVideo();
    MainThreadQueue::Drain();
    // Even a refused show answers through the queue, so the event is there only after the drain.
    EXPECT_EQ(seen, Strings{"ShowFailed"});
    EXPECT_EQ(errorCode, AdNetwork::ErrorNotInitialized);

    AdNetwork::Init("", {"rewardedvideo"});
    EXPECT_FALSE(AdNetwork::IsInitialized());
    EXPECT_FALSE(AdNetwork::IsRewardedVideoAvailable());
    // One error for the whole test: the empty key is reported once.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(AdNetworkSdkTest, VideoPlaysForTheConfiguredFramesAndASecondShowMeanwhileFails) {
    AdNetwork::Headless().Frames = 3;
    AdNetwork::SetLoadFrames(2);
    InitAndSettle();
    // InitAndSettle has already drained the first of the two load frames.
    MainThreadQueue::Drain(); // the first load takes two frames
    ASSERT_EQ(seen, Strings{"Available"});
    seen.clear();

    AdNetwork::ShowRewardedVideo();
    AdNetwork::ShowRewardedVideo();
    MainThreadQueue::Drain();
    // The second show is refused but doesn't disturb the first: its failure comes after the
    // opening events, and the video keeps playing.
    EXPECT_EQ(seen, (Strings{"Unavailable", "Opened", "Started", "ShowFailed"}));
    EXPECT_EQ(errorCode, AdNetwork::ErrorAlreadyShowing);
    EXPECT_TRUE(AdNetwork::IsShowing());
    seen.clear();
    MainThreadQueue::Drain();
    // The second of the three video frames is silent.
    EXPECT_TRUE(seen.empty());
    MainThreadQueue::Drain(); // third frame: the video ends
    EXPECT_EQ(seen, (Strings{"Ended", "Rewarded", "Closed"}));
    seen.clear();
    DrainFrames(2); // reload
    EXPECT_EQ(seen, Strings{"Available"});
}

// A front end's presenter: the player decides; only its first answer counts.
struct ManualPresenter : IAdPresenter {
    float seconds = 0;
    std::function<void()> finish, skip;
    // Keeps both callbacks instead of calling them, so the test can answer later, more than once
    // and in any order.
    void Present(float s, std::function<void()> onFinished, std::function<void()> onSkipped) override {
        seconds = s;
        finish = std::move(onFinished);
        skip = std::move(onSkipped);
    }
};

TEST_F(AdNetworkSdkTest, InstalledPresenterDecidesAndOnlyItsFirstAnswerCounts) {
    ManualPresenter presenter;
    AdNetwork::SetPresenter(&presenter);
    AdNetwork::SetVideoSeconds(4);
    InitAndSettle();
    AdNetwork::ShowRewardedVideo();
    // No drain has run yet: the presenter is called inside ShowRewardedVideo, unlike the events.
    EXPECT_EQ(presenter.seconds, 4);
    presenter.skip();
    presenter.finish(); // too late: the video was already closed
    presenter.skip();
    MainThreadQueue::Drain();
    // The first answer was a skip, so there is no "Ended" or "Rewarded", and the late answers add
    // nothing.
    EXPECT_EQ(seen, (Strings{"Unavailable", "Opened", "Started", "Closed", "Available"}));
    // The network holds a plain pointer to a local object, so it must be taken out before the test
    // ends.
    AdNetwork::SetPresenter(nullptr);
}

TEST_F(AdNetworkSdkTest, OutcomeSwitchedToUnavailableAndBackChangesAvailability) {
    InitAndSettle();
    AdNetwork::SetOutcome(AdOutcome::Unavailable);
    AdNetwork::SetOutcome(AdOutcome::Rewarded);
    MainThreadQueue::Drain();
    // Both changes are delivered although the final state equals the first; queued events are not
    // merged.
    EXPECT_EQ(seen, (Strings{"Unavailable", "Available"}));
}

TEST_F(AdNetworkSdkTest, CallsPauseStateAndIntegrationCheckAreRecorded) {
    LogCapture log;
    AdNetwork::ValidateIntegration();
    EXPECT_TRUE(log.Contains("Ad network integration: not initialised"));
    AdNetwork::Init("7b2d6e90", {"rewardedvideo"});
    AdNetwork::ValidateIntegration();
    EXPECT_TRUE(log.Contains("Ad network integration: VALID (application key set, ad units: rewardedvideo)"));
    AdNetwork::OnApplicationPause(true);
    EXPECT_TRUE(AdNetwork::IsPaused());
    AdNetwork::OnApplicationPause(false);
    EXPECT_FALSE(AdNetwork::IsPaused());

    auto init = AdNetwork::Calls().Named("Init");
    // Calls are recorded with their arguments under the names the network uses, so a test can
    // check what it was given.
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].Args["appKey"], "7b2d6e90");
    EXPECT_EQ(init[0].Args["adUnits"], nlohmann::ordered_json::array({"rewardedvideo"}));
    EXPECT_EQ(AdNetwork::Calls().Count("OnApplicationPause"), 2);
    // The check made before Init counts as well.
    EXPECT_EQ(AdNetwork::Calls().Count("ValidateIntegration"), 2);
}

TEST_F(AdNetworkSdkTest, ResetDropsEventsStillQueued) {
    InitAndSettle();
    AdNetwork::ShowRewardedVideo();
    // The show has queued its events but no frame has run, so the reset comes before any could be
    // delivered.
    AdNetwork::Reset();
    MainThreadQueue::Drain();
    EXPECT_TRUE(seen.empty());
}
} // namespace
