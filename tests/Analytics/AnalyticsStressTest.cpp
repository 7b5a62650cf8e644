// The Firebase dependency check answers on a worker thread while the main thread keeps logging
// events and draining its queue. Whenever the hand-over happens, every event reaches Firebase exactly
// once and in order. Build with -fsanitize=thread to check the hand-over itself.
#include "AnalyticsTestSupport.h"
#include "Platform/Log.h"

#include <random>

namespace {
using AnalyticsStressTest = AnalyticsTest;

TEST_F(AnalyticsStressTest, FirebaseHandOverFromWorkerThreadLosesAndReordersNothing) {
    constexpr int rounds = 12, eventsPerRound = 600;
    std::mt19937 rng(7);
    // Quiet: thousands of start-up lines; printing comes back even when an assertion ends the test.
    struct Quiet {
        Quiet() { Log::SetPrinting(false); }
        ~Quiet() { Log::SetPrinting(true); }
    } quiet;
    for (int round = 0; round < rounds; ++round) {
        Vornlytics::Shutdown();
        ResetAllSdks();
        auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng));
        FirebaseSdk::SetBehaviour({FirebaseSdk::DependencyStatus::Available,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(delay), false});
        LogCapture log;
        Vornlytics::Instance();
        int logged = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (logged < eventsPerRound || !Firebase()->Ready()) {
            ASSERT_LT(std::chrono::steady_clock::now(), until);
            if (logged < eventsPerRound) Vornlytics::Log(VAEv::MultiKill, {{"i", logged++}});
            MainThreadQueue::Drain();
            if (logged >= eventsPerRound) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        auto calls = FirebaseSdk::Calls().Named("LogEvent");
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(eventsPerRound)) << "round " << round;
        for (int i = 0; i < eventsPerRound; ++i)
            ASSERT_EQ(calls[static_cast<std::size_t>(i)].Args["params"]["i"], i) << "round " << round;
        EXPECT_EQ(Firebase()->BufferedEvents(), 0u);
    }
}
} // namespace
