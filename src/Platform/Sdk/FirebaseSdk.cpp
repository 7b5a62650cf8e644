/*
 * Imitates the analytics service with one shared state, one call record and one set of worker
 * threads. Calls that send or change something are recorded first; events then reach
 * AnalyticsEventLog only while collection is on. A dependency check hands its continuation to a
 * worker thread that waits out the configured delay. Delay and status are copied when the check
 * starts, so SetBehaviour must come before the check it is meant to affect.
 */
#include "Platform/Sdk/FirebaseSdk.h"

#include "Platform/Sdk/AnalyticsEventLog.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// The worker threads of pending dependency checks. Joined on Reset and at exit, so no thread
// outlives the state it reads.
class Workers {
public:
    // Destroying a std::thread that is still joinable ends the process, so the threads are joined
    // before the vector goes.
    ~Workers() { CancelAndJoin(); }

    void Start(std::chrono::milliseconds delay, FirebaseSdk::DependencyStatus status,
               FirebaseSdk::Continuation continuation) {
        std::lock_guard lock(mutex);
        // The new thread needs the same mutex, so it cannot start waiting before Start has
        // released it.
        threads.emplace_back([this, delay, status, continuation = std::move(continuation)] {
            {
                std::unique_lock wait(mutex);
                // Returns the predicate's value: true means cancelled, false means the delay ran
                // out. The predicate also keeps a spurious wake-up from cutting the delay short.
                if (wakeUp.wait_for(wait, delay, [this] { return cancelled; })) return;
            }
            // The lock is released by now, so a continuation may start another check. Cancelling
            // no longer stops it from here on; CancelAndJoin waits for it to return.
            if (continuation) continuation(status);
        });
    }

    void CancelAndJoin() {
        std::vector<std::thread> joining;
        {
            std::lock_guard lock(mutex);
            cancelled = true;
            // The threads are taken out so they can be joined without the lock. A waiting worker
            // has to retake the mutex to leave wait_for, so joining under it would deadlock.
            joining.swap(threads);
        }
        wakeUp.notify_all();
        for (auto& t : joining)
            t.join();
        std::lock_guard lock(mutex);
        // Lowered only after the joins; any earlier, a worker could wake, see false and run its
        // continuation after all.
        cancelled = false;
    }

private:
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::vector<std::thread> threads;
    bool cancelled = false;
};

struct State {
    FirebaseSdk::Behaviour behaviour;
    bool collectionEnabled = false;
    std::optional<std::string> userId;
};
State state;
SdkCallLog calls(FirebaseSdk::Service);
// Declared last so that it is destroyed first: the workers are joined while the state and the
// record still exist.
Workers workers;

nlohmann::ordered_json ParametersToJson(const std::vector<FirebaseSdk::Parameter>& parameters) {
    auto j = nlohmann::ordered_json::object();
    // Each value keeps its own type in the JSON. A name given twice keeps its first position and
    // takes the last value.
    for (const auto& p : parameters)
        std::visit([&](const auto& v) { j[p.Name] = v; }, p.Value);
    return j;
}
} // namespace

const char* FirebaseSdk::StatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "UnavailableOther";
}

void FirebaseSdk::CheckAndFixDependenciesAsync(Continuation continuation) {
    calls.Record("CheckAndFixDependenciesAsync");
    // The call is recorded but no thread starts, and the continuation is dropped without running.
    if (state.behaviour.NeverCompletes) return;
    workers.Start(state.behaviour.Delay, state.behaviour.Status, std::move(continuation));
}

void FirebaseSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    calls.Record("SetAnalyticsCollectionEnabled", {{"enabled", enabled}});
    state.collectionEnabled = enabled;
}

bool FirebaseSdk::AnalyticsCollectionEnabled() {
    return state.collectionEnabled;
}

void FirebaseSdk::LogEvent(const std::string& name) {
    calls.Record("LogEvent", {{"name", name}});
    if (state.collectionEnabled) AnalyticsEventLog::Append(Service, name, nlohmann::ordered_json::object());
}

void FirebaseSdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    auto params = ParametersToJson(parameters);
    calls.Record("LogEvent", {{"name", name}, {"params", params}});
    // Without collection the SDK drops events silently, as the real one does.
    if (state.collectionEnabled) AnalyticsEventLog::Append(Service, name, params);
}

void FirebaseSdk::SetUserId(const std::optional<std::string>& userId) {
    // Clearing the ID is recorded as a JSON null, which a reader can tell from an empty string.
    calls.Record("SetUserId",
                 {{"userId", userId ? nlohmann::ordered_json(*userId) : nlohmann::ordered_json(nullptr)}});
    state.userId = userId;
}

std::optional<std::string> FirebaseSdk::UserId() {
    return state.userId;
}

void FirebaseSdk::SetUserProperty(const std::string& name, const std::string& value) {
    calls.Record("SetUserProperty", {{"name", name}, {"value", value}});
}

void FirebaseSdk::SetBehaviour(const Behaviour& behaviour) {
    state.behaviour = behaviour;
}
const SdkCallLog& FirebaseSdk::Calls() {
    return calls;
}

void FirebaseSdk::Reset() {
    // Joined first, so no continuation from before the reset can add to the cleared record or
    // switch collection back on.
    workers.CancelAndJoin();
    state = State{};
    calls.Clear();
}
