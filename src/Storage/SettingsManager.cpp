/*
 * Holds each preference as a typed value in memory, between the text store and the game.
 * Initialising a manager builds one value per preference, and each value reads its own text, falls
 * back to its default when that text is unreadable, and is clamped to its range. Setters change
 * memory only; Save turns the values back into text, hands the graphics quality to the renderer
 * and then has the store write itself. Static calls go through one shared handle to the current
 * manager, which is looked up in the active scene when the handle is empty.
 */
#include "Storage/SettingsManager.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"
#include "Storage/FloatPrefDescriptor.h"
#include "Storage/IntPrefDescriptor.h"
#include "Storage/JSONFileStorageProvider.h"
#include "Storage/StoredText.h"
#include "Storage/UserData.h"

#include <algorithm>
#include <stdexcept>

KR_COMPONENT(SettingsManager);

namespace {
// The manager the static functions work on; the latest one to initialise takes the place of any
// before it.
Handle<SettingsManager> instance;

// Reached for types without a case in Parse and TextForm, such as Enum. Being noreturn, it lets
// their default branches end without a return value.
[[noreturn]] void NotImplemented(PrefType type) {
    throw std::logic_error("Pref type " + std::string(PrefTypeName(type)) + " is not yet implemented!");
}
} // namespace

// ---- SettingsValue ----

SettingsManager::SettingsValue::SettingsValue(Pref key) : Key(key), Description(DescriptionOf(key)) {
    // The placeholder only fills index 0. It gets no store key and never touches the store.
    if (key == Pref::Uninitialized) return;
    prefStoreKey = "settings." + std::string(PrefName(key));
    Load();
}

void SettingsManager::SettingsValue::CheckType(PrefType asked) const {
    // The match is exact, with no conversion: reading an Integer preference as Float throws as
    // well.
    if (Description.PrefType != asked)
        throw std::logic_error("Trying to access " + std::string(PrefTypeName(Description.PrefType)) +
                               " preference as " + std::string(PrefTypeName(asked)) + ".");
}

int SettingsManager::SettingsValue::IntValue() const {
    CheckType(PrefType::Integer);
    return intValue;
}
void SettingsManager::SettingsValue::SetIntValue(int value) {
    CheckType(PrefType::Integer);
    intValue = value;
    // A deliberate change replaces the unreadable text that Save had been leaving alone. The other
    // setters do the same.
    keepStoredText = false;
}
float SettingsManager::SettingsValue::FloatValue() const {
    CheckType(PrefType::Float);
    return floatValue;
}
void SettingsManager::SettingsValue::SetFloatValue(float value) {
    CheckType(PrefType::Float);
    floatValue = value;
    keepStoredText = false;
}
bool SettingsManager::SettingsValue::BoolValue() const {
    CheckType(PrefType::Bool);
    return boolValue;
}
void SettingsManager::SettingsValue::SetBoolValue(bool value) {
    CheckType(PrefType::Bool);
    boolValue = value;
    keepStoredText = false;
}
const std::string& SettingsManager::SettingsValue::StringValue() const {
    CheckType(PrefType::String);
    return stringValue;
}
void SettingsManager::SettingsValue::SetStringValue(std::string value) {
    CheckType(PrefType::String);
    stringValue = std::move(value);
    keepStoredText = false;
}

// On failure the typed field keeps its former value, so Load can parse the default text next.
bool SettingsManager::SettingsValue::Parse(const std::string& text) {
    switch (Description.PrefType) {
    case PrefType::Integer: {
        auto v = StoredText::ParseInt(text);
        if (v) intValue = *v;
        return v.has_value();
    }
    case PrefType::Float: {
        auto v = StoredText::ParseFloat(text);
        if (v) floatValue = *v;
        return v.has_value();
    }
    case PrefType::Bool: {
        auto v = StoredText::ParseBool(text);
        if (v) boolValue = *v;
        return v.has_value();
    }
    case PrefType::String:
        stringValue = text;
        return true;
    default:
        NotImplemented(Description.PrefType);
    }
}

void SettingsManager::SettingsValue::Load() {
    if (Key == Pref::Uninitialized) return;
    // The default travels as text through the same Parse as a stored value, so both obey one set
    // of reading rules.
    const std::string fallback = Description.DefaultStringValue();
    const std::string text = UserData::GetString(prefStoreKey, fallback);
    if (Parse(text)) {
        ClampToRange(text);
        return;
    }
    // A text this game never writes (a hand-edited file): the default plays, the text is kept.
    keepStoredText = true;
    Log::Error(
        "Player data file {}: \"{}\" holds \"{}\", which is not a {} value; using the default \"{}\" and "
        "keeping the stored text until the preference is changed",
        JSONFileStorageProvider::FileName, prefStoreKey, text, PrefTypeName(Description.PrefType), fallback);
    // A default that cannot be read is a mistake in the descriptor, not in the player's data, so
    // it throws instead of being logged.
    if (!Parse(fallback))
        throw std::logic_error("The default of " + prefStoreKey + " does not read as " +
                               std::string(PrefTypeName(Description.PrefType)));
}

// A number outside its range (a hand-edited file, or a range narrowed by an update) plays at the
// nearest end of the range; the next save stores that.
void SettingsManager::SettingsValue::ClampToRange(const std::string& storedText) {
    std::string clamped;
    // The descriptor's class decides which range applies. A stored sensitivity of "500" against 50
    // to 400 becomes 400; bool and string preferences have no range and leave through the last
    // branch.
    if (const auto* f = dynamic_cast<const FloatPrefDescriptor*>(&Description)) {
        const float v = std::clamp(floatValue, f->RangeMin, f->RangeMax);
        if (v == floatValue) return;
        floatValue = v;
        clamped = StoredText::FloatText(v);
    } else if (const auto* i = dynamic_cast<const IntPrefDescriptor*>(&Description)) {
        const int v = std::clamp(intValue, i->RangeMin, i->RangeMax);
        if (v == intValue) return;
        intValue = v;
        clamped = StoredText::IntText(v);
    } else {
        return;
    }
    Log::Warning("Player data file {}: \"{}\" holds {}, outside its range; using {}",
                 JSONFileStorageProvider::FileName, prefStoreKey, storedText, clamped);
}

std::string SettingsManager::SettingsValue::TextForm() const {
    switch (Description.PrefType) {
    case PrefType::Integer:
        return StoredText::IntText(intValue);
    case PrefType::Float:
        return StoredText::FloatText(floatValue);
    case PrefType::Bool:
        return StoredText::BoolText(boolValue);
    case PrefType::String:
        return stringValue;
    default:
        NotImplemented(Description.PrefType);
    }
}

void SettingsManager::SettingsValue::Save() const {
    // Skipping an unreadable text leaves it in the store exactly as the player's file had it.
    if (Key == Pref::Uninitialized || keepStoredText) return;
    UserData::SetString(prefStoreKey, TextForm());
}

// ---- SettingsManager ----

SettingsManager& SettingsManager::Instance() {
    if (!instance) {
        SettingsManager* found = Engine::Current().ActiveScene().FindFirst<SettingsManager>();
        if (!found) throw std::logic_error("No SettingsManager in the scene");
        // Another component may ask for a preference before this manager's Awake has run, so the
        // values are loaded here if needed.
        found->CheckInit();
        // CheckInit returns early for a manager that was already initialised and then does not set
        // the handle, so it is set here too.
        instance.Reset(found);
    }
    return *instance.Get();
}

SettingsManager::SettingsValue& SettingsManager::Get(Pref p) {
    SettingsManager& m = Instance();
    int i = static_cast<int>(p);
    if (i < 0 || i >= static_cast<int>(m.prefValues.size()))
        throw std::out_of_range("No preference " + std::to_string(i));
    // The index is the enum value, which works because prefValues is filled in AllPrefs order. The
    // vector does not grow after initialisation, so the reference stays valid as long as the
    // manager does.
    return m.prefValues[i];
}

void SettingsManager::CheckInit() {
    // Both Awake and Instance call this; a second run would reload the store over changes not yet
    // saved.
    if (initDone) return;
    // Set before ApplyGraphicsQuality below, which comes back through Get and Instance and must
    // find this manager.
    instance.Reset(this);
    prefTypes.assign(AllPrefs().begin(), AllPrefs().end());
    prefValues.clear();
    prefValues.reserve(prefTypes.size());
    for (Pref p : prefTypes)
        prefValues.emplace_back(p);
    initDone = true;
    // Comes last because it reads an entry of prefValues, which has to be filled by then.
    ApplyGraphicsQuality();
}

void SettingsManager::ApplyGraphicsQuality() {
    // SetIntValue does not check ranges, so the number is clamped before the cast: 5 would be
    // applied as 2.
    const int q = std::clamp(Get(Pref::GraphicsQuality).IntValue(), 0, 2);
    Shadows::SetQuality(static_cast<GraphicsQuality>(q));
}

void SettingsManager::Save() {
    SettingsManager& m = Instance();
    for (const SettingsValue& v : m.prefValues)
        v.Save();
    // Applied only here and at load, so a quality picked in the menu reaches the renderer at the
    // next save.
    ApplyGraphicsQuality();
    UserData::Save();
}

// Raw: while it is being destroyed the instance already reads as gone, and it still must save.
bool SettingsManager::IsInstance() const {
    return instance.Raw() == this;
}

void SettingsManager::Awake() {
    CheckInit();
}

void SettingsManager::OnApplicationPause(bool paused) {
    // Only the current manager reacts, so several managers do not each repeat the save.
    if (paused && IsInstance()) Save();
}

void SettingsManager::OnApplicationFocus(bool focused) {
    if (!focused && IsInstance()) Save();
}

void SettingsManager::OnApplicationQuit() {
    if (IsInstance()) Save();
}
