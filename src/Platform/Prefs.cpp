#include "Platform/Prefs.h"

#include "Platform/Files.h"
#include "Platform/Log.h"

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
        store = Json::object();
        if (auto text = Files::ReadAllText(StorePath())) {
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
    return it != s.end() && it->is_number() ? it->get<int>() : defaultValue;
}
void Prefs::SetInt(std::string_view key, int value) {
    Store()[std::string(key)] = value;
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    auto& s = Store();
    auto it = s.find(key);
    return it != s.end() && it->is_number() ? it->get<float>() : defaultValue;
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
    Store() = Json::object();
}
bool Prefs::Save() {
    std::string error;
    if (Files::WriteAllTextAtomic(StorePath(), Store().dump(2), &error)) return true;
    Log::Error("Could not save preferences: {}", error);
    return false;
}
void Prefs::Reload() {
    store.reset();
}
