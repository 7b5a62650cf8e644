/*
 * Checks how ad settings get from a JSON file into the ad network. Load takes a data folder and
 * still returns a usable configuration when the file is missing, with a message in the log; Parse
 * takes the text itself and gives either a configuration or an error that begins with file and
 * line. The key for a platform is then handed to AdNetwork::Init, and an empty key is what keeps
 * ads off.
 */
#include "Platform/Sdk/AdConfig.h"
#include "Platform/Log.h"
#include "SdkTestSupport.h"

namespace {
using AdConfigSdkTest = SdkTest;

TEST_F(AdConfigSdkTest, ShippedConfigurationHoldsTheKeysAndAdUnit) {
    AdConfig config = AdConfig::Load(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
    EXPECT_EQ(config.AppKeyFor(PlatformKind::Android), "5e0c9f42");
    EXPECT_EQ(config.AppKeyFor(PlatformKind::IOS), "7b2d6e90");
    EXPECT_EQ(config.AppKeyFor(PlatformKind::Other), "");
    EXPECT_EQ(config.AdUnit, "rewardedvideo");
    EXPECT_GT(config.VideoSeconds, 0);
}

TEST_F(AdConfigSdkTest, BadFilesAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{\n  \"appKeys\": {\"android\": \"k\"},\n  \"adUnit\": \"rewardedvideo\",,\n}",
         "ads.json:3: not valid JSON"},
        {"{\n  \"appKeys\": {\"android\": \"k\"}\n}", "ads.json:1: \"adUnit\" must be a non-empty text"},
        {"{\n  \"appKeys\": {\n    \"android\": 5 },\n  \"adUnit\": \"r\"\n}",
         "ads.json:3: \"android\" must be a non-empty text"},
        {"{\"appKeys\": {}, \"adUnit\": \"r\",\n \"videoSeconds\": -1}",
         "ads.json:2: \"videoSeconds\" must be"},
        {"[1, 2]", "ads.json:1: expected a JSON object"},
        {"{\"adUnit\": \"r\"}", "ads.json:1: \"appKeys\" must be an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AdConfig::Parse(c.text, "ads.json", error).has_value()) << c.text;
        // Searching backwards from position 0 matches only at the start, so the message must begin
        // with this text but may go on.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

TEST_F(AdConfigSdkTest, MissingFileLeavesAdsOff) {
    LogCapture log;
    AdConfig config = AdConfig::Load(dataDir / "nowhere");
    EXPECT_TRUE(log.ContainsPart((dataDir / "nowhere" / "config" / "ads.json").string()));
    EXPECT_EQ(config.AppKeyFor(PlatformKind::Android), "");
    // The empty key goes through the normal start-up call, which must then refuse to start.
    AdNetwork::Init(config.AppKeyFor(PlatformKind::Android), {config.AdUnit});
    EXPECT_FALSE(AdNetwork::IsInitialized());
}

TEST_F(AdConfigSdkTest, PlatformWithoutAKeyHasNoAds) {
    std::string error;
    auto config =
        AdConfig::Parse(R"({"appKeys": {"ios": "i"}, "adUnit": "rewardedvideo"})", "ads.json", error);
    ASSERT_TRUE(config.has_value()) << error;
    // A key for one platform is not used for another; the lookup gives an empty text instead.
    EXPECT_EQ(config->AppKeyFor(PlatformKind::Android), "");
    EXPECT_EQ(config->AppKeyFor(PlatformKind::IOS), "i");
}
} // namespace
