/*
 * Passes each event straight to the engine's SDK as a named custom event. Nothing is buffered, and
 * keys and texts go out unaltered, in the order the event data holds them.
 */
#include "Analytics/Backends/VornEngineAnalyticsBackend.h"

#include "Platform/Log.h"
#include "Platform/Sdk/EngineAnalyticsSdk.h"

bool VornEngineAnalyticsBackend::Initialize(const std::string& branch_, const std::string& platform_,
                                            const std::string& appVersionText_, int appVersionInt_) {
    branch = branch_;
    platform = platform_;
    appVersionText = appVersionText_;
    appVersionInt = appVersionInt_;
    // Turns the backend on again even if SetEnabled(false) was called earlier.
    enabled = true;
    Log::Info("{} analytics is ENABLED (branch = {})", Name(), branch);
    return true;
}

bool VornEngineAnalyticsBackend::LogEvent(VAEv eventType, const EventData& data) {
    if (!enabled) return true;
    auto t = translations.find(eventType);
    // An event without a translation goes out under its VAEvName text.
    std::string name = t != translations.end() ? t->second : std::string(VAEvName(eventType));
    SdkParams values;
    values.reserve(data.Size());
    for (const auto& [key, value] : data)
        values.push_back({key, value.ToSdkValue()});
    EngineAnalyticsSdk::CustomEvent(name, values);
    return true;
}
