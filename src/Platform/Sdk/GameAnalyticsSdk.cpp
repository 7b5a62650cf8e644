/*
 * Turns progression and resource events into named argument lists on the stack and passes both
 * kinds through Send, which writes them once as a JSON object. That text goes to the
 * delivered-event log only after Initialize has succeeded, but to the call record either way. The
 * behaviour, the initialised flag and the record are shared by the whole process until Reset.
 */
#include "Platform/Sdk/GameAnalyticsSdk.h"

#include "Platform/Log.h"
#include "Platform/Sdk/AnalyticsEventLog.h"
#include "Platform/Sdk/SdkJsonWriter.h"

#include <mutex>
#include <span>
#include <stdexcept>

namespace {
GameAnalyticsSdk::Behaviour behaviour;
bool initialized = false;
SdkCallLog calls(GameAnalyticsSdk::Service);

// Held for the whole of Send, because both logs read the text in sentParams and another Send would
// overwrite it.
std::mutex sendMutex;
SdkJsonWriter sentParams;

// One writing of the parameters serves the delivered-event log and the call record.
void Send(const char* event, std::string_view call, std::span<const SdkArg> params) {
    std::lock_guard lock(sendMutex);
    sentParams.Clear();
    sentParams.Object(params);
    if (initialized)
        AnalyticsEventLog::AppendJson(GameAnalyticsSdk::Service, event, sentParams.Text());
    else
        Log::Warning("GameAnalytics: {} event sent before the SDK was initialised; dropped", event);
    // Recorded even when the event was dropped, so Calls() shows attempts and not deliveries.
    calls.RecordJson(call, sentParams.Text());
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
    // Reached only by a value outside the three enumerators.
    return "Start";
}

const char* GameAnalyticsSdk::FlowTypeName(ResourceFlowType flow) {
    return flow == ResourceFlowType::Source ? "Source" : "Sink";
}

void GameAnalyticsSdk::Initialize() {
    calls.Record("Initialize");
    // Thrown after the call is recorded but before the flag is set, so a failed start still shows
    // in Calls() and later events are dropped.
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

void GameAnalyticsSdk::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                           std::string_view progression02, std::optional<int> score) {
    const SdkArg params[] = {{"status", StatusName(status)},
                             {"progression01", progression01},
                             {"progression02", progression02},
                             {"score", score.value_or(0)}};
    // The score entry is built regardless, with 0 as filler, and the span's length decides whether
    // it is sent: no score gives 3 entries and no "score" key, while a real score of 0 gives 4.
    Send("progression", "AddProgressionEvent", std::span(params, score ? 4 : 3));
}

void GameAnalyticsSdk::AddResourceEvent(ResourceFlowType flow, std::string_view currency, float amount,
                                        std::string_view itemType, std::string_view itemId) {
    const SdkArg params[] = {{"flowType", FlowTypeName(flow)},
                             {"currency", currency},
                             {"amount", amount},
                             {"itemType", itemType},
                             {"itemId", itemId}};
    Send("resource", "AddResourceEvent", params);
}

void GameAnalyticsSdk::SetBehaviour(const Behaviour& b) {
    behaviour = b;
}
const SdkCallLog& GameAnalyticsSdk::Calls() {
    return calls;
}

// sentParams needs no reset, since Send clears it before each use.
void GameAnalyticsSdk::Reset() {
    behaviour = Behaviour{};
    initialized = false;
    calls.Clear();
}
