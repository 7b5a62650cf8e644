#pragma once
// The player's preferences as live values: loaded once from the "settings." keys of the store when
// the first manager initialises, read and changed in memory by the game and the menu, and written
// back by Save() (menu closed, app paused, focus lost, quit).
#include "Platform/Component.h"
#include "Storage/Pref.h"

#include <string>
#include <vector>

class SettingsManager : public Component {
public:
    // The live value of one preference. Reading or writing it as another type than its own is a
    // programming error and throws std::logic_error.
    class SettingsValue {
    public:
        explicit SettingsValue(Pref key); // loads, except the placeholder Uninitialized

        const Pref Key;
        const PrefDescription& Description;

        int IntValue() const;
        void SetIntValue(int value);
        float FloatValue() const;
        void SetFloatValue(float value);
        bool BoolValue() const;
        void SetBoolValue(bool value);
        const std::string& StringValue() const;
        void SetStringValue(std::string value);

        // "settings." + the member's name; empty for Uninitialized.
        const std::string& StoreKey() const { return prefStoreKey; }
        void Load();
        // Into the store's memory only; UserData::Save() writes it out.
        void Save() const;

    private:
        void CheckType(PrefType asked) const;
        // The value in its stored text form ("150", "True").
        std::string TextForm() const;
        // Sets the value from a stored text; false when it does not read as the preference's type.
        bool Parse(const std::string& text);
        // Brings a loaded number into its descriptor's range, with a warning naming the file.
        void ClampToRange(const std::string& storedText);

        std::string prefStoreKey;
        int intValue = 0;
        float floatValue = 0;
        bool boolValue = false;
        std::string stringValue;
        // The stored text did not parse: it stays in the store untouched until the player sets a value.
        bool keepStoredText = false;
    };

    // Instance().prefValues[p].
    static SettingsValue& Get(Pref p);
    // The stored manager, else the first in the active scene (initialised). A scene that reads
    // preferences holds one; without it this throws std::logic_error.
    static SettingsManager& Instance();
    // Every preference into the store, then the store to its medium.
    static void Save();
    // Hands the GraphicsQuality preference to the renderer; done when the settings load and at every
    // Save (the menu saves when it closes).
    static void ApplyGraphicsQuality();

    void CheckInit();

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    bool IsInstance() const;

    bool initDone = false;
    std::vector<Pref> prefTypes;
    std::vector<SettingsValue> prefValues;
};
