#pragma once
// One flat key-value store of integers, floats and texts. A Get of an absent key returns the given
// default; Save() reports whether the store reached its medium.
#include <string>
#include <string_view>

class IStorageProvider {
public:
    virtual ~IStorageProvider() = default;

    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual bool Save() = 0;
    virtual bool ClearAllData() = 0;
    virtual bool ClearKey(std::string_view key) = 0;
};
