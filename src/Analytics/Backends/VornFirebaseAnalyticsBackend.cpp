/*
 * Starts Firebase with an asynchronous dependency check, buffers events until a good result
 * reaches the main thread, then replays them through LogEvent. A sent event gets a Firebase name
 * and typed parameters. The user ID and user properties bypass the buffer and go to the SDK at
 * once, whether or not the check has finished.
 */
#include "Analytics/Backends/VornFirebaseAnalyticsBackend.h"

#include "Analytics/Vornlytics.h"
#include "Platform/Log.h"
#include "Platform/Sdk/MainThreadQueue.h"

#include <exception>

namespace {
// Reduces the stored alternatives to 64-bit integer, double or text. An absent value is sent as
// "null", unlike the empty text ToString gives, and a flag as "true" or "false". Moving `name` in
// several branches is fine because one visit runs just one of them.
FirebaseSdk::Parameter ToParameter(std::string name, const AnalyticsValue& value) {
    return std::visit(
        [&](const auto& v) -> FirebaseSdk::Parameter {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {std::move(name), std::string("null")};
            else if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                               std::is_same_v<T, int64_t>)
                return {std::move(name), static_cast<int64_t>(v)};
            else if constexpr (std::is_same_v<T, float>)
                return {std::move(name), AnalyticsValue::FloatToDouble(v)};
            else if constexpr (std::is_same_v<T, double>)
                return {std::move(name), v};
            else if constexpr (std::is_same_v<T, std::string>)
                return {std::move(name), v};
            else
                return {std::move(name), value.ToString()};
        },
        value.Get());
}
} // namespace

VornFirebaseAnalyticsBackend::VornFirebaseAnalyticsBackend() {
    // These two events use the SDK's own event names; LogEvent sends the others under their
    // VAEvName text.
    translations[VAEv::EarnVirtualCurrency] = FirebaseSdk::EventEarnVirtualCurrency;
    translations[VAEv::SpendVirtualCurrency] = FirebaseSdk::EventSpendVirtualCurrency;
}

bool VornFirebaseAnalyticsBackend::Initialize(const std::string& branch_, const std::string& platform_,
                                              const std::string& appVersionText_, int appVersionInt_) {
    branch = branch_;
    platform = platform_;
    appVersionText = appVersionText_;
    appVersionInt = appVersionInt_;
    // Runs on the SDK's worker thread: hand the status to the main thread and touch nothing here.
    FirebaseSdk::CheckAndFixDependenciesAsync(
        [this, token = std::weak_ptr<int>(alive)](FirebaseSdk::DependencyStatus status) {
            // The token is tested inside the posted task, not on the worker thread, because the
            // backend could be destroyed between such a test and the task's turn. Until then
            // `this` is merely copied, never followed.
            MainThreadQueue::Post([this, token, status] {
                if (token.lock()) OnDependenciesChecked(status);
            });
        });
    // Set while the check is still running: `enabled` decides whether events are dropped, `ready`
    // whether they are buffered or sent.
    enabled = true;
    Log::Info("{} analytics is ENABLED (branch = {})", Name(), branch);
    return true;
}

void VornFirebaseAnalyticsBackend::OnDependenciesChecked(FirebaseSdk::DependencyStatus status) {
    // Any other status leaves `ready` false, so events logged later are still buffered.
    if (status != FirebaseSdk::DependencyStatus::Available) {
        Log::Error("Could not resolve all Firebase dependencies: {}", FirebaseSdk::StatusName(status));
        return;
    }
    FirebaseSdk::SetAnalyticsCollectionEnabled(true);
    // Has to come before the dispatch, since LogEvent buffers again whatever it receives while
    // this is false.
    ready = true;
    Log::Info("Firebase VORN init done!");
    DispatchBuffered(eventBuffer, "Firebase");
}

bool VornFirebaseAnalyticsBackend::LogEvent(VAEv eventType, const EventData& data) {
    // Comes before the buffering, so enabling the backend later doesn't bring back events logged
    // while it was off.
    if (!enabled) return true;
    if (!ready) {
        eventBuffer.emplace_back(eventType, data);
        return true;
    }
    auto t = translations.find(eventType);
    std::string name = t != translations.end() ? t->second : std::string(VAEvName(eventType));
    if (data.Empty()) {
        FirebaseSdk::LogEvent(name);
        return true;
    }
    std::vector<FirebaseSdk::Parameter> parameters;
    parameters.reserve(data.Size());
    for (const auto& [key, value] : data)
        parameters.push_back(ToParameter(Vornlytics::FixKeyString(key), value));
    FirebaseSdk::LogEvent(name, parameters);
    return true;
}

void VornFirebaseAnalyticsBackend::SetUserID(const std::string& userID) {
    // An empty ID is passed as no value, which clears it, rather than as an empty text.
    if (userID.empty()) {
        Log::Info("Cleared user ID for Firebase analytics.");
        FirebaseSdk::SetUserId(std::nullopt);
    } else {
        Log::Info("Set user ID to '{}' for Firebase analytics.", userID);
        FirebaseSdk::SetUserId(userID);
    }
}

void VornFirebaseAnalyticsBackend::SetCustomUserProperty(const std::string& key, const std::string& value) {
    FirebaseSdk::SetUserProperty(key, value);
}
