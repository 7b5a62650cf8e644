/*
 * Imitates the event service with a start-up flag, a configured behaviour and a call record, all
 * shared by the whole process. Each event method builds its JSON parameters once, offers them to
 * Deliver and then moves them into the record. Deliver passes them to the event log only after a
 * successful Initialize, so an event sent too early appears in the record but not in the log.
 */
#include "Platform/Sdk/GameAnalyticsSdk.h"

#include "Platform/Log.h"
#include "Platform/Sdk/AnalyticsEventLog.h"

#include <stdexcept>

namespace {
GameAnalyticsSdk::Behaviour behaviour;
bool initialized = false;
SdkCallLog calls(GameAnalyticsSdk::Service);

void Deliver(const char* event, const nlohmann::ordered_json& params) {
    if (!initialized) {
        Log::Warning("GameAnalytics: {} event sent before the SDK was initialised; dropped", event);
        return;
    }
    AnalyticsEventLog::Append(GameAnalyticsSdk::Service, event, params);
}
} // namespace

const char* GameAnalyticsSdk::StatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only with a value outside the enumerators.
    return "Start";
}

const char* GameAnalyticsSdk::FlowTypeName(ResourceFlowType flow) {
    return flow == ResourceFlowType::Source ? "Source" : "Sink";
}

void GameAnalyticsSdk::Initialize() {
    // Recorded before the throw, so failed attempts and repeated calls are counted too.
    calls.Record("Initialize");
    // The throw leaves the flag as it was, so a later attempt can still succeed once the behaviour
    // is changed.
    if (behaviour.InitializeThrows) throw std::runtime_error("GameAnalytics could not start");
    if (initialized) {
        Log::Warning("GameAnalytics: already initialised");
        return;
    }
    initialized = true;
}

bool GameAnalyticsSdk::IsInitialized() {
    return initialized;
}

void GameAnalyticsSdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, std::optional<int> score) {
    auto params = nlohmann::ordered_json::object();
    params["status"] = StatusName(status);
    params["progression01"] = progression01;
    params["progression02"] = progression02;
    // Without a score the key is left out; a score of 0 is written as 0.
    if (score) params["score"] = *score;
    // Must come before the move below, which leaves params without its contents.
    Deliver("progression", params);
    calls.Record("AddProgressionEvent", std::move(params)); // the record keeps these, no copy
}

void GameAnalyticsSdk::AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                        const std::string& itemType, const std::string& itemId) {
    auto params = nlohmann::ordered_json::object();
    params["flowType"] = FlowTypeName(flow);
    params["currency"] = currency;
    // JSON stores the float as a double, so 0.1f reads back as about 0.1000000015, not 0.1.
    params["amount"] = amount;
    params["itemType"] = itemType;
    params["itemId"] = itemId;
    Deliver("resource", params);
    calls.Record("AddResourceEvent", std::move(params)); // the record keeps these, no copy
}

void GameAnalyticsSdk::SetBehaviour(const Behaviour& b) {
    behaviour = b;
}
const SdkCallLog& GameAnalyticsSdk::Calls() {
    return calls;
}

void GameAnalyticsSdk::Reset() {
    behaviour = Behaviour{};
    initialized = false;
    calls.Clear();
}
