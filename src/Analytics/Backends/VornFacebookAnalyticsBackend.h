#pragma once
// Facebook app events. The SDK initialises asynchronously (its completion arrives on the main thread);
// until the app is activated every event is buffered in full and in order. Custom properties, the
// user ID among them, travel with every event as parameters.
#include "Analytics/AnalyticsBackend.h"

#include <memory>
#include <utility>
#include <vector>

class VornFacebookAnalyticsBackend : public AnalyticsBackend {
public:
    static constexpr std::size_t MaxTextLength = 100;

    bool Initialize(const std::string& branch, const std::string& platform, const std::string& appVersionText,
                    int appVersionInt) override;
    // Throws std::invalid_argument when a data key (after fixing) repeats a key already sent.
    bool LogEvent(VAEv eventType, const EventData& data) override;
    void SetUserID(const std::string& userID) override;
    void SetCustomUserProperty(const std::string& key, const std::string& value) override;
    std::string Name() const override { return "Facebook"; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }

    bool Ready() const { return ready; }
    std::size_t BufferedEvents() const { return eventBuffer.size(); }

private:
    void OnInitComplete();
    void OnHideGame(bool isGameShown);
    void SetProperty(const std::string& key, const std::string& value);

    std::string branch, platform, appVersionText;
    int appVersionInt = 0;
    bool enabled = true;
    bool ready = false;
    std::vector<std::pair<std::string, std::string>> customProperties; // in the order first set
    EventBuffer eventBuffer;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
