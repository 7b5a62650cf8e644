/*
 * Serves the storage interface straight from the platform's Prefs, with no copy of its own.
 * Constructing it applies the version rule: data stored under another version, or under none, is
 * deleted without a backup.
 */
#include "Storage/PlatformPrefsProvider.h"

#include "Platform/Prefs.h"
#include "Storage/UserData.h"

PlatformPrefsProvider::PlatformPrefsProvider() {
    if (Prefs::GetInt("dataVersion", -1) != UserData::DataVersion) {
        // Deleting must come before stamping, or the new version number would be wiped along with
        // the old data.
        Prefs::DeleteAll();
        Prefs::SetInt("dataVersion", UserData::DataVersion);
    }
}

int PlatformPrefsProvider::GetInt(std::string_view key, int defaultValue) {
    return Prefs::GetInt(key, defaultValue);
}
void PlatformPrefsProvider::SetInt(std::string_view key, int value) {
    Prefs::SetInt(key, value);
}
float PlatformPrefsProvider::GetFloat(std::string_view key, float defaultValue) {
    return Prefs::GetFloat(key, defaultValue);
}
void PlatformPrefsProvider::SetFloat(std::string_view key, float value) {
    Prefs::SetFloat(key, value);
}
std::string PlatformPrefsProvider::GetString(std::string_view key, std::string_view defaultValue) {
    return Prefs::GetString(key, defaultValue);
}
void PlatformPrefsProvider::SetString(std::string_view key, std::string_view value) {
    Prefs::SetString(key, value);
}
bool PlatformPrefsProvider::HasKey(std::string_view key) {
    return Prefs::HasKey(key);
}
bool PlatformPrefsProvider::Save() {
    return Prefs::Save();
}

bool PlatformPrefsProvider::ClearAllData() {
    Prefs::DeleteAll();
    return true;
}

// Reports true even for an absent key, where the JSON store returns false.
bool PlatformPrefsProvider::ClearKey(std::string_view key) {
    Prefs::DeleteKey(key);
    return true;
}
