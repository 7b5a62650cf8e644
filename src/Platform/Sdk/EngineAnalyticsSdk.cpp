/*
 * Records each custom event and appends it to the shared analytics log, unless the configured
 * behaviour makes the call throw.
 */
#include "Platform/Sdk/EngineAnalyticsSdk.h"

#include "Platform/Sdk/AnalyticsEventLog.h"

#include <stdexcept>

namespace {
EngineAnalyticsSdk::Behaviour behaviour;
SdkCallLog calls(EngineAnalyticsSdk::Service);
} // namespace

void EngineAnalyticsSdk::CustomEvent(const std::string& name, const SdkParams& values) {
    auto params = SdkParamsToJson(values);
    calls.Record("CustomEvent", {{"name", name}, {"params", params}});
    // Thrown after the call is recorded and before the event is appended, so a failed event shows
    // up in Calls but not in the event log.
    if (behaviour.Throws) throw std::runtime_error("engine analytics service is unavailable");
    AnalyticsEventLog::Append(Service, name, params);
}

void EngineAnalyticsSdk::SetBehaviour(const Behaviour& b) {
    behaviour = b;
}
const SdkCallLog& EngineAnalyticsSdk::Calls() {
    return calls;
}

void EngineAnalyticsSdk::Reset() {
    behaviour = Behaviour{};
    calls.Clear();
}
