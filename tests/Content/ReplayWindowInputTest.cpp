// What a window session does besides pointer and keys. Rewarded videos end when the viewer is
// done, not after a count of frames: a recording notes when each ended, and its playback ends it
// where the game first saw it end, whether inside its show call, at the start of a later frame or
// while a window drew a frame. A line typed into the debug console runs again at its frame.
#include "ReplaySession.h"
#include "ShippedGame.h"

#include "Platform/FrontEnd.h"
#include "Platform/ReplayFile.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/IAdPresenter.h"

#include <gtest/gtest.h>

namespace {
// A window's video card: it ends the video while drawing its `frames`-th frame.
struct DrawnCard : IAdPresenter, FrontEnd {
    int frames = 0, drawn = 0;
    std::function<void()> done;
    void Present(float, std::function<void()> onFinished, std::function<void()>) override {
        done = std::move(onFinished);
        drawn = 0;
    }
    void Render(Engine&) override {
        if (done && ++drawn == frames) std::exchange(done, nullptr)();
    }
};

struct AdCase {
    const char* what;
    int headlessFrames; // the headless stand-in's delay; -1: a window's card
};

// Shows one video at frame 10 and answers the frame the game heard the reward. After each frame
// the session has its turn, as in the game's loops.
int64_t PlayOnce(Engine& engine, ReplaySession& session) {
    int64_t rewarded = -1;
    auto heard = AdNetwork::RewardedVideoRewarded().Subscribe(
        [&](const AdPlacement&) { rewarded = static_cast<int64_t>(engine.GetTime().FrameCount); });
    for (int frame = 1; frame <= 40; ++frame) {
        engine.Step(1.0f / 60.0f);
        session.AfterFrame();
        if (frame == 10) AdNetwork::ShowRewardedVideo();
    }
    return rewarded;
}

class ReplayAds : public ::testing::TestWithParam<AdCase> {};
} // namespace

TEST_P(ReplayAds, EndWhereTheRecordingEndedThem) {
    const AdCase& c = GetParam();
    FreshShippedSave("replay-ads");
    const std::string file = (Files::PersistentDataPath() / "ads.replay").string();
    auto start = [&](Engine& engine, DrawnCard*& card) {
        UseShippedData(engine);
        AdNetwork::Reset();
        AdNetwork::Init("test", {"rewardedvideo"});
        AdNetwork::Headless().Frames = std::max(0, c.headlessFrames);
        if (c.headlessFrames < 0) {
            auto fe = std::make_unique<DrawnCard>();
            fe->frames = 7;
            card = fe.get();
            AdNetwork::SetPresenter(card);
            engine.SetFrontEnd(std::move(fe));
        }
    };
    int64_t recorded = -1, replayed = -2;
    {
        Engine engine;
        DrawnCard* card = nullptr;
        start(engine, card);
        ReplayLaunch launch;
        launch.Scene = "demo";
        auto session = ReplaySession::Record(engine, file, launch);
        ASSERT_TRUE(session->Ok());
        recorded = PlayOnce(engine, *session);
        session->Finish();
        AdNetwork::SetPresenter(nullptr);
    }
    const ReplayFile replay = ReplayFormat::Load(file);
    {
        Engine engine; // headless: no card draws, the replay ends the video
        UseShippedData(engine);
        AdNetwork::Reset();
        AdNetwork::Init("test", {"rewardedvideo"});
        AdNetwork::Headless().Frames = 1000; // the stand-in alone would end it far later
        auto session = ReplaySession::Play(engine, replay, true);
        replayed = PlayOnce(engine, *session);
    }
    AdNetwork::Reset();
    ASSERT_GT(recorded, 0) << c.what << ": the video never paid out";
    EXPECT_EQ(replayed, recorded) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Videos, ReplayAds,
                         ::testing::Values(AdCase{"inside the show", 0}, AdCase{"five frames later", 5},
                                           AdCase{"drawn by a window", -1}),
                         [](const auto& info) {
                             return std::string(info.param.headlessFrames < 0 ? "Window"
                                                : info.param.headlessFrames   ? "Later"
                                                                              : "AtOnce");
                         });

namespace {
// A window whose console has a line typed into it while it draws frame 12.
struct TypingWindow : FrontEnd {
    void Render(Engine& engine) override {
        if (engine.GetTime().FrameCount == 12) DebugConsole::Execute("bump 3");
    }
};

// Frame and argument of every run of the test's "bump" command.
std::vector<std::pair<int64_t, int>> PlayWithConsole(Engine& engine, ReplaySession& session) {
    std::vector<std::pair<int64_t, int>> runs;
    DebugConsole::RegisterCommand("bump", "test", std::function<void(int)>([&](int n) {
                                      runs.emplace_back(static_cast<int64_t>(engine.GetTime().FrameCount), n);
                                  }));
    for (int frame = 1; frame <= 30; ++frame) {
        engine.Step(1.0f / 60.0f);
        session.AfterFrame();
    }
    session.Finish();
    DebugConsole::UnregisterCommand("bump");
    return runs;
}
} // namespace

TEST(ReplayConsole, ALineTypedInTheWindowRunsAgainAtItsFrame) {
    FreshShippedSave("replay-console");
    const std::string file = (Files::PersistentDataPath() / "console.replay").string();
    std::vector<std::pair<int64_t, int>> recorded, replayed;
    {
        Engine engine;
        UseShippedData(engine);
        engine.SetFrontEnd(std::make_unique<TypingWindow>());
        ReplayLaunch launch;
        launch.Scene = "demo";
        auto session = ReplaySession::Record(engine, file, launch);
        recorded = PlayWithConsole(engine, *session);
    }
    ASSERT_EQ(recorded, (std::vector<std::pair<int64_t, int>>{{12, 3}}));
    const ReplayFile replay = ReplayFormat::Load(file);
    {
        Engine engine;
        UseShippedData(engine);
        auto session = ReplaySession::Play(engine, replay, true);
        replayed = PlayWithConsole(engine, *session);
    }
    EXPECT_EQ(replayed, recorded);
}
