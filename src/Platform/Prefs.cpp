/*
 * Keeps preferences as one JSON object in memory, read from disk by the first call that needs it.
 * Getters check the stored type and fall back to the caller's default; setters and deletes change
 * memory only. Changes reach the file through Save, and Reload drops whatever was not saved.
 */
#include "Platform/Prefs.h"

#include "Platform/Files.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include <optional>

namespace {
using Json = nlohmann::ordered_json;
std::optional<Json> store;

std::filesystem::path StorePath() {
    return Files::PersistentDataPath() / "prefs.json";
}

Json& Store() {
    if (!store) {
        // Set before reading, so a missing or damaged file is not read again on each call.
        store = Json::object();
        if (auto text = Files::ReadAllText(StorePath())) {
            // With exceptions off, bad text parses to a discarded value, which is not an object.
            Json parsed = Json::parse(*text, nullptr, false);
            if (parsed.is_object())
                store = std::move(parsed);
            else
                Log::Error("Preferences file {} is damaged; starting with empty preferences",
                           StorePath().string());
        }
    }
    return *store;
}
} // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    auto& s = Store();
    auto it = s.find(key);
    if (it == s.end() || !it->is_number()) return defaultValue;
    // Clamped, not converted: a hand-edited 1e300 or 2^40 must not wrap or be undefined.
    const double d = it->is_number_float() ? it->get<double>() : static_cast<double>(it->get<std::int64_t>());
    // Tested as unsigned, since a value past the int64 range would turn negative in d and clamp to
    // INT_MIN.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX))
        return INT_MAX;
    if (!std::isfinite(d)) return defaultValue;
    return static_cast<int>(std::clamp(d, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
void Prefs::SetInt(std::string_view key, int value) {
    Store()[std::string(key)] = value;
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    auto& s = Store();
    auto it = s.find(key);
    if (it == s.end() || !it->is_number()) return defaultValue;
    const double d = it->get<double>();
    if (!std::isfinite(d)) return defaultValue;
    // Casting a double beyond float's range is undefined, so a stored 1e300 gives FLT_MAX.
    return static_cast<float>(std::clamp(d, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
void Prefs::SetFloat(std::string_view key, float value) {
    Store()[std::string(key)] = value;
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto& s = Store();
    auto it = s.find(key);
    return it != s.end() && it->is_string() ? it->get<std::string>() : std::string(defaultValue);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store()[std::string(key)] = std::string(value);
}
bool Prefs::HasKey(std::string_view key) {
    return Store().contains(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Store().erase(std::string(key));
}
void Prefs::DeleteAll() {
    // An empty object, not a reset, which would bring the old keys back from the file.
    Store() = Json::object();
}
bool Prefs::Save() {
    std::string error;
    // Invalid UTF-8 in a text is replaced here; the default handler would throw.
    if (Files::WriteAllTextAtomic(StorePath(), Store().dump(2, ' ', false, Json::error_handler_t::replace),
                                  &error))
        return true;
    Log::Error("Could not save preferences: {}", error);
    return false;
}
void Prefs::Reload() {
    store.reset();
}
