/*
 * Calls the static haptics functions and checks that they land, in call order, both in the call
 * log and in an optional sink. The rumble table is tested apart from that, by comparing strengths
 * and durations between kinds instead of fixing exact values.
 */
#include "SdkTestSupport.h"

namespace {
using HapticsSdkTest = SdkTest;

TEST_F(HapticsSdkTest, EveryCallIsRecordedAndReachesTheSink) {
    std::vector<HapticKind> sunk;
    // The sink writes to a local vector, so it must not be called after this test body has ended.
    Haptics::SetSink([&](HapticKind k) { sunk.push_back(k); });
    struct Case {
        void (*call)();
        HapticKind kind;
        const char* name;
    };
    const Case cases[] = {
        {&Haptics::Selection, HapticKind::Selection, "Selection"},
        {&Haptics::LightImpact, HapticKind::LightImpact, "LightImpact"},
        {&Haptics::MediumImpact, HapticKind::MediumImpact, "MediumImpact"},
        {&Haptics::HeavyImpact, HapticKind::HeavyImpact, "HeavyImpact"},
        {&Haptics::Warning, HapticKind::Warning, "Warning"},
        {&Haptics::Vibrate, HapticKind::Vibrate, "Vibrate"},
    };
    for (const Case& c : cases)
        c.call();
    auto calls = Haptics::Calls().Calls();
    // Both sizes are asserted first because the loop below indexes the two lists in step with the
    // cases.
    ASSERT_EQ(calls.size(), std::size(cases));
    ASSERT_EQ(sunk.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(calls[i].Name, cases[i].name);
        EXPECT_EQ(sunk[i], cases[i].kind);
    }
}

TEST_F(HapticsSdkTest, WithoutASinkCallsAreStillRecorded) {
    Haptics::InitIOS();
    Haptics::HeavyImpact();
    EXPECT_TRUE(Haptics::IOSInitialized());
    EXPECT_EQ(Haptics::Calls().Count("InitIOS"), 1);
    EXPECT_EQ(Haptics::Calls().Count("HeavyImpact"), 1);
}

// Low-frequency strength must rise at both steps, while duration is compared between light and
// heavy alone, leaving medium's free.
TEST_F(HapticsSdkTest, ImpactRumbleGrowsFromLightToHeavy) {
    auto light = Haptics::RumbleFor(HapticKind::LightImpact);
    auto medium = Haptics::RumbleFor(HapticKind::MediumImpact);
    auto heavy = Haptics::RumbleFor(HapticKind::HeavyImpact);
    EXPECT_LT(light.LowFrequency, medium.LowFrequency);
    EXPECT_LT(medium.LowFrequency, heavy.LowFrequency);
    EXPECT_LT(light.Milliseconds, heavy.Milliseconds);
    for (auto kind : {HapticKind::Selection, HapticKind::Warning, HapticKind::Vibrate}) {
        auto r = Haptics::RumbleFor(kind);
        EXPECT_GT(r.Milliseconds, 0);
        // The larger of the two motor strengths stands for both in the check against the upper
        // limit of 1.
        EXPECT_LE(std::max(r.LowFrequency, r.HighFrequency), 1.0f);
    }
}
} // namespace
