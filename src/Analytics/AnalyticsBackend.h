#pragma once
// One analytics service as the hub sees it. A backend translates the game's event type and data into
// its service's call. Errors may be thrown from LogEvent; the hub catches them per backend.
#include "Analytics/EventData.h"
#include "Analytics/VAEv.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;

    // True to keep this backend.
    virtual bool Initialize(const std::string& branch, const std::string& platform,
                            const std::string& appVersionText, int appVersionInt) = 0;
    // True when handled (sent, buffered, or dropped because the backend is disabled).
    virtual bool LogEvent(VAEv eventType, const EventData& data) = 0;
    // An empty ID clears it.
    virtual void SetUserID(const std::string& userID) = 0;
    virtual void SetCustomUserProperty(const std::string& key, const std::string& value) = 0;
    virtual std::string Name() const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

protected:
    using EventBuffer = std::vector<std::pair<VAEv, EventData>>;
    // Sends what was held back while the service got ready, in order; one bad event (a clashing key)
    // is reported and the rest still go out. `service` names it in the log line.
    void DispatchBuffered(EventBuffer& buffer, std::string_view service);
};
