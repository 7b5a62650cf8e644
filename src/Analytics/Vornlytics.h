#pragma once
// The analytics hub: one process-wide instance, reached through static front doors, that hands every
// event to each analytics backend in turn and keeps the user ID and custom user properties. Off a
// phone it starts no backend and accepts every call without sending anything. Events are logged
// from the main thread; logging never fails for the caller.
#include "Analytics/AnalyticsBackend.h"
#include "Analytics/EventData.h"
#include "Analytics/VAEv.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GenericReport;

class Vornlytics {
public:
    // Names of custom user properties; the value's name is the key.
    enum class Properties {
        TeamName = 0,
        CurrentDivision = 1,
        MaxArena = 2,
        Dukats = 3,
        Gems = 4,
        Stamina = 5,
        Branch = 6
    };
    static std::string_view PropertyName(Properties property);

    static Vornlytics& Instance(); // created on first use

    static void Log(VAEv eventType); // no data
    static void Log(VAEv eventType, const EventData& data);
    static void Log(const GenericReport& report);

    static void SetUserID(const std::string& userID); // empty clears it
    static void SetCustomProperty(const std::string& key, const std::string& value);
    static void SetCustomProperty(Properties key, const std::string& value);

    static bool DebugMode();
    static void SetDebugMode(bool on);
    static void ForceEnable(); // every backend enabled again

    // Every character that is not an ASCII letter, digit or "_" becomes "_" (one per character).
    static std::string FixKeyString(std::string_view key);
    // The first maxLength characters; never splits a character's UTF-8 bytes.
    static std::string ClampString(std::string_view text, std::size_t maxLength);

    // Initialises one more backend the way start-up does and appends it (off a phone too).
    static void AddBackend(std::unique_ptr<AnalyticsBackend> backend);
    // Drops the hub with its backends and buffers; the next use creates it anew (tests, a changed
    // platform).
    static void Shutdown();

    const std::vector<std::unique_ptr<AnalyticsBackend>>& Backends() const { return backends; }
    AnalyticsBackend* FindBackend(std::string_view name) const;
    const std::string& UserID() const { return userID; }
    const std::vector<std::pair<std::string, std::string>>& CustomProperties() const {
        return customProperties;
    }

    // Only Instance() can make one: the tag is private.
    struct CreateTag {
    private:
        friend class Vornlytics;
        CreateTag() = default;
    };
    explicit Vornlytics(CreateTag);
    Vornlytics(const Vornlytics&) = delete;
    Vornlytics& operator=(const Vornlytics&) = delete;

private:
    void InitBackend(std::unique_ptr<AnalyticsBackend> backend);
    void LogEvent(VAEv eventType, const EventData& data);

    static std::unique_ptr<Vornlytics> instance;
    std::vector<std::unique_ptr<AnalyticsBackend>> backends;
    bool debugMode = false;
    std::string userID;
    std::vector<std::pair<std::string, std::string>> customProperties; // in the order first set
};
