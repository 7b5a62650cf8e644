#pragma once
// The same store over the platform's own preferences store. Kept for platforms where a file of our
// own is unwelcome; UserData does not select it.
#include "Storage/IStorageProvider.h"

class PlatformPrefsProvider : public IStorageProvider {
public:
    // Wipes the preferences store when it was written under another data version.
    PlatformPrefsProvider();

    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    // Whether the preferences store could write itself.
    bool Save() override;
    bool ClearAllData() override;
    // True whether or not the key existed: the preferences store cannot tell a delete that did nothing.
    bool ClearKey(std::string_view key) override;
};
