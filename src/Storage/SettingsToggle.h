#pragma once
// A menu toggle bound to one on/off preference: it shows the preference's value (whenever it is
// enabled) and writes the player's changes into it at once; the store receives them on the next
// settings save.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/Toggle.h"
#include "Storage/SettingsManager.h"

#include <optional>
#include <string>

class SettingsToggle : public Component {
public:
    Pref boundSetting = Pref::Uninitialized;
    // The text element that shows the preference's display name; optional.
    Handle<Text> autoLabel;
    // The toggle element; only the functions under "the UI elements" below touch it.
    Handle<Toggle> myToggle;

    static void Fields(FieldList<SettingsToggle>& f);

    // The bound preference's live value.
    SettingsManager::SettingsValue& Value() const;
    // What autoLabel shows: the preference's display name.
    std::string LabelText() const;
    // Pull: the toggle follows the preference when they differ.
    void Pull();
    // Push, from the toggle's value-changed event: the preference follows the toggle.
    void OnValueChanged(bool isOn);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

protected:
    // ---- the UI elements ----
    // The toggle's state; nothing when there is no toggle to read.
    virtual std::optional<bool> ToggleIsOn() const;
    virtual void SetToggleIsOn(bool isOn);
    virtual void SetLabel(const std::string& text);
    // Makes the toggle's value changes call OnValueChanged.
    virtual void ListenToToggle();

private:
    void ReportMissing() const;
    mutable bool reportedMissing = false;
    int listenerId = 0;
};
