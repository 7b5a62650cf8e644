/*
 * Simulates the SDK's start and its app events with one process-wide state. Init queues a
 * completion on the main thread queue; only when that has run with success do ActivateApp and
 * LogAppEvent take effect, and until then they are recorded, warned about and dropped.
 */
#include "Platform/Sdk/FacebookSdk.h"

#include "Platform/Log.h"
#include "Platform/Sdk/AnalyticsEventLog.h"
#include "Platform/Sdk/MainThreadQueue.h"

#include <memory>

namespace {
struct State {
    FacebookSdk::Behaviour behaviour;
    bool initialized = false;
    bool activated = false;
    // Set by the first Init and kept even if that one fails, so another attempt needs a Reset.
    bool initStarted = false;
    FacebookSdk::HideGameCallback onHideGame;
    // Bumped by Reset so a completion still queued from an earlier Init does nothing.
    uint64_t generation = 0;
};
State state;
SdkCallLog calls(FacebookSdk::Service);
} // namespace

void FacebookSdk::Init(InitCallback onInitComplete, HideGameCallback onHideGame) {
    calls.Record("Init");
    if (state.initStarted) {
        Log::Warning("Facebook SDK: Init called again; ignored");
        return;
    }
    state.initStarted = true;
    state.onHideGame = std::move(onHideGame);
    // The completion callback is dropped here, but the hide-game callback is already stored and
    // can still be raised.
    if (state.behaviour.NeverCompletes) return;
    uint64_t generation = state.generation;
    // Taken now, so a SetBehaviour call made while the completion waits does not change its
    // result.
    bool succeeds = state.behaviour.InitSucceeds;
    MainThreadQueue::PostAfterFrames(state.behaviour.InitFrames,
                                     [generation, succeeds, done = std::move(onInitComplete)] {
                                         if (generation != state.generation) return;
                                         // Set before the callback runs, so the callback can
                                         // already call ActivateApp. The callback also runs when
                                         // initialisation failed and has to ask IsInitialized.
                                         state.initialized = succeeds;
                                         calls.Record("InitComplete", {{"initialized", succeeds}});
                                         if (done) done();
                                     });
}

bool FacebookSdk::IsInitialized() {
    return state.initialized;
}

void FacebookSdk::ActivateApp() {
    calls.Record("ActivateApp");
    if (!state.initialized) {
        Log::Warning("Facebook SDK: ActivateApp before the SDK is initialised; ignored");
        return;
    }
    state.activated = true;
}

bool FacebookSdk::IsActivated() {
    return state.activated;
}

void FacebookSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                              const SdkParams& params) {
    auto args = nlohmann::ordered_json::object();
    args["name"] = name;
    // An absent value is recorded as null, which keeps it distinct from a value of 0.
    args["valueToSum"] = valueToSum ? nlohmann::ordered_json(*valueToSum) : nlohmann::ordered_json(nullptr);
    args["params"] = SdkParamsToJson(params);
    calls.Record("LogAppEvent", args);
    if (!state.initialized) {
        Log::Warning("Facebook SDK: app event '{}' logged before the SDK is initialised; dropped", name);
        return;
    }
    AnalyticsEventLog::Append(Service, name, args["params"]);
}

void FacebookSdk::RaiseHideGame(bool isGameShown) {
    calls.Record("HideGame", {{"isGameShown", isGameShown}});
    if (state.onHideGame) state.onHideGame(isGameShown);
}

void FacebookSdk::SetBehaviour(const Behaviour& behaviour) {
    state.behaviour = behaviour;
}
const SdkCallLog& FacebookSdk::Calls() {
    return calls;
}

void FacebookSdk::Reset() {
    // Carried over the fresh State, which would start again at 0: a completion queued under
    // generation 0 would then match and run after the reset.
    uint64_t generation = state.generation + 1;
    state = State{};
    state.generation = generation;
    calls.Clear();
}
