#pragma once
// The ad network's configuration, read from "config/ads.json" in the data folder: the application
// key per platform, the ad unit and the video length the desktop overlay plays. Nothing of it is
// built in: a missing or broken file is reported (file and line) and leaves the keys empty, so the
// ad network stays uninitialised and the game simply has no ads.
#include "Platform/AppInfo.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct AdConfig {
    std::string AndroidAppKey;
    std::string IOSAppKey;
    std::string AdUnit;
    float VideoSeconds = 5;

    // The key for that platform; empty for platforms without ads.
    const std::string& AppKeyFor(PlatformKind platform) const;

    // $KICKRANGE_DATA_DIR, else "data".
    static std::filesystem::path DefaultDataDir();
    static std::filesystem::path FilePath(const std::filesystem::path& dataDir);
    // nullopt and `error` ("<file>:<line>: <what>") on bad input.
    static std::optional<AdConfig> Parse(std::string_view text, const std::string& fileName,
                                         std::string& error);
    // Reads the file; on failure logs the error and returns an empty configuration.
    static AdConfig Load(const std::filesystem::path& dataDir = DefaultDataDir());
};
