#pragma once
// Stand-in for the haptics library and the device's plain vibration. Every call is recorded and
// handed to a sink: on a desktop the front end connects the sink to a game controller's rumble
// (RumbleFor gives a strength and length per kind); without a sink a call is only recorded.
#include "Platform/Sdk/SdkCallLog.h"

#include <functional>

enum class HapticKind { Selection, LightImpact, MediumImpact, HeavyImpact, Warning, Vibrate };

struct HapticRumble {
    float LowFrequency = 0;  // 0..1, the heavy motor
    float HighFrequency = 0; // 0..1, the light motor
    int Milliseconds = 0;
};

class Haptics {
public:
    static constexpr const char* Service = "haptics";
    using Sink = std::function<void(HapticKind kind)>;

    static void InitIOS(); // the library's iOS support; harmless elsewhere
    static bool IOSInitialized();

    static void Selection();
    static void LightImpact();
    static void MediumImpact();
    static void HeavyImpact();
    static void Warning();
    static void Vibrate(); // the device's plain vibration
    static void Play(HapticKind kind);

    static const char* KindName(HapticKind kind);
    static HapticRumble RumbleFor(HapticKind kind);

    static void SetSink(Sink sink);
    static const SdkCallLog& Calls();
    static void Reset(); // clears the record, the sink and the iOS flag
};
