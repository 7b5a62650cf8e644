#pragma once
// The engine's own analytics service: custom events by name with the data as given. Ready at once.
#include "Analytics/AnalyticsBackend.h"

#include <map>

class VornEngineAnalyticsBackend : public AnalyticsBackend {
public:
    bool Initialize(const std::string& branch, const std::string& platform, const std::string& appVersionText,
                    int appVersionInt) override;
    bool LogEvent(VAEv eventType, const EventData& data) override;
    void SetUserID(const std::string&) override {}
    void SetCustomUserProperty(const std::string&, const std::string&) override {}
    std::string Name() const override { return "Engine"; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }

private:
    std::string branch, platform, appVersionText;
    int appVersionInt = 0;
    bool enabled = true;
    std::map<VAEv, std::string> translations; // none yet
};
