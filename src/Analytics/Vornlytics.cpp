/*
 * Passes each logged event to a list of backends and remembers the user ID and custom properties.
 * The static logging and setting methods go through Instance(), which builds the hub on first use;
 * its constructor starts the three standard backends on a mobile platform only. InitBackend
 * decides which backends enter the list, and LogEvent walks that list in order, catching what each
 * one throws. FixKeyString and ClampString are separate text helpers that step through UTF-8 by
 * lead byte and touch no hub state.
 */
#include "Analytics/Vornlytics.h"

#include "Analytics/Backends/VornEngineAnalyticsBackend.h"
#include "Analytics/Backends/VornFacebookAnalyticsBackend.h"
#include "Analytics/Backends/VornFirebaseAnalyticsBackend.h"
#include "Analytics/Reports/GenericReport.h"
#include "Platform/AppInfo.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cxxabi.h>
#include <exception>
#include <fmt/format.h>
#include <typeinfo>

std::unique_ptr<Vornlytics> Vornlytics::instance;

namespace {
// C++ exceptions carry no stack trace; the thrown type is the best context there is.
std::string ThrownType(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is released with std::free; on failure the
    // raw mangled name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : type.name();
}

// Bytes in the character, told from its lead byte alone: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1; // a stray continuation or invalid byte counts as one character
}
} // namespace

std::string_view Vornlytics::PropertyName(Properties property) {
    switch (property) {
    case Properties::TeamName:
        return "TeamName";
    case Properties::CurrentDivision:
        return "CurrentDivision";
    case Properties::MaxArena:
        return "MaxArena";
    case Properties::Dukats:
        return "Dukats";
    case Properties::Gems:
        return "Gems";
    case Properties::Stamina:
        return "Stamina";
    case Properties::Branch:
        return "Branch";
    }
    // A value outside the enum falls back to TeamName.
    return "TeamName";
}

Vornlytics& Vornlytics::Instance() {
    if (!instance) instance = std::make_unique<Vornlytics>(CreateTag{});
    return *instance;
}

void Vornlytics::Shutdown() {
    instance.reset();
}

Vornlytics::Vornlytics(CreateTag) {
    if (!AppInfo::IsMobilePlatform()) {
        ::Log::Info("Non-mobile platform, skipping analytics init.");
        return;
    }
    ::Log::Info("Mobile platform, initializing analytics...");
    // InitBackend is called directly because AddBackend goes through Instance(), and instance is
    // still null until this constructor returns.
    InitBackend(std::make_unique<VornEngineAnalyticsBackend>());
    InitBackend(std::make_unique<VornFirebaseAnalyticsBackend>());
    InitBackend(std::make_unique<VornFacebookAnalyticsBackend>());
}

// A backend joins the list only after Initialize succeeds; one that returns false or throws a
// std::exception is destroyed here and gets no events.
void Vornlytics::InitBackend(std::unique_ptr<AnalyticsBackend> backend) {
    if (!backend) return;
    try {
        if (!backend->Initialize("develop", AppInfo::PlatformName(AppInfo::Platform()), AppInfo::Version(),
                                 0))
            return;
        // A backend added after SetUserID still learns the current ID.
        if (!userID.empty()) backend->SetUserID(userID);
    } catch (const std::exception& e) {
        ::Log::Warning("Analytics backend {} failed to initialize: {}", backend->Name(), e.what());
        return;
    }
    backends.push_back(std::move(backend));
}

void Vornlytics::AddBackend(std::unique_ptr<AnalyticsBackend> backend) {
    Instance().InitBackend(std::move(backend));
}

AnalyticsBackend* Vornlytics::FindBackend(std::string_view name) const {
    for (const auto& b : backends)
        if (b->Name() == name) return b.get();
    return nullptr;
}

void Vornlytics::Log(VAEv eventType) {
    Instance().LogEvent(eventType, EventData{});
}
void Vornlytics::Log(VAEv eventType, const EventData& data) {
    Instance().LogEvent(eventType, data);
}
void Vornlytics::Log(const GenericReport& report) {
    Instance().LogEvent(report.Key(), report.Data());
}

void Vornlytics::LogEvent(VAEv eventType, const EventData& data) {
    // The logged text reads like "StageID=3;Score=120" and is built only in debug mode.
    if (debugMode) {
        std::string entries;
        for (const auto& [key, value] : data) {
            if (!entries.empty()) entries += ';';
            entries += key;
            entries += '=';
            entries += value.ToString();
        }
        ::Log::Info("VORN Analytics event: {} | {}", VAEvName(eventType), entries);
    }
    for (const auto& backend : backends) {
        // The try sits inside the loop so an exception from one backend neither reaches the caller
        // nor stops the later ones.
        try {
            bool ok = backend->LogEvent(eventType, data);
            // A false return is not an exception and shows up only in this debug line.
            if (debugMode) ::Log::Info("VORN Analytics [{}] is {}", backend->Name(), ok ? "OK" : "FAIL");
        } catch (const std::exception& e) {
            ::Log::Warning("Analytics backend {} failed to log an event: {}\n{}", backend->Name(), e.what(),
                           ThrownType(typeid(e)));
        } catch (...) {
            ::Log::Warning("Analytics backend {} failed to log an event: unknown error\n", backend->Name());
        }
    }
}

void Vornlytics::SetUserID(const std::string& userID) {
    Vornlytics& hub = Instance();
    // Stored before the backends are told, so InitBackend can pass it to later ones.
    hub.userID = userID;
    for (const auto& backend : hub.backends)
        backend->SetUserID(userID);
    if (userID.empty())
        ::Log::Info("Cleared user ID for analytics.");
    else
        ::Log::Info("Set user ID to '{}' for analytics.", userID);
}

void Vornlytics::SetCustomProperty(const std::string& key, const std::string& value) {
    Vornlytics& hub = Instance();
    auto it = std::find_if(hub.customProperties.begin(), hub.customProperties.end(),
                           [&](const auto& p) { return p.first == key; });
    if (it != hub.customProperties.end()) {
        // An unchanged value is not sent again.
        if (it->second == value) return;
        it->second = value;
    } else {
        hub.customProperties.emplace_back(key, value);
    }
    for (const auto& backend : hub.backends)
        backend->SetCustomUserProperty(key, value);
    ::Log::Info("Set custom property '{}' to '{}' for analytics.", key, value);
}

void Vornlytics::SetCustomProperty(Properties key, const std::string& value) {
    SetCustomProperty(std::string(PropertyName(key)), value);
}

bool Vornlytics::DebugMode() {
    return Instance().debugMode;
}
void Vornlytics::SetDebugMode(bool on) {
    Instance().debugMode = on;
}

void Vornlytics::ForceEnable() {
    for (const auto& backend : Instance().backends)
        backend->SetEnabled(true);
}

std::string Vornlytics::FixKeyString(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    // Steps by whole characters, so a two-byte é gives one underscore: "é-1" becomes "__1".
    for (std::size_t i = 0; i < key.size();) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out += keep ? static_cast<char>(c) : '_';
        // A sequence cut off at the end of the key must not carry i past its size.
        i += std::min(Utf8Length(c), key.size() - i);
    }
    return out;
}

std::string Vornlytics::ClampString(std::string_view text, std::size_t maxLength) {
    std::size_t bytes = 0, chars = 0;
    // With maxLength 2, "héllo" stops after 3 bytes and gives "hé".
    while (bytes < text.size() && chars < maxLength) {
        bytes += std::min(Utf8Length(static_cast<unsigned char>(text[bytes])), text.size() - bytes);
        ++chars;
    }
    return std::string(text.substr(0, bytes));
}
