#pragma once
// Stand-in for the Facebook app-events SDK: initialisation with a completion and a hide-game
// callback, the initialised state, app activation and app events. Initialisation completes on the
// main thread a few frames after Init (through MainThreadQueue); how long it takes and whether the
// SDK then reports itself initialised is configurable, so start-up races can be tested.
// App events are delivered (to the event log) only once the SDK is initialised, as the real one.
#include "Platform/Sdk/SdkCallLog.h"
#include "Platform/Sdk/SdkValue.h"

#include <functional>
#include <optional>
#include <string>

class FacebookSdk {
public:
    static constexpr const char* Service = "facebook";

    struct Behaviour {
        int InitFrames = 1;          // frames from Init to the completion callback
        bool InitSucceeds = true;    // whether IsInitialized is true when the callback runs
        bool NeverCompletes = false; // the completion callback never comes
    };

    using InitCallback = std::function<void()>;
    using HideGameCallback = std::function<void(bool isGameShown)>;

    static void Init(InitCallback onInitComplete, HideGameCallback onHideGame);
    static bool IsInitialized();
    static void ActivateApp();
    static bool IsActivated();
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const SdkParams& params);

    // The SDK hides and shows the game around its own screens; no such screen exists off a phone,
    // so the hide-game callback only runs when this is called.
    static void RaiseHideGame(bool isGameShown);

    static void SetBehaviour(const Behaviour& behaviour);
    static const SdkCallLog& Calls();
    static void Reset(); // back to a fresh, uninitialised SDK with the default behaviour
};
