#pragma once
// Stand-in for the engine's own analytics service: custom events by name with a map of values. It is
// part of the engine, so it is ready at once; a configured outage makes CustomEvent throw, as a
// broken service would, so callers can be tested against it.
#include "Platform/Sdk/SdkCallLog.h"
#include "Platform/Sdk/SdkValue.h"

#include <string>

class EngineAnalyticsSdk {
public:
    static constexpr const char* Service = "engine";

    struct Behaviour {
        bool Throws = false;
    };

    static void CustomEvent(const std::string& name, const SdkParams& values);

    static void SetBehaviour(const Behaviour& behaviour);
    static const SdkCallLog& Calls();
    static void Reset();
};
