#pragma once
// Stand-in for the Firebase Analytics SDK: the asynchronous dependency check, analytics collection,
// events with typed parameters, the user ID and user properties. The dependency check's
// continuation runs on a worker thread of the SDK, as on a phone, after a configurable delay and
// with a configurable status. Events are delivered (to the event log) only while analytics
// collection is enabled.
#include "Platform/Sdk/SdkCallLog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class FirebaseSdk {
public:
    static constexpr const char* Service = "firebase";
    // The SDK's predefined event names for virtual currency.
    static constexpr const char* EventEarnVirtualCurrency = "earn_virtual_currency";
    static constexpr const char* EventSpendVirtualCurrency = "spend_virtual_currency";

    enum class DependencyStatus {
        Available,
        UnavailableDisabled,
        UnavailableInvalid,
        UnavailableMissing,
        UnavailablePermission,
        UnavailableUpdateRequired,
        UnavailableUpdating,
        UnavailableOther,
    };
    static const char* StatusName(DependencyStatus status);

    struct Parameter {
        Parameter(std::string name, int64_t value) : Name(std::move(name)), Value(value) {}
        Parameter(std::string name, double value) : Name(std::move(name)), Value(value) {}
        Parameter(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
        std::string Name;
        std::variant<int64_t, double, std::string> Value;
    };

    struct Behaviour {
        DependencyStatus Status = DependencyStatus::Available;
        std::chrono::milliseconds Delay{0}; // on the worker thread, before the continuation
        bool NeverCompletes = false;
    };

    using Continuation = std::function<void(DependencyStatus)>;
    // Returns at once; the continuation runs later on a worker thread.
    static void CheckAndFixDependenciesAsync(Continuation continuation);

    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool AnalyticsCollectionEnabled();
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    static void SetUserId(const std::optional<std::string>& userId); // nullopt clears it
    static std::optional<std::string> UserId();
    static void SetUserProperty(const std::string& name, const std::string& value);

    static void SetBehaviour(const Behaviour& behaviour);
    static const SdkCallLog& Calls();
    // Cancels pending dependency checks (their continuations never run), joins the worker threads and
    // forgets all state.
    static void Reset();
};
