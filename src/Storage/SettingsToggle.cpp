/*
 * Keeps a menu toggle and a bool preference in step. Awake sets the label, subscribes to the
 * toggle and pulls the value; enabling and starting pull again. Player changes arrive through
 * OnValueChanged and go straight into the live value.
 */
#include "Storage/SettingsToggle.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"

KR_COMPONENT(SettingsToggle);

void SettingsToggle::Fields(FieldList<SettingsToggle>& f) {
    // PrefNames lists the names in enum order, so a name's position equals its Pref value.
    f.Enum("boundSetting", &SettingsToggle::boundSetting, PrefNames());
    f.Add("autoLabel", &SettingsToggle::autoLabel).Add("myToggle", &SettingsToggle::myToggle);
}

SettingsManager::SettingsValue& SettingsToggle::Value() const {
    return SettingsManager::Get(boundSetting);
}

std::string SettingsToggle::LabelText() const {
    return Value().Description.UIName;
}

void SettingsToggle::Awake() {
    Value(); // a scene with settings controls needs its manager; fail here, where the scene is named
    if (autoLabel) SetLabel(LabelText());
    ListenToToggle();
    Pull();
}

void SettingsToggle::OnEnable() {
    Pull();
}

void SettingsToggle::Start() {
    Pull();
}

void SettingsToggle::Pull() {
    const bool value = Value().BoolValue();
    // With no toggle there is nothing to compare, and the pull ends after the error report.
    if (auto shown = ToggleIsOn(); shown && *shown != value) SetToggleIsOn(value);
}

void SettingsToggle::OnValueChanged(bool isOn) {
    SettingsManager::SettingsValue& v = Value();
    // Setting marks the preference as changed, which would let a save overwrite a kept unreadable
    // text, so an equal value is not set.
    if (v.BoolValue() != isOn) v.SetBoolValue(isOn);
}

// ---- the UI elements ----

void SettingsToggle::ReportMissing() const {
    // Each pull comes through here, so the flag limits the log to one line per component.
    if (reportedMissing) return;
    reportedMissing = true;
    Log::Error("SettingsToggle on '{}' has no toggle element", gameObject()->Path());
}

std::optional<bool> SettingsToggle::ToggleIsOn() const {
    if (Toggle* t = myToggle.Get()) return t->IsOn;
    ReportMissing();
    return std::nullopt;
}

void SettingsToggle::SetToggleIsOn(bool isOn) {
    // Without notifying: showing the stored value is not a change by the player.
    if (Toggle* t = myToggle.Get()) t->SetIsOnWithoutNotify(isOn);
}

void SettingsToggle::SetLabel(const std::string& text) {
    if (Text* label = autoLabel.Get()) label->SetText(text);
}

void SettingsToggle::ListenToToggle() {
    Toggle* t = myToggle.Get();
    if (!t) {
        ReportMissing();
        return;
    }
    if (listenerId) t->OnValueChanged.RemoveListener(listenerId);
    // The toggle may outlive this component, so the callback holds a handle and does nothing once
    // it is empty.
    Handle<SettingsToggle> self(this);
    listenerId = t->OnValueChanged.AddListener([self](bool on) {
        if (SettingsToggle* me = self.Get()) me->OnValueChanged(on);
    });
}
