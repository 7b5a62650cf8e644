/*
 * Turns the text of ads.json into an AdConfig, or into one error message that names file and line.
 * Load reads the file and hands its text to Parse, which checks the members in a fixed order and
 * stops at the first bad one. Both kinds of failure end in a logged error and a default AdConfig,
 * whose empty keys mean no ads.
 */
#include "Platform/Sdk/AdConfig.h"

#include "Platform/Assets.h"

#include "Platform/Files.h"
#include "Platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>

namespace {
int LineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The line where a member is written, so a wrong value can be pointed at.
int LineOfKey(std::string_view text, std::string_view key) {
    std::string quoted = fmt::format("\"{}\"", key);
    std::size_t at = text.find(quoted);
    return at == std::string_view::npos ? 1 : LineAt(text, at);
}
} // namespace

const std::string& AdConfig::AppKeyFor(PlatformKind platform) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    switch (platform) {
    case PlatformKind::Android:
        return AndroidAppKey;
    case PlatformKind::IOS:
        return IOSAppKey;
    case PlatformKind::Other:
        return none;
    }
    return none;
}

std::filesystem::path AdConfig::DefaultDataDir() { return Assets::DataDir(); }

std::filesystem::path AdConfig::FilePath(const std::filesystem::path& dataDir) {
    return dataDir / "config" / "ads.json";
}

std::optional<AdConfig> AdConfig::Parse(std::string_view text, const std::string& fileName,
                                        std::string& error) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = fmt::format("{}:{}: not valid JSON ({})", fileName,
                            LineAt(text, e.byte == 0 ? 0 : e.byte - 1), e.what());
        return std::nullopt;
    }
    auto bad = [&](std::string_view key, std::string_view what) {
        error = fmt::format("{}:{}: \"{}\" {}", fileName, LineOfKey(text, key), key, what);
        return std::nullopt;
    };
    if (!doc.is_object()) {
        error = fmt::format("{}:1: expected a JSON object", fileName);
        return std::nullopt;
    }
    AdConfig config;
    auto keys = doc.find("appKeys");
    if (keys == doc.end() || !keys->is_object())
        return bad("appKeys", "must be an object of platform -> key");
    for (auto [name, target] :
         {std::pair{"android", &config.AndroidAppKey}, std::pair{"ios", &config.IOSAppKey}}) {
        auto k = keys->find(name);
        if (k == keys->end()) continue; // a platform without ads
        // The type is tested first because get throws on a mismatch, and that exception would not
        // be caught here: the try block covers only the parsing.
        if (!k->is_string() || k->get<std::string>().empty()) return bad(name, "must be a non-empty text");
        *target = k->get<std::string>();
    }
    auto unit = doc.find("adUnit");
    if (unit == doc.end() || !unit->is_string() || unit->get<std::string>().empty())
        return bad("adUnit", "must be a non-empty text");
    config.AdUnit = unit->get<std::string>();
    // Optional: without it the default of 5 seconds stays. 0 is refused, 120 is accepted and 120.5
    // is refused.
    if (auto s = doc.find("videoSeconds"); s != doc.end()) {
        if (!s->is_number() || s->get<double>() <= 0 || s->get<double>() > 120)
            return bad("videoSeconds", "must be a number of seconds above 0 and at most 120");
        config.VideoSeconds = s->get<float>();
    }
    return config;
}

AdConfig AdConfig::Load(const std::filesystem::path& dataDir) {
    std::filesystem::path path = FilePath(dataDir);
    auto text = Files::ReadAllText(path);
    if (!text) {
        Log::Error("{}: cannot read the ad network configuration; ads are off", path.string());
        return {};
    }
    std::string error;
    auto config = Parse(*text, path.string(), error);
    if (!config) {
        Log::Error("{}; ads are off", error);
        return {};
    }
    return *config;
}
