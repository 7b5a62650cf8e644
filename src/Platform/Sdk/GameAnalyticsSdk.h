#pragma once
// Stand-in for the GameAnalytics SDK: initialisation, progression events and resource events.
// Events sent before Initialize are dropped with a warning, as the real SDK does. A configured
// start-up failure makes Initialize throw (callers are expected to survive it).
#include "Platform/Sdk/SdkCallLog.h"

#include <optional>
#include <string>

class GameAnalyticsSdk {
public:
    static constexpr const char* Service = "gameanalytics";

    enum class ProgressionStatus { Start, Complete, Fail };
    enum class ResourceFlowType { Source = 1, Sink = 2 };
    static const char* StatusName(ProgressionStatus status);
    static const char* FlowTypeName(ResourceFlowType flow);

    struct Behaviour {
        bool InitializeThrows = false;
    };

    static void Initialize();
    static bool IsInitialized();
    static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02,
                                    std::optional<int> score = std::nullopt);
    static void AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                 const std::string& itemType, const std::string& itemId);

    static void SetBehaviour(const Behaviour& behaviour);
    static const SdkCallLog& Calls();
    static void Reset();
};
