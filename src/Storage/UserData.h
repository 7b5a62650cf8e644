#pragma once
// All persistent data of the game (account, stage stars, preferences) goes through here. The store
// is one JSON file in the persistent data folder, loaded on the first call and shared by everyone for
// the rest of the run; only Save() writes it.
#include "Storage/IStorageProvider.h"

#include <string>
#include <string_view>

class UserData {
public:
    // Stores written under any other version are wiped on load (their file is kept aside first).
    static constexpr int DataVersion = 2;

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static bool Save();
    static bool ClearAllData();
    static bool ClearKey(std::string_view key);

    // Tests only: drop the store without saving, so the next call loads the file again from the
    // persistent data folder as it is then set.
    static void ResetForTests();

private:
    static IStorageProvider& Provider();
};
