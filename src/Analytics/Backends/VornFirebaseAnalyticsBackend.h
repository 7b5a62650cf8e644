#pragma once
// Firebase Analytics. The SDK starts with an asynchronous dependency check; until it reports success
// every event is buffered in full and in order. The check's continuation may run on a worker thread:
// it only posts its work to the main thread (MainThreadQueue), so the ready flag and the buffer are
// touched by the main thread alone and no event can slip between "buffered" and "dispatched".
#include "Analytics/AnalyticsBackend.h"
#include "Platform/Sdk/FirebaseSdk.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class VornFirebaseAnalyticsBackend : public AnalyticsBackend {
public:
    VornFirebaseAnalyticsBackend();

    bool Initialize(const std::string& branch, const std::string& platform, const std::string& appVersionText,
                    int appVersionInt) override;
    bool LogEvent(VAEv eventType, const EventData& data) override;
    void SetUserID(const std::string& userID) override;
    void SetCustomUserProperty(const std::string& key, const std::string& value) override;
    std::string Name() const override { return "Firebase"; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }

    bool Ready() const { return ready; }
    std::size_t BufferedEvents() const { return eventBuffer.size(); }

private:
    void OnDependenciesChecked(FirebaseSdk::DependencyStatus status); // main thread

    std::string branch, platform, appVersionText;
    int appVersionInt = 0;
    bool enabled = true;
    bool ready = false;
    EventBuffer eventBuffer;
    std::map<VAEv, std::string> translations;
    // Lets a continuation that arrives after this backend is gone do nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
