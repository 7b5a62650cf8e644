/*
 * Holds events back until the Facebook SDK reports that it is initialized, then activates the app
 * and replays them through LogEvent. Each event becomes one parameter list, with the custom
 * properties first and the event's data after them. Properties are read when an event is sent, so
 * a buffered event carries the values current at the replay, not those from when it was logged.
 */
#include "Analytics/Backends/VornFacebookAnalyticsBackend.h"

#include "Analytics/Vornlytics.h"
#include "Platform/Log.h"
#include "Platform/Sdk/FacebookSdk.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

bool VornFacebookAnalyticsBackend::Initialize(const std::string& branch_, const std::string& platform_,
                                              const std::string& appVersionText_, int appVersionInt_) {
    branch = branch_;
    platform = platform_;
    appVersionText = appVersionText_;
    appVersionInt = appVersionInt_;
    Log::Info("[VORN-FB] Initializing Facebook SDK...");
    // The callbacks hold a raw `this`, so they test the token first: `alive` goes away with the
    // backend, and lock() then gives null.
    std::weak_ptr<int> token = alive;
    FacebookSdk::Init(
        [this, token] {
            if (token.lock()) OnInitComplete();
        },
        [this, token](bool isGameShown) {
            if (token.lock()) OnHideGame(isGameShown);
        });
    enabled = true;
    Log::Info("{} analytics is ENABLED (branch = {})", Name(), branch);
    return true;
}

void VornFacebookAnalyticsBackend::OnInitComplete() {
    bool initialized = FacebookSdk::IsInitialized();
    Log::Info("[VORN-FB] Init completed, FB.IsInitialized = {}", initialized);
    // Returning here leaves `ready` false, so LogEvent goes on buffering.
    if (!initialized) {
        Log::Error("[VORN-FB] Init was completed, but FB App isn't initialized!");
        return;
    }
    Log::Info("[VORN-FB] Activating app...");
    FacebookSdk::ActivateApp();
    // Must be set before the dispatch, which calls LogEvent: with `ready` still false, each
    // replayed event would go back into the buffer.
    ready = true;
    Log::Info("[VORN-FB] Activated!");
    DispatchBuffered(eventBuffer, "Facebook");
}

void VornFacebookAnalyticsBackend::OnHideGame(bool isGameShown) {
    Log::Info("[VORN-FB] Is game shown: {}", isGameShown);
}

bool VornFacebookAnalyticsBackend::LogEvent(VAEv eventType, const EventData& data) {
    // Tested before `ready`, so events logged while disabled are not buffered, and a replay while
    // disabled drops what was held.
    if (!enabled) return true;
    if (!ready) {
        eventBuffer.emplace_back(eventType, data);
        return true;
    }
    SdkParams params;
    params.reserve(customProperties.size() + data.Size());
    for (const auto& [key, value] : customProperties)
        params.push_back({key, value});
    for (const auto& [rawKey, value] : data) {
        // Keys are compared after fixing, so two raw keys that become the same text clash, as does
        // a data key "userID" once a user ID is set. The exception leaves before anything is sent.
        std::string key = Vornlytics::FixKeyString(rawKey);
        if (std::any_of(params.begin(), params.end(), [&](const SdkParam& p) { return p.Name == key; }))
            throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
        if (const std::string* text = value.Text())
            params.push_back({std::move(key), Vornlytics::ClampString(*text, MaxTextLength)});
        else
            params.push_back({std::move(key), value.ToSdkValue()});
    }
    FacebookSdk::LogAppEvent(std::string(VAEvName(eventType)), std::nullopt, params);
    return true;
}

// Keeps one entry per key, which LogEvent relies on: it copies the properties without looking for
// duplicates.
void VornFacebookAnalyticsBackend::SetProperty(const std::string& key, const std::string& value) {
    for (auto& p : customProperties)
        if (p.first == key) {
            p.second = value;
            return;
        }
    customProperties.emplace_back(key, value);
}

void VornFacebookAnalyticsBackend::SetUserID(const std::string& userID) {
    // A cleared ID is no longer sent, rather than sent empty.
    if (userID.empty())
        std::erase_if(customProperties, [](const auto& p) { return p.first == "userID"; });
    else
        SetProperty("userID", userID);
}

void VornFacebookAnalyticsBackend::SetCustomUserProperty(const std::string& key, const std::string& value) {
    SetProperty(key, value);
}
