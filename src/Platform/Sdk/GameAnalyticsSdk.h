#pragma once
// Stand-in for the GameAnalytics SDK: initialisation, progression events and resource events.
// Events sent before Initialize are dropped with a warning, as the real SDK does. A configured
// start-up failure makes Initialize throw (callers are expected to survive it).
#include "Platform/Sdk/SdkCallLog.h"

#include <optional>
#include <string_view>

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
    // Both run in frames (stage changes, purchases): they record and deliver without heap work.
    static void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                    std::string_view progression02, std::optional<int> score = std::nullopt);
    static void AddResourceEvent(ResourceFlowType flow, std::string_view currency, float amount,
                                 std::string_view itemType, std::string_view itemId);

    static void SetBehaviour(const Behaviour& behaviour);
    static const SdkCallLog& Calls();
    static void Reset();
};
