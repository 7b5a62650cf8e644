#pragma once
// The platform's own key-value preferences store: integers, floats and texts by key, kept as a JSON
// file of its own ("prefs.json") in the persistent data folder and written on Save().
#include <string>
#include <string_view>

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
    // Forget what is in memory; the next call reads the file again (tests, a changed data folder).
    static void Reload();
};
