/*
 * Passes each read, write and save on to one shared storage provider, which Provider() creates on
 * first use and ResetForTests drops.
 */
#include "Storage/UserData.h"

#include "Storage/JSONFileStorageProvider.h"
#include "Storage/SaveFailures.h"

#include <memory>

namespace {
// Owns the store; null before the first call and again after a reset.
std::unique_ptr<IStorageProvider> provider;
}

IStorageProvider& UserData::Provider() {
    // Tested on every call, so the first use after a reset builds a new provider. Code here must
    // not keep the returned reference across a reset, which destroys the object behind it.
    if (!provider) provider = std::make_unique<JSONFileStorageProvider>();
    return *provider;
}

int UserData::GetInt(std::string_view key, int defaultValue) {
    return Provider().GetInt(key, defaultValue);
}
void UserData::SetInt(std::string_view key, int value) {
    Provider().SetInt(key, value);
}
float UserData::GetFloat(std::string_view key, float defaultValue) {
    return Provider().GetFloat(key, defaultValue);
}
void UserData::SetFloat(std::string_view key, float value) {
    Provider().SetFloat(key, value);
}
std::string UserData::GetString(std::string_view key, std::string_view defaultValue) {
    return Provider().GetString(key, defaultValue);
}
void UserData::SetString(std::string_view key, std::string_view value) {
    Provider().SetString(key, value);
}
bool UserData::HasKey(std::string_view key) {
    return Provider().HasKey(key);
}
bool UserData::Save() {
    return Provider().Save();
}
bool UserData::ClearAllData() {
    return Provider().ClearAllData();
}
bool UserData::ClearKey(std::string_view key) {
    return Provider().ClearKey(key);
}

void UserData::ResetForTests() {
    provider.reset();
    // The failure count lives outside the provider, so a run of failures from one test would
    // otherwise carry over into the next.
    SaveFailures::ResetForTests();
}
