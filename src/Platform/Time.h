#pragma once
// The frame's clocks. Scaled time stops while the time scale is 0 and follows slow motion; unscaled
// and real time always run.
#include <cstdint>

struct TimeState {
    double Time = 0;         // scaled seconds since start
    double UnscaledTime = 0; // unscaled seconds since start
    double FixedTime = 0;    // scaled seconds of physics simulated
    float DeltaTime = 0;     // scaled frame time (the fixed step inside physics hooks)
    float UnscaledDeltaTime = 0;
    float TimeScale = 1;
    float FixedDeltaTime = 0.02f;
    uint64_t FrameCount = 0;
    bool InFixedStep = false;
};

// Static access to the running engine's clocks, for game code.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale); // clamped to >= 0
    static double Now();                   // scaled time since start
    static double UnscaledNow();
    static double RealtimeSinceStartup();
    static uint64_t FrameCount();
};
